// Checks the plot's and the charts' tests share: a strict well-formedness reading of the
// SVG this writer produces, the attributes of an element found by its id, the smallest
// font size and the coordinates a document writes, and the text sizes against the shared
// canvas (pictures/canvas.h).
#ifndef RERO_PICTURES_SVG_CHECK_TEST_H_
#define RERO_PICTURES_SVG_CHECK_TEST_H_

#include <gtest/gtest.h>

#include <cctype>
#include <charconv>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/canvas.h"
#include "pictures/switch_charts.h"

namespace rerorev::svg_check {

// One root, tags that nest, quoted attributes, character data without a bare '<', '&'
// only in the five references, ids defined once and every url(#id) naming one of them.
// Empty when well formed, else the first fault and its offset.
inline std::string xml_fault(std::string_view doc) {
  std::size_t i = 0;
  const auto fault = [&](const char* what) {
    return std::string(what) + " at " + std::to_string(i);
  };
  const auto reference_ok = [](std::string_view s, std::size_t at) {
    for (std::string_view r : {"&amp;", "&lt;", "&gt;", "&quot;", "&#39;"}) {
      if (s.substr(at, r.size()) == r) return true;
    }
    return false;
  };
  if (doc.substr(0, 5) == "<?xml") i = doc.find("?>") + 2;
  std::vector<std::string_view> open;
  std::set<std::string, std::less<>> ids;
  std::vector<std::string> references;
  bool root_seen = false;
  while (i < doc.size()) {
    if (doc[i] != '<') {
      if (doc[i] == '&' && !reference_ok(doc, i)) return fault("bare &");
      if (open.empty() && doc[i] != '\n' && doc[i] != ' ') return fault("text outside the root");
      ++i;
      continue;
    }
    if (doc.substr(i, 2) == "</") {
      const std::size_t end = doc.find('>', i);
      if (end == std::string_view::npos) return fault("unclosed end tag");
      const std::string_view name = doc.substr(i + 2, end - i - 2);
      if (open.empty() || open.back() != name) return fault("end tag does not match");
      open.pop_back();
      i = end + 1;
      continue;
    }
    std::size_t j = i + 1;
    while (j < doc.size() && (std::isalnum(static_cast<unsigned char>(doc[j])) || doc[j] == '-'))
      ++j;
    const std::string_view name = doc.substr(i + 1, j - i - 1);
    if (name.empty()) return fault("bare <");
    if (open.empty() && root_seen) return fault("a second root");
    root_seen = true;
    for (;;) {
      while (j < doc.size() && doc[j] == ' ') ++j;
      if (j >= doc.size()) return fault("unclosed tag");
      if (doc[j] == '>' || doc.substr(j, 2) == "/>") break;
      const std::size_t eq = doc.find('=', j);
      if (eq == std::string_view::npos || doc[eq + 1] != '"') return fault("unquoted attribute");
      const std::string_view attr = doc.substr(j, eq - j);
      const std::size_t close = doc.find('"', eq + 2);
      if (close == std::string_view::npos) return fault("unclosed attribute");
      const std::string_view value = doc.substr(eq + 2, close - eq - 2);
      for (std::size_t k = 0; k < value.size(); ++k) {
        if (value[k] == '<') return fault("< in an attribute");
        if (value[k] == '&' && !reference_ok(value, k)) return fault("bare & in an attribute");
      }
      if (attr == "id" && !ids.emplace(value).second) return fault("an id defined twice");
      for (std::size_t at = value.find("url(#"); at != std::string_view::npos;
           at = value.find("url(#", at + 1)) {
        references.emplace_back(value.substr(at + 5, value.find(')', at) - at - 5));
      }
      j = close + 1;
    }
    if (doc[j] == '>') {
      open.push_back(name);
      i = j + 1;
    } else {
      i = j + 2;
    }
  }
  if (!open.empty()) return fault("unclosed element");
  if (!root_seen) return fault("no root");
  for (const std::string& r : references) {
    if (ids.find(r) == ids.end()) return "url(#" + r + ") names no element";
  }
  return {};
}

// The value of attribute `name` in the tag that holds id="id"; empty when there is none.
inline std::string attribute_of(std::string_view doc, std::string_view id, std::string_view name) {
  const std::size_t at = doc.find("id=\"" + std::string(id) + "\"");
  if (at == std::string_view::npos) return {};
  const std::size_t begin = doc.rfind('<', at);
  const std::string_view tag = doc.substr(begin, doc.find('>', at) - begin);
  const std::size_t a = tag.find(" " + std::string(name) + "=\"");
  if (a == std::string_view::npos) return {};
  const std::size_t from = a + name.size() + 3;
  return std::string(tag.substr(from, tag.find('"', from) - from));
}

inline double number_of(std::string_view text) {
  double v = -1e300;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}

// Every value of attribute `name` ("font-size", "x") in the document, as numbers.
inline std::vector<double> attribute_values(std::string_view doc, std::string_view name) {
  std::vector<double> out;
  const std::string key = " " + std::string(name) + "=\"";
  for (std::size_t at = doc.find(key); at != std::string_view::npos; at = doc.find(key, at + 1)) {
    const std::size_t from = at + key.size();
    out.push_back(number_of(doc.substr(from, doc.find('"', from) - from)));
  }
  return out;
}

// Every number in the path data of the document (d="M1.0 2.0 L...").
inline std::vector<double> path_numbers(std::string_view doc) {
  std::vector<double> out;
  for (std::size_t at = doc.find(" d=\""); at != std::string_view::npos;
       at = doc.find(" d=\"", at + 1)) {
    const std::size_t from = at + 4;
    const std::string_view d = doc.substr(from, doc.find('"', from) - from);
    for (std::size_t k = 0; k < d.size();) {
      const char c = d[k];
      if (c == '-' || c == '.' || std::isdigit(static_cast<unsigned char>(c))) {
        double v = 0;
        const auto r = std::from_chars(d.data() + k, d.data() + d.size(), v);
        out.push_back(v);
        k = static_cast<std::size_t>(r.ptr - d.data());
      } else {
        ++k;
      }
    }
  }
  return out;
}

// The number at the start of `text` ("14" of "14px"); NaN when there is none.
inline double leading_number(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end != text.data() ? value : std::nan("");
}

// The faults of a picture's text sizes, one line each; empty when there is none. Every
// <svg> element (the root and any placed in it) is kCanvasWidth wide, and every font size
// it gives, as an attribute or in a style, is at least kSmallText: printed across the
// report's page the smallest text is then 7 pt or more.
inline std::string text_size_faults(std::string_view svg) {
  std::string faults;
  std::size_t roots = 0;
  for (std::size_t at = svg.find("<svg"); at != std::string_view::npos;
       at = svg.find("<svg", at + 4)) {
    ++roots;
    const std::string_view tag = svg.substr(at, svg.find('>', at) - at);
    const std::size_t width = tag.find(" width=\"");
    const double value =
        width == std::string_view::npos ? std::nan("") : leading_number(tag.substr(width + 8));
    if (!(value == kCanvasWidth)) {
      faults += "an <svg> at " + std::to_string(at) + " is not " + std::to_string(kCanvasWidth) +
                " wide: " + std::string(tag.substr(0, 120)) + "\n";
    }
  }
  if (roots == 0) faults += "no <svg> element\n";
  for (const std::string_view key : {"font-size=\"", "font-size:"}) {
    for (std::size_t at = svg.find(key); at != std::string_view::npos; at = svg.find(key, at + 1)) {
      std::string_view rest = svg.substr(at + key.size());
      while (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);
      const double size = leading_number(rest);
      if (!(size >= kSmallText)) {
        faults += "a font size under " + std::to_string(kSmallText) + " at " + std::to_string(at) +
                  ": " + std::string(svg.substr(at, 24)) + "\n";
      }
    }
  }
  return faults;
}

// What a chart promises whatever its values: a well-formed document kCanvasWidth wide,
// every coordinate on its canvas (none not a number) and no text smaller than kSmallText.
inline void expect_drawable(const Chart& chart) {
  EXPECT_EQ(xml_fault(chart.svg), "");
  EXPECT_EQ(chart.width, kCanvasWidth);
  EXPECT_GT(chart.height, 0);
  EXPECT_EQ(text_size_faults(chart.svg), "");
  for (double size : attribute_values(chart.svg, "font-size")) EXPECT_GE(size, kSmallText);
  for (const char* name : {"x", "x1", "x2", "width"}) {
    for (double v : attribute_values(chart.svg, name)) {
      EXPECT_GE(v, 0) << name;
      EXPECT_LE(v, chart.width) << name;
    }
  }
  for (const char* name : {"y", "y1", "y2", "height"}) {
    for (double v : attribute_values(chart.svg, name)) {
      EXPECT_GE(v, 0) << name;
      EXPECT_LE(v, chart.height) << name;
    }
  }
  for (double v : path_numbers(chart.svg)) {
    EXPECT_GE(v, 0);
    EXPECT_LE(v, chart.width);
  }
  EXPECT_EQ(chart.svg.find("nan"), std::string::npos);
}

}  // namespace rerorev::svg_check

#endif  // RERO_PICTURES_SVG_CHECK_TEST_H_
