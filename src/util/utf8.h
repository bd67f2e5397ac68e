#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Appends the UTF-8 form of a code point.
void append_utf8(std::string& out, char32_t cp);

// What starts at s[i] (i < s.size()): a well-formed character of `length`
// bytes, or an ill-formed sequence of `length` bytes that counts as one: the
// longest start of a well-formed sequence (a character cut off), else one
// byte on its own.
struct Utf8Sequence {
  std::size_t length;
  bool well_formed;
};
Utf8Sequence utf8_sequence_at(std::string_view s, std::size_t i);

// True when the bytes are well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
bool is_valid_utf8(std::string_view s);

// The text with each ill-formed sequence (utf8_sequence_at) replaced by one
// U+FFFD: what enters from the system (device names, its error texts, a
// name of bytes) or from a peer is made valid UTF-8 once, where it enters.
std::string to_valid_utf8(std::string_view s);

// UTF-16 code units (Windows' text; each wchar_t holds one) as UTF-8. A
// lone surrogate becomes U+FFFD, or, when `exact`, leaves no text.
std::optional<std::string> utf8_of_utf16(std::wstring_view units, bool exact);

// Decodes the code point starting at s[i] and stores its byte length in `len`.
// Malformed bytes decode as U+FFFD with length 1.
char32_t decode_utf8(std::string_view s, std::size_t i, std::size_t& len);

// True for the characters of Unicode's White_Space property.
bool is_unicode_space(char32_t cp);

// The text without Unicode white space at either end.
std::string_view trim_unicode(std::string_view s);

// The longest prefix of s with at most max_bytes bytes that does not end
// inside a character.
std::string_view utf8_prefix(std::string_view s, std::size_t max_bytes);

// Appends each byte as the Latin-1 character of that code, UTF-8 encoded.
void latin1_to_text(std::string_view bytes, std::string& text);

}  // namespace orvane
