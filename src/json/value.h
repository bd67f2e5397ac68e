#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "util/result.h"

namespace orvane::json {

// A reading error: the description of the first fault and, for errors found
// while reading text, the place where reading stopped (line from 1, column in
// bytes within the line). Errors found in a generic value carry no place.
struct Error {
  std::string message;
  std::size_t line = 0;  // 0: no place
  std::size_t column = 0;

  // "message" or "message at line L column C".
  std::string text() const;
};

// A generic JSON value. Objects keep their keys sorted by their bytes and
// unique: when a text names a key twice, the later value counts.
class Value {
 public:
  enum class Type : std::uint8_t { Null, Bool, PosInt, NegInt, Float, String, Array, Object };
  using Array = std::vector<Value>;
  using Object = std::map<std::string, Value, std::less<>>;

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(std::uint64_t u) : v_(u) {}
  Value(std::int64_t i);  // non-negative values are stored as PosInt
  Value(int i) : Value(static_cast<std::int64_t>(i)) {}
  Value(double d) : v_(d) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Object o) : v_(std::move(o)) {}

  Type type() const { return static_cast<Type>(v_.index()); }
  bool is_null() const { return type() == Type::Null; }
  bool is_bool() const { return type() == Type::Bool; }
  bool is_number() const { return type() == Type::PosInt || type() == Type::NegInt || type() == Type::Float; }
  bool is_string() const { return type() == Type::String; }
  bool is_array() const { return type() == Type::Array; }
  bool is_object() const { return type() == Type::Object; }

  bool as_bool() const { return std::get<bool>(v_); }
  std::uint64_t as_pos_int() const { return std::get<std::uint64_t>(v_); }
  std::int64_t as_neg_int() const { return std::get<std::int64_t>(v_); }
  double as_float() const { return std::get<double>(v_); }
  // Any number as a double.
  double as_double() const;
  const std::string& as_string() const { return std::get<std::string>(v_); }
  const Array& as_array() const { return std::get<Array>(v_); }
  Array& as_array() { return std::get<Array>(v_); }
  const Object& as_object() const { return std::get<Object>(v_); }
  Object& as_object() { return std::get<Object>(v_); }

  // Member of an object, or nullptr (also when this is no object).
  const Value* find(std::string_view key) const;
  // Element of an array, or nullptr.
  const Value* at(std::size_t index) const;

  bool operator==(const Value& other) const = default;

 private:
  std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> v_;
};

// Parses one JSON value followed by nothing but white space (space, tab, line
// feed, carriage return). Nesting deeper than 127 arrays or objects fails with
// "recursion limit exceeded".
Result<Value, Error> parse(std::string_view text);

// How an unexpected value is named in "invalid type" messages: "null",
// "boolean `true`", "integer `5`", "floating point `1.5`", "string \"x\"",
// "sequence", "map".
std::string describe(const Value& v);

}  // namespace orvane::json
