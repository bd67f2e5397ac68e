/*
 * Reads JSON by recursive descent over a text buffer with a moving index. parse_value skips white
 * space and dispatches on the next character to the readers for literals, numbers, strings, arrays
 * and objects, which use peek and eat and recurse for nested values. Every error throws
 * ReadFailure with a message plus a line and column computed from a byte offset, so callers need
 * only one error path. Integers stay exact as unsigned or signed 64-bit values when they fit;
 * everything else becomes a double converted by from_chars. enter and leave wrap the reading of
 * each array and object.
 */
#include "json/cursor.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <system_error>

#include "json/writer.h"
#include "util/utf8.h"

namespace orvane::json::detail {

std::string describe_number(const Number& n) {
  switch (n.kind) {
    case Number::Kind::U64:
      return "integer `" + std::to_string(n.u) + "`";
    case Number::Kind::I64:
      return "integer `" + std::to_string(n.i) + "`";
    case Number::Kind::F64:
      break;
  }
  // Floating-point values in messages are written with the writer's format_f64.
  return "floating point `" + format_f64(n.f) + "`";
}

Error Cursor::error_at(std::size_t i, std::string message) const {
  Error e;
  e.message = std::move(message);
  e.line = 1;
  e.column = 0;
  const char* data = text_.data();
  std::size_t line_start = 0;
  for (const char* p = data; p != data + i;) {
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(data + i - p));
    if (!nl) break;
    ++e.line;
    p = static_cast<const char*>(nl) + 1;
    line_start = static_cast<std::size_t>(p - data);
  }
  e.column = i - line_start;
  return e;
}

void Cursor::fail(std::string message) const { throw ReadFailure{error_at(index_, std::move(message))}; }

void Cursor::fail_peek(std::string message) const {
  // Uses the offset just past the current character, clamped to the text size, so the error
  // position follows the character that was peeked.
  throw ReadFailure{error_at(std::min(text_.size(), index_ + 1), std::move(message))};
}

void Cursor::parse_ident(std::string_view rest) {
  for (char expected : rest) {
    // Running out of text inside "null", "true" or "false" is an end-of-input error. A wrong
    // letter is consumed before the error is reported.
    if (index_ >= text_.size()) fail(kEofValue);
    char c = text_[index_++];
    if (c != expected) fail(kExpectedIdent);
  }
}

static bool is_digit(int c) { return c >= '0' && c <= '9'; }

Number Cursor::parse_integer(bool positive) {
  // For negatives the start includes the "-" that was already eaten, so from_chars later sees the
  // sign.
  const std::size_t start = positive ? index_ : index_ - 1;
  if (index_ >= text_.size()) fail(kEofValue);
  const char first = text_[index_++];
  std::uint64_t significand = 0;
  if (first == '0') {
    // A leading zero followed by another digit, as in "01", is rejected.
    if (is_digit(peek())) fail_peek(kInvalidNumber);
  } else if (first >= '1' && first <= '9') {
    significand = static_cast<std::uint64_t>(first - '0');
    while (is_digit(peek())) {
      const unsigned digit = static_cast<unsigned>(text_[index_] - '0');
      // 18446744073709551615 is the largest 64-bit value. The bound times 10 plus 5 equals it, so
      // any larger bound, or a digit above 5 at the bound, would overflow.
      if (significand > 1844674407370955161ULL || (significand == 1844674407370955161ULL && digit > 5)) {
        // Too long for 64 bits: read on as a floating-point number.
        while (is_digit(peek())) eat();
        return finish_number(positive, 0, start);
      }
      significand = significand * 10 + digit;
      eat();
    }
  } else {
    fail(kInvalidNumber);
  }
  const int next = peek();
  // Any fraction or exponent makes the whole token a double, so even "1.0" is read as F64.
  if (next == '.' || next == 'e' || next == 'E') return finish_number(positive, 0, start);
  Number n;
  if (positive) {
    n.kind = Number::Kind::U64;
    n.u = significand;
    return n;
  }
  // "-0" becomes the double -0.0, because an integer cannot keep the sign.
  if (significand == 0) {
    n.kind = Number::Kind::F64;
    n.f = -0.0;
  } else if (significand <= (std::uint64_t{1} << 63)) {
    n.kind = Number::Kind::I64;
    n.i = static_cast<std::int64_t>(0 - significand);
  } else {
    n.kind = Number::Kind::F64;
    // Negative values beyond the int64 range are read as doubles.
    n.f = -static_cast<double>(significand);
  }
  return n;
}

