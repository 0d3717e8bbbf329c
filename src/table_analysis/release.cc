#include "table_analysis/release.h"

#include <algorithm>
#include <exception>

#include "formats/table_rows.h"
#include "model/task_list.h"
#include "platform/allocator.h"
#include "platform/processors.h"

namespace rerorev {

namespace {

// A slice one thread gives back at a time: long enough that the calls cost nothing beside
// the clearing, short enough that the threads share a column.
constexpr std::size_t kSliceBytes = std::size_t{16} << 20;

}  // namespace

void release_waveforms(Waveforms* w, int threads) noexcept {
  const int wanted = threads > 0 ? threads : available_processors();
  const int share = threads_for_rows(wanted, w->rows());
  if (share > 1) {
    try {
      TaskList tasks(share);
      for (std::vector<double>* column : quantity_columns(w)) {
        char* const data = reinterpret_cast<char*>(column->data());
        const std::size_t bytes = column->capacity() * sizeof(double);
        for (std::size_t at = 0; at < bytes; at += kSliceBytes) {
          tasks.add([data, at, length = std::min(kSliceBytes, bytes - at)] {
            give_back_pages(data + at, length);
          });
        }
      }
      tasks.run();
    } catch (const std::exception&) {
      // No memory for the list, or no thread: the columns are freed as they are.
    }
  }
  *w = Waveforms();
}

}  // namespace rerorev
