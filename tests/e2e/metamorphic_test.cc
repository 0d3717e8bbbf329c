// The answer of a run does not depend on how its files are written: the same numbers with
// CR LF ends, other separators, other exponent letters, rows broken over lines, other
// columns or 17 significant digits give the same console bytes as the original files.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "harness.h"

namespace {

// Carries a control file and the table it names, both as text, through the tests. The base pair is
// either read from the examples directory or computed, and each variant builds a new pair from it
// without changing the base. The pair then goes to the binary through `run`, which takes the
// table's file name from the control text, so the two members must agree. The base's own output is
// kept by `base_run`, and each variant's output is compared with it byte for byte.
struct Files {
  std::string control;
  std::string table;
};

// The table's name, T1 and the six column indices, written as a control file.
struct Control {
  // The whole first line, kept with blanks or a carriage return at its end; `table_name` trims it.
  std::string name;
  std::string t1;
  std::vector<std::string> columns;  // IC_VM .. IC_ILOAD
  std::string text() const {
    std::string out = name + "\n" + t1 + "\n";
    for (const std::string& c : columns) out += c + "\n";
    return out;
  }
};

// The first value of each of lines 2 to 8 of a control file.
Control parse_control(const std::string& text) {
  Control c;
  std::size_t start = 0;
  for (int line = 0; line < 8; ++line) {
    std::size_t stop = text.find('\n', start);
    std::string record = text.substr(start, stop - start);
    start = stop + 1;
    if (line == 0) {
      c.name = record;
      continue;
    }
    // Cuts at the first blank, tab or comma, so a remark after the value is dropped: "3.3e-6 ,
    // note" gives "3.3e-6". A value must start its line, because a leading blank would give an
    // empty string.
    std::string value = record.substr(0, record.find_first_of(" \t,"));
    if (line == 1) {
      c.t1 = value;
    } else {
      c.columns.push_back(value);
    }
  }
  return c;
}

// A line end at the end of the text adds no empty line, which `row_count` relies on; empty lines
// in the middle are kept.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t stop = text.find('\n', start);
    if (stop == std::string::npos) stop = text.size();
    lines.push_back(text.substr(start, stop - start));
    start = stop + 1;
  }
  return lines;
}

// A run of separators counts as one, so " \t,\t " between two values yields no empty value. A
// carriage return is not a separator and would stay on the last value, so rows are rewritten
// before `crlf` is applied, not after.
std::vector<std::string> split_values(const std::string& line) {
  std::vector<std::string> values;
  std::size_t start = line.find_first_not_of(" \t,");
  while (start != std::string::npos) {
    std::size_t stop = line.find_first_of(" \t,", start);
    values.push_back(line.substr(start, stop - start));
    start = line.find_first_not_of(" \t,", stop);
  }
  return values;
}

std::string join(const std::vector<std::string>& values, const std::string& separator) {
  std::string out;
  for (std::size_t i = 0; i < values.size(); ++i) out += (i ? separator : "") + values[i];
  return out;
}

// Rewrites every data row (the heading stays): `row` gets the row's values and its number
// from 0 and gives the row's new text, which may hold line ends.
std::string rewrite_rows(const std::string& table,
                         const std::function<std::string(std::vector<std::string>, int)>& row) {
  // The table needs at least its heading: `at(0)` throws on an empty text. Each row gets its line
  // end here, so `row` must not add a final one.
  std::vector<std::string> lines = split_lines(table);
  std::string out = lines.at(0) + "\n";
  for (std::size_t i = 1; i < lines.size(); ++i) {
    out += row(split_values(lines[i]), static_cast<int>(i - 1)) + "\n";
  }
  return out;
}

std::string with_separator(const std::string& table, const std::string& separator) {
  return rewrite_rows(table, [&](std::vector<std::string> v, int) { return join(v, separator); });
}

// Each value's exponent letter written as `letter`; an empty letter leaves the sign alone
// to start the exponent, as in 1.5-3.
std::string exponent_as(const std::string& table, const std::string& letter) {
  return rewrite_rows(table, [&](std::vector<std::string> values, int) {
    for (std::string& v : values) {
      std::size_t e = v.find_first_of("eE");
      if (e == std::string::npos) continue;
      // The letter goes only when a sign can take its place: 1.5e-3 becomes 1.5-3, but 1.5e3
      // stays, since 1.53 would be another number.
      if (letter.empty() && e + 1 < v.size() && (v[e + 1] == '+' || v[e + 1] == '-')) {
        v.erase(e, 1);
      } else if (!letter.empty()) {
        v.replace(e, 1, letter);
      }
    }
    return join(values, " ");
  });
}

std::string crlf(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\n' ? std::string("\r\n") : std::string(1, c);
  return out;
}

