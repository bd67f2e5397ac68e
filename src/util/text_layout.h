#pragma once

// Text fitted to a width, for any font: cut with "…" or wrapped into lines.
// The caller measures; nothing here draws.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

// `text` when it fits in `max_width`; otherwise its longest beginning, cut
// at a character boundary, with "…" appended that fits; "…" when none does.
std::string cut_to_width(std::string_view text, float max_width,
                         const std::function<float(std::string_view)>& measure);

// `wrap(inner)` when it fits in `max_width`; otherwise `wrap` of the longest
// beginning of `inner` that lets it fit, with "…" appended, so that what
// `wrap` puts around it (a suffix such as "(not connected)") stays whole.
// When not even "…" in `wrap` fits, the whole text cut as cut_to_width does.
std::string cut_inner_to_width(std::string_view inner, const std::function<std::string(std::string_view)>& wrap,
                               float max_width, const std::function<float(std::string_view)>& measure);

// Where a text wraps at `width`, given each character's advance: the byte
// ranges of its lines. Lines break at spaces in Latin and Hangul text and
// between the characters of Chinese and Japanese text, though never before
// closing punctuation or after opening punctuation; a word wider than a line
// is cut where it overflows. Spaces at a break are dropped, a line feed
// always breaks.
struct TextLine {
  std::size_t begin = 0;
  std::size_t end = 0;
  bool operator==(const TextLine&) const = default;
};
std::vector<TextLine> wrap_lines(std::string_view text, float width, const std::function<float(char32_t)>& advance);

}  // namespace orvane
