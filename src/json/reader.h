#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "json/value.h"
#include "util/result.h"

namespace orvane::json {

// Reads records field by field, from JSON text (streaming) or from a generic
// Value, with the same rules on both paths:
//  - a record is an object; keys it does not know are skipped with their value;
//  - a value of the wrong kind fails with "invalid type: <found>, expected <wanted>";
//  - an integer outside its field fails with "invalid value: integer `N`, expected u32";
//  - an enumeration is its text or an object {"text": null}.
// On the text path a key given twice in one record fails with
// "duplicate field `key`" and errors carry the place where reading stopped.
//
// The read_* calls throw ReadFailure; use read_from_text / read_from_value to
// get a Result.
class Reader {
 public:
  virtual ~Reader() = default;

  // Calls field(key) once per member, in the order the source presents them
  // (file order for text, sorted order for a Value). field must consume the
  // member's value with exactly one read_* call or skip().
  virtual void read_object(std::string_view expected, const std::function<void(std::string_view key)>& field) = 0;
  // Calls element() once per element; each call must consume one value.
  virtual void read_array(std::string_view expected, const std::function<void()>& element) = 0;

  virtual std::string read_string() = 0;
  virtual bool read_bool() = 0;
  // Unsigned integer up to max; `expected` names the width ("u8", "u16", "u32", "u64").
  virtual std::uint64_t read_unsigned(std::uint64_t max, std::string_view expected) = 0;
  // Signed integer within [min, max]; `expected` names the width ("i32", "i64").
  virtual std::int64_t read_signed(std::int64_t min, std::int64_t max, std::string_view expected) = 0;
  // Any number, as the nearest float. Numbers beyond the float range fail
  // ("invalid value: floating point `1e300`, expected a finite f32").
  virtual float read_f32() = 0;
  // Any number, as a double.
  virtual double read_f64() = 0;
  // Index of the enumeration's text within `names`.
  virtual std::size_t read_enum(std::span<const std::string_view> names) = 0;
  // Consumes a null and returns true, or leaves a non-null value unread and returns false.
  virtual bool read_null() = 0;
  // Any value, kept whole.
  virtual Value read_value() = 0;
  // Skips one value of any kind.
  virtual void skip() = 0;

  // Fails with "duplicate field `key`" (a record met `key` a second time).
  [[noreturn]] virtual void duplicate_field(std::string_view key) = 0;
  // Fails with a message of the caller's ("missing field `version`").
  [[noreturn]] virtual void fail(std::string message) = 0;

  std::uint8_t read_u8() { return static_cast<std::uint8_t>(read_unsigned(0xFF, "u8")); }
  std::uint16_t read_u16() { return static_cast<std::uint16_t>(read_unsigned(0xFFFF, "u16")); }
  std::uint32_t read_u32() { return static_cast<std::uint32_t>(read_unsigned(0xFFFFFFFFu, "u32")); }
  std::uint64_t read_u64() { return read_unsigned(UINT64_MAX, "u64"); }
  std::int32_t read_i32() { return static_cast<std::int32_t>(read_signed(INT32_MIN, INT32_MAX, "i32")); }
  std::int64_t read_i64() { return read_signed(INT64_MIN, INT64_MAX, "i64"); }
};

// Thrown by Reader implementations; carries the finished error.
struct ReadFailure {
  Error error;
};

// Tracks which fields of a record were met, for the duplicate check.
class SeenFields {
 public:
  // Marks field `index`; a second mark of the same field fails the read.
  void mark(Reader& r, unsigned index, std::string_view key) {
    const std::uint64_t bit = std::uint64_t{1} << index;
    if (seen_ & bit) r.duplicate_field(key);
    seen_ |= bit;
  }
  bool has(unsigned index) const { return (seen_ >> index) & 1u; }

 private:
  std::uint64_t seen_ = 0;
};

// Reads one value from the text with `read`, then requires that only white
// space follows ("trailing characters" otherwise).
template <class T>
Result<T, Error> read_from_text(std::string_view text, const std::function<T(Reader&)>& read);
// Reads one value from a generic Value with `read`.
template <class T>
Result<T, Error> read_from_value(const Value& value, const std::function<T(Reader&)>& read);

// Untemplated cores of the two functions above.
Result<Unit, Error> run_text_reader(std::string_view text, const std::function<void(Reader&)>& body);
Result<Unit, Error> run_value_reader(const Value& value, const std::function<void(Reader&)>& body);

template <class T>
Result<T, Error> read_from_text(std::string_view text, const std::function<T(Reader&)>& read) {
  std::optional<T> out;
  auto r = run_text_reader(text, [&](Reader& reader) { out.emplace(read(reader)); });
  if (!r.ok()) return fail(std::move(r).error());
  return std::move(*out);
}

template <class T>
Result<T, Error> read_from_value(const Value& value, const std::function<T(Reader&)>& read) {
  std::optional<T> out;
  auto r = run_value_reader(value, [&](Reader& reader) { out.emplace(read(reader)); });
  if (!r.ok()) return fail(std::move(r).error());
  return std::move(*out);
}

}  // namespace orvane::json
