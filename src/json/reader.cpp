/*
 * Reads typed records from JSON through the Reader interface, either by scanning text with a
 * Cursor (TextReader) or by walking a parsed Value tree (ValueReader). Both classes build the same
 * invalid-type, invalid-value and unknown-variant messages with the helpers below, and report
 * every failure by throwing ReadFailure. In TextReader, read_object scans each key and leaves the
 * following colon pending, so the field callback's next read call takes the colon before its
 * value. run_text_reader and run_value_reader catch the throw and return a Result, and only the
 * text path then checks for trailing characters.
 */
#include "json/reader.h"

#include <cmath>
#include <limits>
#include <vector>

#include "json/cursor.h"
#include "json/writer.h"

namespace orvane::json {

namespace detail {
std::string describe_string(std::string_view s);
}

namespace {

using detail::Cursor;
using detail::Number;

// Builds the message for a value of the wrong kind, e.g. found "boolean `true`" and expected "a
// string" give "invalid type: boolean `true`, expected a string".
std::string invalid_type(const std::string& found, std::string_view expected) {
  return "invalid type: " + found + ", expected " + std::string(expected);
}

// Used when the kind is right but the value is not, such as an integer past the field's width or a
// negative integer for an unsigned field.
std::string invalid_value(const std::string& found, std::string_view expected) {
  return "invalid value: " + found + ", expected " + std::string(expected);
}

// Wording depends on the count: no names gives "there are no variants", one gives "expected `a`",
// two give "expected `a` or `b`", and three or more give "expected one of `a`, `b`, `c`".
std::string unknown_variant(std::string_view text, std::span<const std::string_view> names) {
  std::string out = "unknown variant `" + std::string(text) + "`, expected ";
  if (names.empty()) return "unknown variant `" + std::string(text) + "`, there are no variants";
  if (names.size() == 1) return out + "`" + std::string(names[0]) + "`";
  if (names.size() == 2) return out + "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  out += "one of ";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) out += ", ";
    out += "`" + std::string(names[i]) + "`";
  }
  return out;
}

// Linear search that returns the first matching index. When nothing matches it sets found to false
// and returns 0, so callers must check found before using the index.
std::size_t find_variant(std::string_view text, std::span<const std::string_view> names, bool& found) {
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == text) {
      found = true;
      return i;
    }
  }
  found = false;
  return 0;
}

constexpr const char* kFiniteF32 = "a finite f32";

// Converts a number to float; numbers beyond the float range are refused so
// that nothing read can later be written back as null.
float to_f32(double d, const std::function<void(std::string)>& fail) {
  // Casting a double beyond the float range gives infinity, e.g. 1e300, which isfinite rejects.
  // `fail` is expected not to return, so f is only returned when it is finite.
  const float f = static_cast<float>(d);
  if (!std::isfinite(f)) fail(invalid_value("floating point `" + format_f64(d) + "`", kFiniteF32));
  return f;
}

// ------------------------------------------------------------------ text path

class TextReader final : public Reader {
 public:
  explicit TextReader(std::string_view text) : c_(text) {}

  // Must run after the whole value is read, so anything other than white space left in the text
  // fails as trailing characters.
  void finish() { c_.end(); }

  void read_object(std::string_view expected, const std::function<void(std::string_view)>& field) override {
    const int p = start_value();
    // Wrong kinds fail through invalid_type_here, which never returns, so enter() is reached only
    // for a '{'.
    if (p != '{') invalid_type_here(expected);
    c_.enter();
    c_.eat();
    bool first = true;
    std::string key;
    for (;;) {
      int q = c_.skip_whitespace();
      // An immediate '}' on the first pass accepts an empty object. Later passes reach this only
      // after a member, so a '}' there closes the object normally.
      if (q == '}') break;
      // A comma is accepted only between members. A leading comma, as in "{,", falls through to
      // the key check and fails with "key must be a string".
      if (q == ',' && !first) {
        c_.eat();
        q = c_.skip_whitespace();
      } else if (q < 0) {
        c_.fail_peek(detail::kEofObject);
      } else if (!first) {
        c_.fail_peek(detail::kExpectedObjectCommaOrEnd);
      }
      first = false;
      // Reached after a comma, e.g. {"a":1,} fails here with "trailing comma".
      if (q == '}') c_.fail_peek(detail::kTrailingComma);
      if (q < 0) c_.fail_peek(detail::kEofValue);
      if (q != '"') c_.fail_peek(detail::kKeyMustBeString);
      c_.eat();
      c_.parse_string(key);
      // The colon is not read here. The next read call takes it through take_colon, so the error
      // for a missing colon lands where the value read begins.
      pending_colon_ = true;
      field(key);
      // If the callback made no read call, the flag is still set and the value is skipped, which
      // consumes the colon too. After a read call the flag is cleared, so the value is not skipped
      // twice.
      if (pending_colon_) skip();  // the field took nothing: treat the value as unknown
    }
    // Consumes the '}' found by the break above, then gives back the nesting level taken by
    // enter().
    c_.eat();
    c_.leave();
  }

