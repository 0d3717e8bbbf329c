// A sweep's progress on a terminal: one line on standard error, redrawn in place (done
// and total, the table at hand), cleared before any message and at the end. Nothing at
// all when it is off (standard error is not a terminal).
#ifndef RERO_ANALYSIS_MODE_PROGRESS_H_
#define RERO_ANALYSIS_MODE_PROGRESS_H_

#include <cstddef>
#include <cstdio>
#include <string>

namespace rerorev {

// The line's text: "[12/200] sweep/point_12.txt", a long name cut to its last `width`
// characters after "...", its control characters escaped.
std::string progress_line(std::size_t done, std::size_t total, const std::string& table,
                          std::size_t width = 60);

class Progress {
 public:
  Progress(bool on, std::FILE* stream) : on_(on), stream_(stream) {}
  ~Progress() { clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void show(std::size_t done, std::size_t total, const std::string& table);
  void clear();

 private:
  bool on_;
  std::FILE* stream_;
  bool shown_ = false;
};

}  // namespace rerorev

#endif  // RERO_ANALYSIS_MODE_PROGRESS_H_