// Row `which` (or every row when -1) broken into two lines after its `after`-th value.
std::string split_row(const std::string& table, int which, int after) {
  return rewrite_rows(table, [&](std::vector<std::string> v, int row) {
    if (which >= 0 && row != which) return join(v, "\t");
    // With `after` 0 the cut moves with the row: row 0 breaks after 1 value, row 5 after 6, row 6
    // after 1 again. In a row of seven values both parts therefore hold at least one.
    int cut = after > 0 ? after : 1 + row % 6;
    std::vector<std::string> head(v.begin(), v.begin() + cut);
    std::vector<std::string> tail(v.begin() + cut, v.end());
    return join(head, "\t") + "\n" + join(tail, "\t");
  });
}

std::string seventeen_digits(const std::string& table) {
  return rewrite_rows(table, [](std::vector<std::string> values, int) {
    for (std::string& v : values) {
      double x = 0;
      std::from_chars(v.data(), v.data() + v.size(), x);
      char text[40];
      // Scientific precision counts the digits after the point, so 16 gives 17 significant digits,
      // enough for a double to be read back exactly.
      auto end = std::to_chars(text, text + sizeof text, x, std::chars_format::scientific, 16).ptr;
      v.assign(text, end);
    }
    return join(values, " ");
  });
}

// Columns 2 to 7 reordered and the control file's indices moved with them.
Files permuted(const Files& f) {
  // Indexed by column number from 1, so entry 0 is only a filler, and time stays in column 1. Old
  // column 2 moves to 5: the row's value at position 1 goes to position 4, and a control index of
  // 2 becomes 5. Table and control must use this same map, or the run would read other signals.
  const int to[8] = {0, 1, 5, 7, 2, 6, 3, 4};  // old column -> new column
  std::string table = rewrite_rows(f.table, [&](std::vector<std::string> v, int) {
    std::vector<std::string> out(v.size());
    // Values past the seventh keep their places; a row needs at least seven, as the map can send
    // any of the others up to position 6.
    for (std::size_t i = 0; i < v.size(); ++i) out[i < 7 ? to[i + 1] - 1 : i] = v[i];
    return join(out, " ");
  });
  Control c = parse_control(f.control);
  for (std::string& index : c.columns) index = std::to_string(to[std::stoi(index)]);
  return {c.text(), table};
}

// The control file's values in other forms: T1 with a D exponent, the indices as reals
// that truncate to the same integers, CR LF ends.
Files control_forms(const Files& f) {
  Control c = parse_control(f.control);
  double t1 = std::stod(c.t1);
  char text[40];
  auto end = std::to_chars(text, text + sizeof text, t1, std::chars_format::scientific).ptr;
  std::string t = std::string(text, end);
  t.replace(t.find('e'), 1, "D");
  // For 3.3e-6 the line becomes "  3.3D-06  , remark": leading blanks, a D exponent and text after
  // the value in one go.
  c.t1 = "  " + t + "  , remark";
  // An index of 2 is written +2.75.
  for (std::string& index : c.columns) index = "+" + index + ".75";
  return {crlf(c.text()), f.table};
}

// A generated table: 600 rows of waveforms in every magnitude, written shortest, some
// columns in fixed notation and some in exponent notation.
Files generated() {
  std::string table = "t\tvm\tvdhi\tid1\tid2\tvload\tiload\n";
  char text[64];
  // Without a precision `to_chars` writes the shortest digits that read back as the same double,
  // so the table loses nothing of the computed values.
  auto put = [&](double x, std::chars_format format) {
    auto end = std::to_chars(text, text + sizeof text, x, format).ptr;
    table.append(text, end);
  };
  for (int i = 0; i < 600; ++i) {
    const double t = i * 2.5e-8;
    const double phase = i * 0.0731;
    put(t, std::chars_format::scientific);
    table += ' ';
    put(200 + 200 * std::sin(phase), std::chars_format::fixed);
    table += ' ';
    put(400.0 + 1e-3 * std::cos(3 * phase), std::chars_format::general);
    table += ' ';
    put(3.1 * std::sin(phase) * std::exp(-1e-3 * i), std::chars_format::scientific);
    table += ' ';
    put(-3.1 * std::sin(phase + 0.4) * 1e-2, std::chars_format::scientific);
    table += ' ';
    put(48 + 1e-6 * i, std::chars_format::general);
    table += ' ';
    // Every fiftieth row, from row 0 on, has a load current of exactly zero.
    put(i % 50 == 0 ? 0.0 : 8 + std::sin(7 * phase) / 1024, std::chars_format::general);
    table += '\n';
  }
  return {"wave.txt\n3.3e-6\n2\n3\n4\n5\n6\n7\n", table};
}

std::string table_name(const Files& f) {
  // The name may come from a control text that went through `crlf`, so the carriage return must go
  // before it serves as a file name. The name must not be blank, or the `substr` below would
  // throw.
  std::string name = parse_control(f.control).name;
  while (!name.empty() && (name.back() == ' ' || name.back() == '\r')) name.pop_back();
  return name.substr(name.find_first_not_of(' '));
}

Files shipped_example() {
  Files f{e2e::read_file(e2e::source_dir() / "examples" / "input.txt"), ""};
  // The control text has to be read first, because it names the table to load.
  f.table = e2e::read_file(e2e::source_dir() / "examples" / table_name(f));
  return f;
}

