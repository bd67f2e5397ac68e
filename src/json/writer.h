#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace orvane::json {

// Writes JSON text token by token, pretty (two spaces per level, ": " after a
// key, nothing after the last bracket) or compact (no white space at all).
class Writer {
 public:
  explicit Writer(bool pretty) : pretty_(pretty) {}

  void begin_object();
  void end_object();
  void begin_array();
  void end_array();
  void key(std::string_view k);

  void null();
  void boolean(bool b);
  void string(std::string_view s);
  void u64(std::uint64_t v);
  void i64(std::int64_t v);
  void f32(float v);   // shortest digits that read back as the same float; non-finite as null
  void f64(double v);  // shortest digits that read back as the same double; non-finite as null
  // A generic value, object keys in their sorted order.
  void value(const Value& v);
  // Writes pre-formatted JSON text as one value.
  void raw(std::string_view json);

  const std::string& str() const { return out_; }
  std::string take() { return std::move(out_); }
  void clear();

 private:
  void before_value();
  void close(char bracket);
  void newline_indent();

  bool pretty_;
  std::string out_;
  struct Level {
    bool empty;
  };
  std::vector<Level> levels_;
  bool after_key_ = false;
};

// A generic value as text.
std::string to_string(const Value& v, bool pretty);

// Text forms used by the writer, also for messages. A string's bytes that are
// not UTF-8 are written as U+FFFD, so that the text always reads back.
void append_json_string(std::string& out, std::string_view s);
std::string format_f32(float v);  // "0.0", "1.5e+13", "1e-7", "0.1"; "null" when not finite
std::string format_f64(double v);  // like the writer writes doubles; "null" when not finite

}  // namespace orvane::json
