#include "util/typed_number.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <system_error>

#include "util/utf8.h"

namespace orvane {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// What was typed, with the full-width forms a Chinese, Japanese or Korean
// input method gives for digits, signs and decimal marks ("１２，５") and its
// ideographic space read as their ASCII forms. Every other character stays
// as it is, and so is refused.
std::string as_ascii_number(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::size_t len = 1;
    const char32_t c = decode_utf8(text, i, len);
    if ((c >= U'０' && c <= U'９') || c == U'＋' || c == U'－' || c == U'．' || c == U'，') {
      out.push_back(static_cast<char>(c - 0xFEE0));
    } else if (c == U'\u3000') {
      out.push_back(' ');
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  return out;
}

// What was typed, split into its sign and the digits before and after a
// decimal mark.
struct NumberParts {
  bool negative = false;
  std::string_view whole;
  std::string_view fraction;
  bool has_mark = false;
};

// The parts view `text`, which must outlive them.
std::optional<NumberParts> number_parts(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  NumberParts parts;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    parts.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const std::size_t mark = text.find_first_of(".,");
  parts.has_mark = mark != std::string_view::npos;
  parts.whole = text.substr(0, mark);
  if (parts.has_mark) parts.fraction = text.substr(mark + 1);
  const auto digits = [](std::string_view s) { return std::all_of(s.begin(), s.end(), is_digit); };
  if (!digits(parts.whole) || !digits(parts.fraction)) return std::nullopt;
  if (parts.whole.empty() && parts.fraction.empty()) return std::nullopt;
  return parts;
}

}  // namespace

std::optional<std::int64_t> typed_whole_number(std::string_view typed, std::int64_t min, std::int64_t max) {
  const std::string text = as_ascii_number(typed);
  const std::optional<NumberParts> parts = number_parts(text);
  if (!parts || parts->has_mark) return std::nullopt;
  std::int64_t magnitude = 0;
  const auto [end, ec] = std::from_chars(parts->whole.data(), parts->whole.data() + parts->whole.size(), magnitude);
  (void)end;
  if (ec == std::errc::result_out_of_range) return parts->negative ? min : max;
  if (ec != std::errc()) return std::nullopt;
  return std::clamp(parts->negative ? -magnitude : magnitude, min, max);
}

std::optional<double> typed_decimal_number(std::string_view typed, double min, double max) {
  const std::string text = as_ascii_number(typed);
  const std::optional<NumberParts> parts = number_parts(text);
  if (!parts) return std::nullopt;
  std::string plain(parts->whole.empty() ? "0" : parts->whole);
  if (!parts->fraction.empty()) {
    plain += '.';
    plain += parts->fraction;
  }
  double magnitude = 0.0;
  const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), magnitude, std::chars_format::fixed);
  (void)end;
  if (ec == std::errc::result_out_of_range) {
    // Too many digits for a double: far beyond either end, or too small
    // to tell from nothing.
    const bool tiny = parts->whole.find_first_not_of('0') == std::string_view::npos;
    if (tiny) return std::clamp(0.0, min, max);
    return parts->negative ? min : max;
  }
  if (ec != std::errc()) return std::nullopt;
  // "-0" is nothing, not a negative zero.
  const double value = parts->negative && magnitude != 0.0 ? -magnitude : magnitude;
  return std::clamp(value, min, max);
}

}  // namespace orvane
