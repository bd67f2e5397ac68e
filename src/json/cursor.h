#pragma once

// Low-level scanning of JSON text shared by the generic parser and the
// streaming record reader. Errors are thrown as ReadFailure with the place
// where reading stopped, counted the way the messages promise: line from 1,
// column as the count of bytes read on that line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "json/reader.h"
#include "json/value.h"

namespace orvane::json::detail {

inline constexpr const char* kEofList = "EOF while parsing a list";
inline constexpr const char* kEofObject = "EOF while parsing an object";
inline constexpr const char* kEofString = "EOF while parsing a string";
inline constexpr const char* kEofValue = "EOF while parsing a value";
inline constexpr const char* kExpectedColon = "expected `:`";
inline constexpr const char* kExpectedListCommaOrEnd = "expected `,` or `]`";
inline constexpr const char* kExpectedObjectCommaOrEnd = "expected `,` or `}`";
inline constexpr const char* kExpectedIdent = "expected ident";
inline constexpr const char* kExpectedValue = "expected value";
inline constexpr const char* kInvalidEscape = "invalid escape";
inline constexpr const char* kInvalidNumber = "invalid number";
inline constexpr const char* kNumberOutOfRange = "number out of range";
inline constexpr const char* kInvalidCodePoint = "invalid unicode code point";
inline constexpr const char* kControlCharacter = "control character (\\u0000-\\u001F) found while parsing a string";
inline constexpr const char* kKeyMustBeString = "key must be a string";
inline constexpr const char* kLoneSurrogate = "lone leading surrogate in hex escape";
inline constexpr const char* kTrailingComma = "trailing comma";
inline constexpr const char* kTrailingCharacters = "trailing characters";
inline constexpr const char* kUnexpectedEndOfHex = "unexpected end of hex escape";
inline constexpr const char* kRecursionLimit = "recursion limit exceeded";

// A number as the text gave it: a non-negative integer, a negative integer, or
// anything else as a double.
struct Number {
  enum class Kind { U64, I64, F64 } kind = Kind::U64;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0;
};

std::string describe_number(const Number& n);

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  // Next byte or -1 at the end.
  int peek() const { return index_ < text_.size() ? static_cast<unsigned char>(text_[index_]) : -1; }
  void eat() { ++index_; }
  // Skips space, tab, line feed and carriage return; returns the next byte or -1.
  int skip_whitespace() {
    while (index_ < text_.size()) {
      char c = text_[index_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') break;
      ++index_;
    }
    return peek();
  }

  // Error placed after the bytes read so far.
  [[noreturn]] void fail(std::string message) const;
  // Error placed on the next byte (after it, counting it as read).
  [[noreturn]] void fail_peek(std::string message) const;

  // Reads the rest of a literal ("ull" after 'n').
  void parse_ident(std::string_view rest);
  // Number after an eaten '-' (positive false) or at a digit (positive true).
  Number parse_integer(bool positive);
  // String contents after the opening quote has been eaten.
  void parse_string(std::string& out);
  void skip_string();

  // Generic value at the cursor (white space before it is skipped).
  Value parse_value();
  // Skips one value, checking it the way parse_value does.
  void skip_value();

  // Descends one nesting level; fails past the limit.
  void enter() {
    if (--remaining_depth_ == 0) fail_peek(kRecursionLimit);
  }
  void leave() { ++remaining_depth_; }

  // Requires that only white space remains.
  void end();

  std::size_t index() const { return index_; }

 private:
  Number finish_number(bool positive, std::uint64_t significand, std::size_t start);
  void parse_escape(std::string& out);
  unsigned decode_hex_escape();
  Error error_at(std::size_t i, std::string message) const;

  std::string_view text_;
  std::size_t index_ = 0;
  int remaining_depth_ = 128;
};

}  // namespace orvane::json::detail
