/*
 * Turns values into JSON text: append_json_string escapes strings, shortest_digits and layout
 * build number text, and Writer appends tokens to one growing buffer. Writer keeps a stack with
 * one level per open object or array, recording whether it has an element yet, plus a flag for a
 * key just written; before_value reads both to place commas and, in pretty mode, line breaks and
 * indentation. Callers pair each begin with its end and write a key before each object member,
 * since close pops levels_.back(). to_string drives a Writer through the recursive value.
 */
#include "json/writer.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "util/utf8.h"

namespace orvane::json {

void append_json_string(std::string& out, std::string_view s) {
  static const char* hex = "0123456789abcdef";
  out.push_back('"');
  // run is where the bytes not yet copied begin; plain bytes are copied in one piece when an
  // escape or the end is reached.
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      // A byte that is no part of a UTF-8 character would make the text
      // unreadable to every JSON reader, this one included: it is written
      // as U+FFFD instead, as to_valid_utf8 does.
      const Utf8Sequence seq = utf8_sequence_at(s, i);
      if (!seq.well_formed) {
        // Example: "a\xFFb" copies "a", writes U+FFFD, moves run past the bad byte, and "b" is
        // copied after the loop.
        out.append(s.data() + run, i - run);
        run = i + seq.length;
        out += "\xEF\xBF\xBD";
      }
      // Minus one because the loop's ++i adds the last step.
      i += seq.length - 1;
      continue;
    }
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(s.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out.push_back(hex[c >> 4]);
        out.push_back(hex[c & 0xF]);
    }
  }
  out.append(s.data() + run, s.size() - run);
  out.push_back('"');
}

namespace {

// Shortest round-trip digits of a finite, non-zero value: the significant
// digits without a point, and the decimal exponent of the first one.
template <class F>
void shortest_digits(F v, std::string& digits, int& exp10) {
  char buf[64];
  // Scientific form without a precision gives the shortest round-trip digits: 1234.5 becomes
  // "1.2345e+03", so digits is "12345" and exp10 is 3.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  const char* p = buf;
  const char* end = res.ptr;
  // The sign is skipped here; layout adds it from signbit.
  if (*p == '-') ++p;
  digits.clear();
  while (p < end && *p != 'e') {
    if (*p != '.') digits.push_back(*p);
    ++p;
  }
  // Drop trailing zeros of the mantissa (to_chars already gives the shortest,
  // but "1e+00" style single digits stay as they are).
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  exp10 = 0;
  // from_chars does not accept a leading '+', so it is stepped over; a '-' is parsed.
  if (p < end && *p == 'e') std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), end, exp10);
}

// Plain or exponent notation from the digits: plain when the first digit's
// exponent lies within [lo, hi].
std::string layout(bool negative, const std::string& digits, int exp10, int lo, int hi, bool plus_sign) {
  std::string out;
  if (negative) out.push_back('-');
  const int n = static_cast<int>(digits.size());
  // Plain cases: digits "15" with exp10 -2 give "0.015"; "12" with 4 give "12000.0"; "12345" with
  // 3 give "1234.5".
  if (exp10 >= lo && exp10 <= hi) {
    if (exp10 < 0) {
      out += "0.";
      out.append(static_cast<std::size_t>(-exp10 - 1), '0');
      out += digits;
    } else if (n <= exp10 + 1) {
      out += digits;
      out.append(static_cast<std::size_t>(exp10 + 1 - n), '0');
      out += ".0";
    } else {
      out.append(digits, 0, static_cast<std::size_t>(exp10 + 1));
      out.push_back('.');
      out.append(digits, static_cast<std::size_t>(exp10 + 1), std::string::npos);
    }
    return out;
  }
  // Exponent case: digits "15" with exp10 13 give "1.5e+13" when plus_sign is set and "1.5e13"
  // otherwise; "1" with -7 gives "1e-7".
  out.push_back(digits[0]);
  if (n > 1) {
    out.push_back('.');
    out.append(digits, 1, std::string::npos);
  }
  out.push_back('e');
  if (exp10 < 0) {
    out.push_back('-');
  } else if (plus_sign) {
    out.push_back('+');
  }
  out += std::to_string(std::abs(exp10));
  return out;
}

}  // namespace