  void read_array(std::string_view expected, const std::function<void()>& element) override {
    const int p = start_value();
    if (p != '[') invalid_type_here(expected);
    c_.enter();
    c_.eat();
    bool first = true;
    for (;;) {
      int q = c_.skip_whitespace();
      if (q == ']') break;
      if (q == ',' && !first) {
        c_.eat();
        q = c_.skip_whitespace();
      } else if (q < 0) {
        c_.fail_peek(detail::kEofList);
      } else if (!first) {
        c_.fail_peek(detail::kExpectedListCommaOrEnd);
      }
      first = false;
      // Same comma rules as read_object, e.g. [1,] fails with "trailing comma". There is no colon
      // to take between elements.
      if (q == ']') c_.fail_peek(detail::kTrailingComma);
      if (q < 0) c_.fail_peek(detail::kEofValue);
      element();
    }
    c_.eat();
    c_.leave();
  }

  std::string read_string() override {
    if (start_value() != '"') invalid_type_here("a string");
    c_.eat();
    std::string s;
    c_.parse_string(s);
    return s;
  }

  bool read_bool() override {
    const int p = start_value();
    if (p == 't') {
      c_.eat();
      c_.parse_ident("rue");
      return true;
    }
    if (p == 'f') {
      c_.eat();
      c_.parse_ident("alse");
      return false;
    }
    invalid_type_here("a boolean");
  }

  std::uint64_t read_unsigned(std::uint64_t max, std::string_view expected) override {
    const Number n = read_number(expected);
    switch (n.kind) {
      case Number::Kind::U64:
        // Example: 300 read as u8 (max 0xFF) is a U64 above max and fails as an invalid value.
        if (n.u > max) c_.fail(invalid_value(detail::describe_number(n), expected));
        return n.u;
      case Number::Kind::I64:
        // fail does not return, so this case never falls into F64. A negative integer is an
        // invalid value, not an invalid type.
        c_.fail(invalid_value(detail::describe_number(n), expected));
      case Number::Kind::F64:
        break;
    }
    // Only F64 numbers, meaning those with a fraction or exponent, reach this point and fail as an
    // invalid type.
    c_.fail(invalid_type(detail::describe_number(n), expected));
  }

  std::int64_t read_signed(std::int64_t min, std::int64_t max, std::string_view expected) override {
    const Number n = read_number(expected);
    switch (n.kind) {
      case Number::Kind::U64:
        // Example: 3000000000 read as i32 is a U64 above INT32_MAX and fails as an invalid value.
        // Otherwise the cast is exact because u is at most max.
        if (n.u > static_cast<std::uint64_t>(max)) c_.fail(invalid_value(detail::describe_number(n), expected));
        return static_cast<std::int64_t>(n.u);
      case Number::Kind::I64:
        if (n.i < min || n.i > max) c_.fail(invalid_value(detail::describe_number(n), expected));
        return n.i;
      case Number::Kind::F64:
        break;
    }
    c_.fail(invalid_type(detail::describe_number(n), expected));
  }

  float read_f32() override {
    const double d = as_double(read_number("f32"));
    return to_f32(d, [&](std::string m) { c_.fail(std::move(m)); });
  }

  double read_f64() override { return as_double(read_number("f64")); }

  std::size_t read_enum(std::span<const std::string_view> names) override {
    const int p = start_value();
    if (p == '"') {
      c_.eat();
      std::string s;
      c_.parse_string(s);
      return variant_index(s, names);
    }
    // Object form {"name": null}: the key picks the variant, its value must be the literal null,
    // and exactly one member is allowed before '}'.
    if (p == '{') {
      c_.enter();
      c_.eat();
      const int k = c_.skip_whitespace();
      if (k < 0) c_.fail_peek(detail::kEofValue);
      if (k != '"') peek_invalid_type("variant identifier");
      c_.eat();
      std::string s;
      c_.parse_string(s);
      const std::size_t index = variant_index(s, names);
      const int colon = c_.skip_whitespace();
      if (colon != ':') {
        if (colon < 0) c_.fail_peek(detail::kEofObject);
        c_.fail_peek(detail::kExpectedColon);
      }
      c_.eat();
      const int v = c_.skip_whitespace();
      if (v < 0) c_.fail_peek(detail::kEofValue);
      // Any value other than null is refused as an invalid type with "unit" expected;
      // peek_invalid_type reads scalars so the error lands after them.
      if (v != 'n') peek_invalid_type("unit");
      c_.eat();
      c_.parse_ident("ull");
      c_.leave();
      const int close = c_.skip_whitespace();
      if (close == '}') {
        c_.eat();
        return index;
      }
      // These use fail rather than fail_peek, so the place reported is after the bytes read,
      // before the offending byte.
      if (close < 0) c_.fail(detail::kEofObject);
      c_.fail(detail::kExpectedValue);
    }
    if (p < 0) c_.fail_peek(detail::kEofValue);
    c_.fail_peek(detail::kExpectedValue);
  }

