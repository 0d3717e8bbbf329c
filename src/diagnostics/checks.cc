/*
 * Turns a failed subscript or definition check into the fields of a catalogue message and hands
 * them to raise_fatal. Both subscript failures share one sentence builder and differ only in code
 * and wording.
 */
#include "diagnostics/checks.h"

#include <cstdio>

#include "diagnostics/call_chain.h"
#include "diagnostics/catalogue.h"
#include "diagnostics/fatal.h"

namespace rerorev {

namespace {

// The index texts carry their own line feed, so the message line is followed by an
// empty line before the call chain.
[[noreturn]] void fail_index(int code, const char* relation, const char* array, int subscript,
                             std::int64_t value, std::int64_t bound) {
  // The text lives in this frame, so raise_fatal must use or copy it before control leaves here.
  char text[256];
  TextBuffer out(text, sizeof text);
  out.append("fort: (");
  out.append_int(code);
  out.append("): Subscript #");
  out.append_int(subscript);
  out.append(" of the array ");
  out.append(array);
  out.append(" has value ");
  out.append_int(value);
  out.append(" which is ");
  out.append(relation);
  out.append(" bound of ");
  out.append_int(bound);
  out.append('\n');
  raise_fatal(msg::kIndex, {out.view()});
}

}  // namespace

void fail_index_below(const char* array, int subscript, std::int64_t value, std::int64_t lower) {
  fail_index(3, "less than the lower", array, subscript, value, lower);
}

// For array TIM, subscript 1, value 90000 and bound 89999 the text ends "has value 90000 which is
// greater than the upper bound of 89999".
void fail_index_above(const char* array, int subscript, std::int64_t value, std::int64_t upper) {
  fail_index(2, "greater than the upper", array, subscript, value, upper);
}

// The position is built as file(line,column) without directories and goes second, after the
// variable's name, to match the template.
void fail_defined(const char* qualified_name, SourcePos where) {
  char text[256];
  TextBuffer out(text, sizeof text);
  out.append(base_name(where.file));
  out.append('(');
  out.append_int(where.line);
  out.append(',');
  out.append_int(where.column);
  out.append(')');
  raise_fatal(msg::kUndefined, {qualified_name, out.view()});
}

}  // namespace rerorev