std::string format_f32(float v) {
  if (!std::isfinite(v)) return "null";
  // Zero is handled before shortest_digits, which expects a non-zero value; the sign bit keeps
  // -0.0 apart from 0.0.
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
  std::string digits;
  int exp10;
  shortest_digits(v, digits, exp10);
  // A float is plain from 1e-6 up to below 1e13 and carries an explicit '+' in its exponent.
  return layout(std::signbit(v), digits, exp10, -6, 12, true);
}

std::string format_f64(double v) {
  if (!std::isfinite(v)) return "null";
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
  std::string digits;
  int exp10;
  shortest_digits(v, digits, exp10);
  // A double is plain from 1e-5 up to below 1e16, with no '+': 1e16 becomes "1e16".
  return layout(std::signbit(v), digits, exp10, -5, 15, false);
}

void Writer::clear() {
  out_.clear();
  levels_.clear();
  // Every piece of state is reset, so the next token starts a new top-level value.
  after_key_ = false;
}

void Writer::newline_indent() {
  out_.push_back('\n');
  out_.append(levels_.size() * 2, ' ');
}

// A value right after a key stays on the key's line without a comma, and a top-level value gets no
// separator; any other value is preceded by a comma unless it is the first in its level and, in
// pretty mode, by a new line indented two spaces per open level.
void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (levels_.empty()) return;
  Level& level = levels_.back();
  if (!level.empty) out_.push_back(',');
  level.empty = false;
  if (pretty_) newline_indent();
}

void Writer::begin_object() {
  before_value();
  out_.push_back('{');
  levels_.push_back({true});
}

// The level is popped before indenting, so the bracket lines up with its parent; an empty
// container closes as "{}" or "[]" on one line.
void Writer::close(char bracket) {
  const bool empty = levels_.back().empty;
  levels_.pop_back();
  if (pretty_ && !empty) newline_indent();
  out_.push_back(bracket);
}

void Writer::end_object() { close('}'); }

void Writer::begin_array() {
  before_value();
  out_.push_back('[');
  levels_.push_back({true});
}

void Writer::end_array() { close(']'); }

void Writer::key(std::string_view k) {
  before_value();
  append_json_string(out_, k);
  out_ += pretty_ ? ": " : ":";
  after_key_ = true;
}

void Writer::null() {
  before_value();
  out_ += "null";
}

void Writer::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
}

void Writer::string(std::string_view s) {
  before_value();
  append_json_string(out_, s);
}

void Writer::u64(std::uint64_t v) {
  before_value();
  // 24 bytes hold the 20 digits of the largest uint64 or a sign and 19 digits.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

void Writer::i64(std::int64_t v) {
  before_value();
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

void Writer::f32(float v) {
  before_value();
  out_ += format_f32(v);
}

void Writer::f64(double v) {
  before_value();
  out_ += format_f64(v);
}

// Commas and indentation are placed as for any value; the text itself is appended without
// escaping.
void Writer::raw(std::string_view json) {
  before_value();
  out_ += json;
}

void Writer::value(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: null(); break;
    case Value::Type::Bool: boolean(v.as_bool()); break;
    case Value::Type::PosInt: u64(v.as_pos_int()); break;
    case Value::Type::NegInt: i64(v.as_neg_int()); break;
    case Value::Type::Float: f64(v.as_float()); break;
    case Value::Type::String: string(v.as_string()); break;
    case Value::Type::Array:
      begin_array();
      for (const Value& e : v.as_array()) value(e);
      end_array();
      break;
    case Value::Type::Object:
      begin_object();
      // std::map yields keys in byte order, so output order is independent of the input's order.
      for (const auto& [k, e] : v.as_object()) {
        key(k);
        value(e);
      }
      end_object();
      break;
  }
}

std::string to_string(const Value& v, bool pretty) {
  Writer w(pretty);
  w.value(v);
  return w.take();
}

}  // namespace orvane::json
