/*
 * Lays out the call-chain block as text columns and shortens the paths and routine names shown in
 * it. The platform code appends the header once and then one row per frame to the same TextBuffer.
 * The shortened names are views into the text passed in, so that text must outlive them.
 */
#include "diagnostics/call_chain.h"

namespace rerorev {

namespace {
constexpr std::string_view kUnknown = "Unknown";
}

void append_call_chain_header(TextBuffer& out) noexcept {
  out.append_left("Image", 19);
  out.append_left("PC", 10);
  out.append_left("Routine", 19);
  out.append_left("Line", 12);
  out.append_left("Source", 19);
  out.append('\n');
}

void append_call_chain_row(TextBuffer& out, std::string_view image, std::uint32_t pc,
                           std::string_view routine, int line, std::string_view source) noexcept {
  // Each field is two narrower than its heading and the two blanks after it make up the
  // difference: 17 + 2 = 19, 8 + 2 = 10, 10 + 2 = 12.
  out.append_left(image.empty() ? kUnknown : image, 17);
  out.append("  ");
  out.append_hex8(pc);
  out.append("  ");
  out.append_left(routine.empty() ? kUnknown : routine, 17);
  out.append("  ");
  if (line > 0) {
    char digits[16];
    auto result = std::to_chars(digits, digits + sizeof digits, line);
    out.append_right(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)), 10);
  } else {
    out.append_right(kUnknown, 10);
  }
  out.append("  ");
  out.append(source.empty() ? kUnknown : base_name(source));
  out.append('\n');
}

std::string_view base_name(std::string_view path) noexcept {
  std::size_t cut = path.find_last_of("/\\");
  return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

std::string_view short_routine_name(std::string_view name) noexcept {
  // Cut at the parameter list: the first '(' outside template brackets.
  constexpr std::string_view kAnonymous = "(anonymous namespace)";
  int depth = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    // This qualifier opens with a parenthesis that starts no parameter list, so it is stepped over
    // whole.
    if (name.substr(i, kAnonymous.size()) == kAnonymous) {
      i += kAnonymous.size() - 1;
      continue;
    }
    char c = name[i];
    if (c == '<') ++depth;
    if (c == '>') --depth;
    if (c == '(' && depth == 0 && i > 0) {
      name = name.substr(0, i);
      break;
    }
  }
  // A return type stands before the last blank outside template brackets.
  depth = 0;
  // Scanning backwards, closing brackets raise the depth, so blanks inside template arguments or
  // "(anonymous namespace)" do not count. "void rerorev::(anonymous namespace)::f(int)" has lost
  // "(int)" above, loses "void" here and the program namespace below, leaving "(anonymous
  // namespace)::f".
  for (std::size_t i = name.size(); i-- > 0;) {
    char c = name[i];
    if (c == '>' || c == ')') ++depth;
    if (c == '<' || c == '(') --depth;
    if (c == ' ' && depth == 0) {
      name = name.substr(i + 1);
      break;
    }
  }
  constexpr std::string_view kProgramNamespace = "rerorev::";
  // The POSIX call chain compares the start of this result with its machinery prefixes, so they
  // match only once the namespace is gone. A name that is nothing but the prefix is kept, not
  // emptied.
  if (name.substr(0, kProgramNamespace.size()) == kProgramNamespace &&
      name.size() > kProgramNamespace.size()) {
    name = name.substr(kProgramNamespace.size());
  }
  return name;
}

}  // namespace rerorev