  bool read_null() override {
    // A non-null value is left unread, but the pending colon has already been taken, so the
    // caller's next read starts at the value itself.
    if (start_value() != 'n') return false;
    c_.eat();
    c_.parse_ident("ull");
    return true;
  }

  // parse_value and skip_value do not know about the pending colon, so it is taken first.
  Value read_value() override {
    take_colon();
    return c_.parse_value();
  }

  void skip() override {
    take_colon();
    c_.skip_value();
  }

  [[noreturn]] void duplicate_field(std::string_view key) override {
    c_.fail("duplicate field `" + std::string(key) + "`");
  }

  [[noreturn]] void fail(std::string message) override { c_.fail(std::move(message)); }

 private:
  void take_colon() {
    if (!pending_colon_) return;
    pending_colon_ = false;
    // Example: {"a" 1} reaches here with '1' and fails with "expected `:`", and text that ends
    // after the key fails as EOF inside an object.
    const int p = c_.skip_whitespace();
    if (p == ':') {
      c_.eat();
      return;
    }
    if (p < 0) c_.fail_peek(detail::kEofObject);
    c_.fail_peek(detail::kExpectedColon);
  }

  // Takes a pending colon and skips white space; fails at the end of the text.
  int start_value() {
    take_colon();
    const int p = c_.skip_whitespace();
    if (p < 0) c_.fail_peek(detail::kEofValue);
    return p;
  }

  Number read_number(std::string_view expected) {
    const int p = start_value();
    if (p == '-') {
      c_.eat();
      return c_.parse_integer(false);
    }
    // A leading '+' or '.' is not a number start and falls to invalid_type_here.
    if (p >= '0' && p <= '9') return c_.parse_integer(true);
    invalid_type_here(expected);
  }

  static double as_double(const Number& n) {
    switch (n.kind) {
      case Number::Kind::U64: return static_cast<double>(n.u);
      case Number::Kind::I64: return static_cast<double>(n.i);
      case Number::Kind::F64: return n.f;
    }
    return 0;
  }

  std::size_t variant_index(const std::string& s, std::span<const std::string_view> names) {
    bool found;
    const std::size_t i = find_variant(s, names, found);
    if (!found) c_.fail(unknown_variant(s, names));
    return i;
  }

  // The value at the cursor is of the wrong kind: read it (scalars only) and
  // fail naming what was found.
  [[noreturn]] void invalid_type_here(std::string_view expected) { peek_invalid_type(expected); }

  // Scalars are parsed before failing, so the reported place is after them and a malformed scalar
  // fails with its own parse error. '[' and '{' are named without being consumed. A byte that
  // cannot start a value fails as "expected value".
  [[noreturn]] void peek_invalid_type(std::string_view expected) {
    const int p = c_.peek();
    std::string found;
    switch (p) {
      case 'n':
        c_.eat();
        c_.parse_ident("ull");
        found = "null";
        break;
      case 't':
        c_.eat();
        c_.parse_ident("rue");
        found = "boolean `true`";
        break;
      case 'f':
        c_.eat();
        c_.parse_ident("alse");
        found = "boolean `false`";
        break;
      case '-':
        c_.eat();
        found = detail::describe_number(c_.parse_integer(false));
        break;
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        found = detail::describe_number(c_.parse_integer(true));
        break;
      case '"': {
        c_.eat();
        std::string s;
        c_.parse_string(s);
        found = detail::describe_string(s);
        break;
      }
      case '[':
        found = "sequence";
        break;
      case '{':
        found = "map";
        break;
      default:
        c_.fail_peek(detail::kExpectedValue);
    }
    c_.fail(invalid_type(found, expected));
  }

  Cursor c_;
  // Set by read_object after each key and cleared by take_colon. It is meaningful only between a
  // key and the read of its value.
  bool pending_colon_ = false;
};

// ------------------------------------------------------------------ value path

class ValueReader final : public Reader {
 public:
  // cur_ points into the caller's tree, so `v` must outlive the reader.
  explicit ValueReader(const Value& v) : cur_(&v) {}