e2e::Run run(const Files& f) {
  e2e::Run r = e2e::run({{{"input.txt", f.control}, {table_name(f), f.table}}, "\n"});
  // Removes the directory above the run's own once the results are in `r`; `r.dir` no longer
  // exists afterwards, so callers may use only the captured output and status.
  std::filesystem::remove_all(r.dir.parent_path());
  return r;
}

// Counts lines less the heading, so it equals the rows only while each row stands on one line;
// call it on the base table, before any split.
int row_count(const std::string& table) {
  return static_cast<int>(split_lines(table).size()) - 1;
}

// `name` becomes part of the test's name, so it must be unique and hold only letters, digits or
// underscores.
struct Variant {
  const char* name;
  std::function<Files(const Files&)> apply;
};

// GoogleTest finds this by argument-dependent lookup and shows the variant's name in messages
// instead of its raw bytes.
void PrintTo(const Variant& v, std::ostream* os) {
  *os << v.name;
}

Files table_only(const Files& f, std::string table) {
  return {f.control, std::move(table)};
}

const std::vector<Variant>& variants() {
  static const std::vector<Variant> all = {
      {"CrLfEnds",
       [](const Files& f) {
         return Files{crlf(f.control), crlf(f.table)};
       }},
      {"BlankSeparated",
       [](const Files& f) { return table_only(f, with_separator(f.table, "   ")); }},
      {"TabSeparated", [](const Files& f) { return table_only(f, with_separator(f.table, "\t")); }},
      {"CommaSeparated",
       [](const Files& f) { return table_only(f, with_separator(f.table, ",")); }},
      {"CommasBlanksAndTabs",
       [](const Files& f) { return table_only(f, with_separator(f.table, " \t,\t ")); }},
      {"ExponentE", [](const Files& f) { return table_only(f, exponent_as(f.table, "E")); }},
      {"ExponentD", [](const Files& f) { return table_only(f, exponent_as(f.table, "D")); }},
      {"Exponentd", [](const Files& f) { return table_only(f, exponent_as(f.table, "d")); }},
      {"ExponentQ", [](const Files& f) { return table_only(f, exponent_as(f.table, "Q")); }},
      {"Exponentq", [](const Files& f) { return table_only(f, exponent_as(f.table, "q")); }},
      {"SignStartsTheExponent",
       [](const Files& f) { return table_only(f, exponent_as(f.table, "")); }},
      {"OneRowOverTwoLines",
       [](const Files& f) { return table_only(f, split_row(f.table, row_count(f.table) - 3, 3)); }},
      {"EveryRowOverTwoLines",
       [](const Files& f) { return table_only(f, split_row(f.table, -1, 0)); }},
      {"BlankLinesBetweenRows",
       [](const Files& f) {
         // Puts two lines before each row, one of a blank and a tab and one empty, the first pair
         // directly after the heading.
         return table_only(f, rewrite_rows(f.table, [](std::vector<std::string> v, int) {
                             return " \t\n\n" + join(v, " ");
                           }));
       }},
      {"SeventeenDigits", [](const Files& f) { return table_only(f, seventeen_digits(f.table)); }},
      {"ColumnsPermuted", permuted},
      {"ControlValuesInOtherForms", control_forms},
  };
  return all;
}

// Both tables are built on the first call, whichever is asked for, so the example files must be
// readable even for "Generated". Any name but "Example" gives the generated table.
const Files& base(const std::string& which) {
  static const Files example = shipped_example();
  static const Files table = generated();
  return which == "Example" ? example : table;
}

// Runs each base once and keeps the result for all its variants. References into a `std::map` stay
// valid when the other base is added later.
const e2e::Run& base_run(const std::string& which) {
  static std::map<std::string, e2e::Run> runs;
  auto found = runs.find(which);
  if (found == runs.end()) found = runs.emplace(which, run(base(which))).first;
  return found->second;
}

class MetamorphicSameAnswerTest : public testing::TestWithParam<std::tuple<std::string, Variant>> {
};

TEST_P(MetamorphicSameAnswerTest, GivesTheSameConsoleBytes) {
  const auto& [which, variant] = GetParam();
  const e2e::Run& expected = base_run(which);
  // These two checks keep the comparison from passing on nothing: two failed runs could print
  // equal, empty output.
  ASSERT_EQ(expected.status, 0) << expected.err;
  ASSERT_NE(expected.out.find("Average load power (W)="), std::string::npos);
  e2e::Run r = run(variant.apply(base(which)));
  EXPECT_EQ(r.out, expected.out);
  // A changed form must not draw even a warning.
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
}

// Pairs both tables with every variant, giving names such as Example_CrLfEnds.
INSTANTIATE_TEST_SUITE_P(Tables, MetamorphicSameAnswerTest,
                         testing::Combine(testing::Values("Example", "Generated"),
                                          testing::ValuesIn(variants())),
                         [](const auto& info) {
                           return std::get<0>(info.param) + "_" + std::get<1>(info.param).name;
                         });

}  // namespace