// Reads the fraction and exponent after the integer digits, then converts the
// whole token [start, index) with correct rounding.
Number Cursor::finish_number(bool positive, std::uint64_t, std::size_t start) {
  if (peek() == '.') {
    eat();
    // A "." must be followed by a digit: "1." at the end of the text is an end-of-input error, and
    // "1.x" is an invalid number.
    if (!is_digit(peek())) {
      if (peek() < 0) fail_peek(kEofValue);
      fail_peek(kInvalidNumber);
    }
    while (is_digit(peek())) eat();
  }
  if (peek() == 'e' || peek() == 'E') {
    eat();
    if (peek() == '+' || peek() == '-') eat();
    // The exponent needs at least one digit after its optional sign.
    if (index_ >= text_.size()) fail(kEofValue);
    const char c = text_[index_++];
    if (!is_digit(c)) fail(kInvalidNumber);
    while (is_digit(peek())) eat();
  }
  const char* b = text_.data() + start;
  const char* e = text_.data() + index_;
  double value = 0;
  auto [ptr, ec] = std::from_chars(b, e, value);
  // from_chars reports result_out_of_range both for values too large and for values too small, so
  // the exponent is worked out by hand to tell them apart.
  if (ec == std::errc::result_out_of_range) {
    // Decide between overflow (an error) and underflow (zero) from the decimal
    // exponent of the first significant digit.
    const char* p = b;
    if (*p == '-') ++p;
    long long int_digits = 0;
    long long leading_frac_zeros = 0;
    bool seen_nonzero = false;
    while (p < e && is_digit(*p)) {
      if (*p != '0' || seen_nonzero) {
        seen_nonzero = true;
        ++int_digits;
      }
      ++p;
    }
    if (p < e && *p == '.') {
      ++p;
      while (p < e && is_digit(*p)) {
        if (!seen_nonzero) {
          if (*p == '0') {
            ++leading_frac_zeros;
          } else {
            seen_nonzero = true;
          }
        }
        ++p;
      }
    }
    long long exp10 = 0;
    if (p < e && (*p == 'e' || *p == 'E')) {
      ++p;
      bool neg = false;
      if (*p == '+' || *p == '-') neg = (*p++ == '-');
      while (p < e && is_digit(*p)) {
        // Saturates near 1e8 so that huge exponents cannot overflow; values that large already
        // decide the result.
        if (exp10 < 100000000) exp10 = exp10 * 10 + (*p - '0');
        ++p;
      }
      if (neg) exp10 = -exp10;
    }
    // magnitude is the decimal exponent of the first significant digit. "1e400" gives 0 + 400,
    // which is an error. "0.001e-400" gives -2 - 1 - 400 = -403, and "123e-500" gives 2 - 500 =
    // -498; both underflow to a signed zero.
    const long long magnitude = int_digits > 0 ? int_digits - 1 + exp10 : -leading_frac_zeros - 1 + exp10;
    if (magnitude >= 0) fail(kNumberOutOfRange);
    value = positive ? 0.0 : -0.0;
  } else if (ec != std::errc() || ptr != e || !std::isfinite(value)) {
    fail(kNumberOutOfRange);
  }
  Number n;
  n.kind = Number::Kind::F64;
  n.f = value;
  return n;
}

// Reads exactly four hex digits, in either case.
unsigned Cursor::decode_hex_escape() {
  unsigned n = 0;
  for (int k = 0; k < 4; ++k) {
    if (index_ >= text_.size()) fail(kEofString);
    const char c = text_[index_++];
    unsigned d;
    if (c >= '0' && c <= '9') {
      d = static_cast<unsigned>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      d = static_cast<unsigned>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      d = static_cast<unsigned>(c - 'A' + 10);
    } else {
      fail(kInvalidEscape);
    }
    n = n * 16 + d;
  }
  return n;
}

void Cursor::parse_escape(std::string& out) {
  if (index_ >= text_.size()) fail(kEofString);
  const char c = text_[index_++];
  switch (c) {
    case '"': out.push_back('"'); return;
    case '\\': out.push_back('\\'); return;
    case '/': out.push_back('/'); return;
    case 'b': out.push_back('\b'); return;
    case 'f': out.push_back('\f'); return;
    case 'n': out.push_back('\n'); return;
    case 'r': out.push_back('\r'); return;
    case 't': out.push_back('\t'); return;
    case 'u': break;
    default: fail(kInvalidEscape);
  }
  unsigned n = decode_hex_escape();
  // A low surrogate without a preceding high surrogate is rejected.
  if (n >= 0xDC00 && n <= 0xDFFF) fail(kLoneSurrogate);
  if (n >= 0xD800 && n <= 0xDBFF) {
    if (index_ >= text_.size()) fail(kEofString);
    if (text_[index_] != '\\') {
      eat();
      fail(kUnexpectedEndOfHex);
    }
    eat();
    if (index_ >= text_.size()) fail(kEofString);
    if (text_[index_] != 'u') {
      eat();
      fail(kUnexpectedEndOfHex);
    }
    eat();
    const unsigned n2 = decode_hex_escape();
    if (n2 < 0xDC00 || n2 > 0xDFFF) fail(kLoneSurrogate);
    // Combines the surrogate pair into one code point: D83D DE00 gives (0x3D << 10 | 0x200) +
    // 0x10000 = 0x1F600.
    n = (((n - 0xD800) << 10) | (n2 - 0xDC00)) + 0x10000;
  }
  append_utf8(out, static_cast<char32_t>(n));
}

