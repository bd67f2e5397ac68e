#pragma once

// The line markup of the User guide's pages. A body is split into lines at
// line feeds (a carriage return before one is dropped), each line trimmed of
// white space; empty lines are skipped. The first rule that matches makes a
// line:
//   "## text"       a sub-heading
//   "! text"        a note
//   "1. text"       a numbered item (one or two digits)
//   "• text"        a bullet item
//   "- text"        a sub-item, indented further
//   anything else   a paragraph
// An item whose text has a short term before "：" (or else ": ") shows the
// term and its colon apart from the explanation.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

enum class GuideLineKind { Heading, Note, Item, Paragraph };

struct GuideLine {
  GuideLineKind kind = GuideLineKind::Paragraph;
  std::string marker;     // items: "3.", "•" or "–"
  float indent = 0.0f;    // items: 4, or 26 for a sub-item
  std::string_view text;  // the line without its marker
  float space_before = 0.0f;
  float space_after = 0.0f;
  bool operator==(const GuideLine&) const = default;
};

std::vector<GuideLine> guide_lines(std::string_view body);

// An item's text split at its term: `term` ends with the colon and is empty
// when the text has none, or one longer than 40 characters.
struct GuideTerm {
  std::string_view term;
  std::string_view rest;
  bool operator==(const GuideTerm&) const = default;
};

GuideTerm split_term(std::string_view text);

}  // namespace orvane
