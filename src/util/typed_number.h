#pragma once

// A number as the operator types it into a field. Every number field reads
// what was typed through here, so that a text means the same number
// wherever it is typed, and a text that is no number of the field's kind
// leaves the field as it was.

#include <cstdint>
#include <optional>
#include <string_view>

namespace orvane {

// A whole number typed into a field that holds `min` to `max`: digits, a
// sign before them or not, spaces around them. A number beyond the range,
// however far, is the end of the range it passed: a negative number in a
// field that counts from 1 is its lowest value, as 0 is. Anything else is
// refused (nullopt): a decimal mark, a comma among the digits, letters,
// nothing at all. The full-width digits, signs and decimal marks of a
// Chinese, Japanese or Korean input method ("１２") are read as the ASCII
// ones, and its ideographic space as a space.
std::optional<std::int64_t> typed_whole_number(std::string_view text, std::int64_t min, std::int64_t max);

// A number with a fraction typed into a field that holds `min` to `max`:
// as a whole number, or with one decimal mark among or before its digits,
// a point or a comma ("0,5" is a half, as "0.5" is). Held in the range as a
// whole number is; anything else is refused.
std::optional<double> typed_decimal_number(std::string_view text, double min, double max);

}  // namespace orvane