void Cursor::parse_string(std::string& out) {
  out.clear();
  const std::size_t size = text_.size();
  const char* data = text_.data();
  // run marks where the current stretch of unescaped bytes starts, so that stretch can be copied
  // in one append.
  std::size_t run = index_;
  bool check_utf8 = false;
  for (;;) {
    while (index_ < size) {
      const unsigned char c = static_cast<unsigned char>(data[index_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      // UTF-8 is validated once, at the closing quote, and only if some byte at or above 0x80 was
      // seen.
      check_utf8 |= c >= 0x80;
      ++index_;
    }
    if (index_ >= size) fail(kEofString);
    const char c = data[index_];
    if (c == '"') {
      out.append(data + run, index_ - run);
      ++index_;
      if (check_utf8 && !is_valid_utf8(out)) fail(kInvalidCodePoint);
      return;
    }
    if (c == '\\') {
      out.append(data + run, index_ - run);
      ++index_;
      parse_escape(out);
      run = index_;
      continue;
    }
    ++index_;
    // A raw control character below 0x20 is rejected; the index is advanced first so the error
    // position follows it.
    fail(kControlCharacter);
  }
}

void Cursor::skip_string() {
  std::string scratch;
  parse_string(scratch);
}

Value Cursor::parse_value() {
  const int c = skip_whitespace();
  switch (c) {
    case -1:
      // fail_peek throws, so control never falls through to the next case.
      fail_peek(kEofValue);
    case 'n':
      eat();
      parse_ident("ull");
      return Value();
    case 't':
      eat();
      parse_ident("rue");
      return Value(true);
    case 'f':
      eat();
      parse_ident("alse");
      return Value(false);
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
      const bool positive = c != '-';
      if (!positive) eat();
      const Number n = parse_integer(positive);
      switch (n.kind) {
        case Number::Kind::U64: return Value(n.u);
        case Number::Kind::I64: return Value(n.i);
        case Number::Kind::F64: return Value(n.f);
      }
      return Value();
    }
    case '"': {
      eat();
      std::string s;
      parse_string(s);
      return Value(std::move(s));
    }
    case '[': {
      enter();
      eat();
      Value::Array array;
      bool first = true;
      for (;;) {
        int p = skip_whitespace();
        if (p == ']') break;
        // A comma is accepted only after an element, so "[1 2]" fails with an expected-comma
        // error.
        if (p == ',' && !first) {
          eat();
          p = skip_whitespace();
        } else if (p < 0) {
          fail_peek(kEofList);
        } else if (!first) {
          fail_peek(kExpectedListCommaOrEnd);
        }
        first = false;
        // "[1,]" is rejected as a trailing comma.
        if (p == ']') fail_peek(kTrailingComma);
        if (p < 0) fail_peek(kEofValue);
        array.push_back(parse_value());
      }
      eat();
      leave();
      return Value(std::move(array));
    }
    case '{': {
      enter();
      eat();
      Value::Object object;
      bool first = true;
      std::string key;
      for (;;) {
        int p = skip_whitespace();
        if (p == '}') break;
        if (p == ',' && !first) {
          eat();
          p = skip_whitespace();
        } else if (p < 0) {
          fail_peek(kEofObject);
        } else if (!first) {
          fail_peek(kExpectedObjectCommaOrEnd);
        }
        first = false;
        if (p == '}') fail_peek(kTrailingComma);
        if (p < 0) fail_peek(kEofValue);
        // Object keys must be strings.
        if (p != '"') fail_peek(kKeyMustBeString);
        eat();
        parse_string(key);
        const int colon = skip_whitespace();
        if (colon != ':') {
          if (colon < 0) fail_peek(kEofObject);
          fail_peek(kExpectedColon);
        }
        eat();
        Value v = parse_value();
        // With a duplicate key the later value replaces the earlier one. lower_bound also gives
        // the hint for a sorted insert.
        auto it = object.lower_bound(key);
        if (it != object.end() && it->first == key) {
          it->second = std::move(v);
        } else {
          // The moved-from key is cleared by parse_string before it is reused.
          object.emplace_hint(it, std::move(key), std::move(v));
        }
      }
      eat();
      leave();
      return Value(std::move(object));
    }
    default:
      fail_peek(kExpectedValue);
  }
}

// Builds the value and then discards it, so skipping checks the same syntax as reading.
void Cursor::skip_value() { (void)parse_value(); }

void Cursor::end() {
  // Anything other than white space after the top-level value is an error.
  if (skip_whitespace() >= 0) fail_peek(kTrailingCharacters);
}

}  // namespace orvane::json::detail
