/*
 * Splits a guide body into classified lines, and an item's text into term and rest. guide_lines
 * cuts the body at line feeds, trims each piece with trim and is_white_space, drops the empty
 * ones, and hands the rest to classify, which tries the markers in a fixed order. split_term works
 * on one line's text on its own. Every text returned is a view into the body passed in, so that
 * body must outlive the lines.
 */
#include "app/guide_markup.h"

#include "util/utf8.h"

namespace orvane {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// The line without white space at either end (Unicode's white space, the
// ideographic space included).
std::string_view trim(std::string_view line) {
  std::size_t start = 0;
  while (start < line.size()) {
    std::size_t len = 1;
    if (!is_white_space(decode_utf8(line, start, len))) break;
    start += len;
  }
  // end moves past each non-white code point, so trailing white space stays out: for "  ab  "
  // start is 2 and end 4.
  std::size_t end = start;
  for (std::size_t i = start; i < line.size();) {
    std::size_t len = 1;
    const char32_t c = decode_utf8(line, i, len);
    i += len;
    if (!is_white_space(c)) end = i;
  }
  return line.substr(start, end - start);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits of a numbered item ("1. ", "12. "), or empty.
std::string_view number_of(std::string_view line) {
  std::size_t digits = 0;
  while (digits < line.size() && digits < 3 && is_digit(line[digits])) ++digits;
  // Three digits give no number, so "123. x" stays a paragraph, while "12. x" gives "12".
  if (digits == 0 || digits > 2) return {};
  if (line.substr(digits, 2) != ". ") return {};
  return line.substr(0, digits);
}

std::size_t characters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) {
    std::size_t len = 1;
    decode_utf8(text, i, len);
    i += len;
  }
  return count;
}

GuideLine item(std::string marker, float indent, std::string_view text) {
  return GuideLine{GuideLineKind::Item, std::move(marker), indent, text, 0.0f, 6.0f};
}

GuideLine classify(std::string_view line) {
  // The tests run in this order. The last two numbers are the space before and after: 8 and 4 for
  // a heading, 4 and 8 for a note.
  if (line.starts_with("## ")) return {GuideLineKind::Heading, {}, 0.0f, line.substr(3), 8.0f, 4.0f};
  if (line.starts_with("! ")) return {GuideLineKind::Note, {}, 0.0f, line.substr(2), 4.0f, 8.0f};
  if (const std::string_view number = number_of(line); !number.empty()) {
    return item(std::string(number) + ".", 4.0f, line.substr(number.size() + 2));
  }
  // The bullet is three bytes plus a space, hence substr(4).
  if (line.starts_with("\xE2\x80\xA2 ")) return item("\xE2\x80\xA2", 4.0f, line.substr(4));
  if (line.starts_with("- ") && line.size() >= 3) return item("\xE2\x80\x93", 26.0f, line.substr(2));
  return {GuideLineKind::Paragraph, {}, 0.0f, line, 0.0f, 7.0f};
}

}  // namespace

std::vector<GuideLine> guide_lines(std::string_view body) {
  std::vector<GuideLine> lines;
  while (!body.empty()) {
    const std::size_t nl = body.find('\n');
    std::string_view line = body.substr(0, nl);
    // The last piece, with no line feed after it, still becomes a line.
    body = nl == std::string_view::npos ? std::string_view() : body.substr(nl + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim(line);
    if (line.empty()) continue;
    lines.push_back(classify(line));
  }
  return lines;
}

GuideTerm split_term(std::string_view text) {
  std::size_t colon = text.find("\xEF\xBC\x9A");  // "："
  std::size_t colon_size = 3;
  if (colon == std::string_view::npos) {
    // The plain colon needs a space after it, but only the colon joins the term: "Hold: later"
    // gives "Hold:" and " later".
    colon = text.find(": ");
    colon_size = 1;
  }
  // Length is counted in code points, not bytes, so a 40-character Chinese term of 120 bytes still
  // passes.
  if (colon == std::string_view::npos || characters(text.substr(0, colon)) > 40) return {{}, text};
  return {text.substr(0, colon + colon_size), text.substr(colon + colon_size)};
}

}  // namespace orvane
