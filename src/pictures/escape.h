// Text for XML and HTML: the table's name, headings and cells of the report, warnings.
#ifndef RERO_PICTURES_ESCAPE_H_
#define RERO_PICTURES_ESCAPE_H_

#include <string>
#include <string_view>

namespace rerorev {

// Appends `text` so that it reads back as the same characters inside an element or a
// quoted attribute of an XML or HTML document: & < > " ' become references; a control
// character that XML does not allow, a byte sequence that is not UTF-8 and the
// non-characters U+FFFE and U+FFFF each become U+FFFD, so the document stays well formed
// whatever bytes a file name holds.
void append_escaped(std::string& out, std::string_view text);

inline std::string escaped(std::string_view text) {
  std::string out;
  append_escaped(out, text);
  return out;
}

}  // namespace rerorev

#endif  // RERO_PICTURES_ESCAPE_H_
