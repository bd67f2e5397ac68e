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
  if (line.starts_with("## ")) return {GuideLineKind::Heading, {}, 0.0f, line.substr(3), 8.0f, 4.0f};
  if (line.starts_with("! ")) return {GuideLineKind::Note, {}, 0.0f, line.substr(2), 4.0f, 8.0f};
  if (const std::string_view number = number_of(line); !number.empty()) {
    return item(std::string(number) + ".", 4.0f, line.substr(number.size() + 2));
  }
  if (line.starts_with("\xE2\x80\xA2 ")) return item("\xE2\x80\xA2", 4.0f, line.substr(4));
  if (line.starts_with("- ") && line.size() >= 3) return item("\xE2\x80\x93", 26.0f, line.substr(2));
  return {GuideLineKind::Paragraph, {}, 0.0f, line, 0.0f, 7.0f};
}

// Characters set in a square em box: a line may break next to them.
bool is_wide(char32_t c) {
  return (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6);
}

bool is_space(char32_t c) { return c == ' ' || c == '\t' || c == 0x3000; }

// Punctuation that never starts a line.
bool is_closing(char32_t c) {
  static constexpr std::u32string_view kClosing =
      U"，。、．：；！？）」』】〉》〕］｝”’…‥・ーぁぃぅぇぉっゃゅょァィゥェォッャュョ々),.:;!?]}%";
  return kClosing.find(c) != std::u32string_view::npos;
}

// Punctuation that never ends a line.
bool is_opening(char32_t c) {
  static constexpr std::u32string_view kOpening = U"（「『【〈《〔［｛“‘([{";
  return kOpening.find(c) != std::u32string_view::npos;
}

bool break_between(char32_t before, char32_t after) {
  if (is_space(after) || is_closing(after) || is_opening(before)) return false;
  if (is_space(before)) return true;
  return is_wide(before) || is_wide(after);
}

}  // namespace

std::vector<GuideLine> guide_lines(std::string_view body) {
  std::vector<GuideLine> lines;
  while (!body.empty()) {
    const std::size_t nl = body.find('\n');
    std::string_view line = body.substr(0, nl);
    body = nl == std::string_view::npos ? std::string_view() : body.substr(nl + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    line = trim(line);
    if (line.empty()) continue;
    lines.push_back(classify(line));
  }
  return lines;
}

std::vector<TextLine> wrap_lines(std::string_view text, float width,
                                 const std::function<float(char32_t)>& advance) {
  std::vector<TextLine> lines;
  std::size_t start = 0;       // the current line's first byte
  std::size_t last_break = 0;  // the last place the line may break, 0 for none
  float used = 0.0f;           // the width from `start` to the current character
  char32_t previous = 0;
  auto width_of = [&](std::size_t from, std::size_t to) {
    float w = 0.0f;
    for (std::size_t i = from; i < to;) {
      std::size_t len = 1;
      w += advance(decode_utf8(text, i, len));
      i += len;
    }
    return w;
  };
  auto skip_spaces = [&](std::size_t i) {
    while (i < text.size()) {
      std::size_t len = 1;
      if (!is_space(decode_utf8(text, i, len))) break;
      i += len;
    }
    return i;
  };
  auto end_line = [&](std::size_t end) {
    std::size_t trimmed = end;
    while (trimmed > start && (text[trimmed - 1] == ' ' || text[trimmed - 1] == '\t')) --trimmed;
    lines.push_back({start, trimmed});
  };
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t len = 1;
    const char32_t c = decode_utf8(text, i, len);
    if (c == '\n') {
      end_line(i);
      start = i + len;
      last_break = 0;
      used = 0.0f;
      previous = 0;
      i += len;
      continue;
    }
    if (i > start && break_between(previous, c)) last_break = i;
    const float step = advance(c);
    if (i > start && !is_space(c) && used + step > width) {
      const std::size_t cut = last_break > start ? last_break : i;
      end_line(cut);
      start = skip_spaces(cut);
      last_break = 0;
      used = width_of(start, i);
    }
    used += step;
    previous = c;
    i += len;
  }
  if (start < text.size() || lines.empty() || text.back() == '\n') end_line(text.size());
  return lines;
}

GuideTerm split_term(std::string_view text) {
  std::size_t colon = text.find("\xEF\xBC\x9A");  // "："
  std::size_t colon_size = 3;
  if (colon == std::string_view::npos) {
    colon = text.find(": ");
    colon_size = 1;
  }
  if (colon == std::string_view::npos || characters(text.substr(0, colon)) > 40) return {{}, text};
  return {text.substr(0, colon + colon_size), text.substr(colon + colon_size)};
}

}  // namespace orvane
