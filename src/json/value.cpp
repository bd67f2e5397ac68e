/*
 * Gives the generic value its accessors, the top-level parse call and the wording of messages
 * about values. parse has a detail::Cursor read one value and then call end(); a ReadFailure
 * thrown while reading comes back as the Error result. describe and detail::describe_string name
 * values for messages, with strings quoted by quoted_for_message and doubles formatted by
 * format_f64, so a message shows a number the way the writer writes it.
 */
#include "json/value.h"

#include "json/cursor.h"
#include "json/writer.h"
#include "util/utf8.h"

namespace orvane::json {

std::string Error::text() const {
  if (line == 0) return message;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

// Non-negative values take the unsigned alternative, so Value(3) and Value(std::uint64_t(3)) are
// both PosInt and compare equal.
Value::Value(std::int64_t i) {
  if (i >= 0) {
    v_ = static_cast<std::uint64_t>(i);
  } else {
    v_ = i;
  }
}

double Value::as_double() const {
  switch (type()) {
    case Type::PosInt: return static_cast<double>(as_pos_int());
    case Type::NegInt: return static_cast<double>(as_neg_int());
    case Type::Float: return as_float();
    // A value that is not a number gives 0 instead of throwing.
    default: return 0;
  }
}

const Value* Value::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  const Object& o = as_object();
  // The transparent std::less<> comparator lets a string_view be looked up without building a
  // std::string.
  auto it = o.find(key);
  return it == o.end() ? nullptr : &it->second;
}

const Value* Value::at(std::size_t index) const {
  if (!is_array() || index >= as_array().size()) return nullptr;
  return &as_array()[index];
}

Result<Value, Error> parse(std::string_view text) {
  detail::Cursor cursor(text);
  try {
    Value v = cursor.parse_value();
    cursor.end();
    return v;
  } catch (ReadFailure& f) {
    return fail(std::move(f.error));
  }
}

// A text quoted the way the messages show found strings: in double quotes,
// with quotes, backslashes and control characters escaped.
static std::string quoted_for_message(std::string_view s) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t len;
    const char32_t cp = decode_utf8(s, i, len);
    switch (cp) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      case 0: out += "\\0"; break;
      default:
        if (cp < 0x20 || cp == 0x7F) {
          static const char* hex = "0123456789abcdef";
          out += "\\u{";
          if (cp >= 0x10) out.push_back(hex[cp >> 4]);
          out.push_back(hex[cp & 0xF]);
          out += "}";
        } else {
          // The original bytes are copied rather than cp being encoded again.
          out.append(s.substr(i, len));
        }
    }
    i += len;
  }
  out += "\"";
  return out;
}

std::string describe(const Value& v) {
  switch (v.type()) {
    case Value::Type::Null: return "null";
    case Value::Type::Bool: return v.as_bool() ? "boolean `true`" : "boolean `false`";
    case Value::Type::PosInt: return "integer `" + std::to_string(v.as_pos_int()) + "`";
    case Value::Type::NegInt: return "integer `" + std::to_string(v.as_neg_int()) + "`";
    case Value::Type::Float: return "floating point `" + format_f64(v.as_float()) + "`";
    case Value::Type::String: return "string " + quoted_for_message(v.as_string());
    case Value::Type::Array: return "sequence";
    case Value::Type::Object: return "map";
  }
  return "value";
}

namespace detail {
std::string describe_string(std::string_view s) { return "string " + quoted_for_message(s); }
}  // namespace detail

}  // namespace orvane::json