  void read_object(std::string_view expected, const std::function<void(std::string_view)>& field) override {
    const Value& v = *cur_;
    if (!v.is_object()) fail(invalid_type(describe(v), expected));
    for (const auto& [key, member] : v.as_object()) {
      // cur_ is redirected to each member before the callback and is not restored afterwards.
      // Member order is whatever as_object iterates.
      cur_ = &member;
      field(key);
    }
  }

  void read_array(std::string_view expected, const std::function<void()>& element) override {
    const Value& v = *cur_;
    if (!v.is_array()) fail(invalid_type(describe(v), expected));
    for (const Value& e : v.as_array()) {
      cur_ = &e;
      element();
    }
  }

  std::string read_string() override {
    if (!cur_->is_string()) fail(invalid_type(describe(*cur_), "a string"));
    return cur_->as_string();
  }

  bool read_bool() override {
    if (!cur_->is_bool()) fail(invalid_type(describe(*cur_), "a boolean"));
    return cur_->as_bool();
  }

  std::uint64_t read_unsigned(std::uint64_t max, std::string_view expected) override {
    const Value& v = *cur_;
    if (v.type() == Value::Type::PosInt) {
      if (v.as_pos_int() > max) fail(invalid_value(describe(v), expected));
      return v.as_pos_int();
    }
    // Mirrors TextReader: a negative integer is an invalid value, and any other kind (including
    // non-integral numbers) is an invalid type.
    if (v.type() == Value::Type::NegInt) fail(invalid_value(describe(v), expected));
    fail(invalid_type(describe(v), expected));
  }

  std::int64_t read_signed(std::int64_t min, std::int64_t max, std::string_view expected) override {
    const Value& v = *cur_;
    if (v.type() == Value::Type::PosInt) {
      if (v.as_pos_int() > static_cast<std::uint64_t>(max)) fail(invalid_value(describe(v), expected));
      return static_cast<std::int64_t>(v.as_pos_int());
    }
    if (v.type() == Value::Type::NegInt) {
      if (v.as_neg_int() < min || v.as_neg_int() > max) fail(invalid_value(describe(v), expected));
      return v.as_neg_int();
    }
    fail(invalid_type(describe(v), expected));
  }

  float read_f32() override {
    if (!cur_->is_number()) fail(invalid_type(describe(*cur_), "f32"));
    return to_f32(cur_->as_double(), [&](std::string m) { fail(std::move(m)); });
  }

  double read_f64() override {
    if (!cur_->is_number()) fail(invalid_type(describe(*cur_), "f64"));
    return cur_->as_double();
  }

  std::size_t read_enum(std::span<const std::string_view> names) override {
    const Value& v = *cur_;
    const std::string* text = nullptr;
    const Value* payload = nullptr;
    if (v.is_string()) {
      text = &v.as_string();
    } else if (v.is_object()) {
      const auto& o = v.as_object();
      // An object with zero or several members is refused before any key is looked at.
      if (o.size() != 1) fail(invalid_value("map", "map with a single key"));
      text = &o.begin()->first;
      payload = &o.begin()->second;
    } else {
      fail(invalid_type(describe(v), "string or map"));
    }
    bool found;
    const std::size_t i = find_variant(*text, names, found);
    if (!found) fail(unknown_variant(*text, names));
    // The variant is looked up before the payload is checked, so an unknown name is reported even
    // when the payload is not null.
    if (payload && !payload->is_null()) fail(invalid_type(describe(*payload), "unit"));
    return i;
  }

  bool read_null() override { return cur_->is_null(); }

  Value read_value() override { return *cur_; }

  // Nothing to do: each read selects its value through cur_, so an unused member needs no
  // consuming.
  void skip() override {}

  [[noreturn]] void duplicate_field(std::string_view key) override {
    fail("duplicate field `" + std::string(key) + "`");
  }

  // Errors from this path carry only the message, with no place in the text.
  [[noreturn]] void fail(std::string message) override {
    Error e;
    e.message = std::move(message);
    throw ReadFailure{std::move(e)};
  }

 private:
  const Value* cur_;
};

}  // namespace

Result<Unit, Error> run_text_reader(std::string_view text, const std::function<void(Reader&)>& body) {
  TextReader reader(text);
  try {
    body(reader);
    // Runs only if body returned without throwing. Its own failure is caught by the same handler.
    reader.finish();
  } catch (ReadFailure& f) {
    return fail(std::move(f.error));
  }
  return Unit{};
}

Result<Unit, Error> run_value_reader(const Value& value, const std::function<void(Reader&)>& body) {
  ValueReader reader(value);
  try {
    // Unlike the text path, there is no check for input left after the value.
    body(reader);
  } catch (ReadFailure& f) {
    return fail(std::move(f.error));
  }
  return Unit{};
}

}  // namespace orvane::json
