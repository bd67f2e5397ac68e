#include "util/text_layout.h"

#include <optional>

#include "util/utf8.h"

namespace orvane {
namespace {

constexpr std::string_view kEllipsis = "…";

// Characters set in a square em box: a line may break next to them.
// The ideographs past the Basic Multilingual Plane (from extension B on)
// are Chinese characters as much as those within it.
bool is_wide(char32_t c) {
  return (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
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

namespace {

// `wrap` of the longest beginning of `inner`, cut at a character boundary
// with "…" appended, that fits in `max_width`; none when not even "…" does.
// A longer beginning is never narrower, so it is found by halving.
std::optional<std::string> longest_fitting_cut(std::string_view inner,
                                               const std::function<std::string(std::string_view)>& wrap,
                                               float max_width,
                                               const std::function<float(std::string_view)>& measure) {
  // Where each character starts: the possible lengths of a shortened text.
  std::vector<std::size_t> starts;
  for (std::size_t i = 0; i < inner.size();) {
    starts.push_back(i);
    std::size_t len = 1;
    decode_utf8(inner, i, len);
    i += len;
  }
  auto shortened = [&](std::size_t keep) {
    std::string s(inner.substr(0, keep));
    s += kEllipsis;
    return wrap(s);
  };
  std::size_t lo = 0, hi = starts.size();  // candidates starts[lo, hi)
  std::optional<std::size_t> best;
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (measure(shortened(starts[mid])) <= max_width) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (!best) return std::nullopt;
  return shortened(starts[*best]);
}

}  // namespace

std::string cut_to_width(std::string_view text, float max_width,
                         const std::function<float(std::string_view)>& measure) {
  if (measure(text) <= max_width) return std::string(text);
  const auto as_is = [](std::string_view s) { return std::string(s); };
  return longest_fitting_cut(text, as_is, max_width, measure).value_or(std::string(kEllipsis));
}

std::string cut_inner_to_width(std::string_view inner, const std::function<std::string(std::string_view)>& wrap,
                               float max_width, const std::function<float(std::string_view)>& measure) {
  const std::string whole = wrap(inner);
  if (measure(whole) <= max_width) return whole;
  if (std::optional<std::string> cut = longest_fitting_cut(inner, wrap, max_width, measure)) return *cut;
  return cut_to_width(whole, max_width, measure);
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

}  // namespace orvane
