#pragma once

// OSC 1.0 messages: the message type the show sends, its packet form, its
// one-line display text, the custom OSC command texts typed by the operator
// and the replies Arena sends back. Stateless.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace orvane {

// One OSC argument: a 32-bit integer ("i"), a 32-bit float ("f") or a text ("s").
struct OscArg {
  enum class Kind : std::uint8_t { Int = 0, Float = 1, Str = 2 };

  std::variant<std::int32_t, float, std::string> value;

  static OscArg Int(std::int32_t v) { return OscArg{v}; }
  static OscArg Float(float v) { return OscArg{v}; }
  static OscArg Str(std::string v) { return OscArg{std::move(v)}; }

  Kind kind() const { return static_cast<Kind>(value.index()); }
  bool is_int() const { return kind() == Kind::Int; }
  bool is_float() const { return kind() == Kind::Float; }
  bool is_str() const { return kind() == Kind::Str; }
  // The value of the matching kind; only valid for that kind.
  std::int32_t as_int() const { return std::get<0>(value); }
  float as_float() const { return std::get<1>(value); }
  const std::string& as_str() const { return std::get<2>(value); }

  bool operator==(const OscArg&) const = default;
};

// One OSC message: an address pattern and its arguments in sending order.
struct OscMessage {
  std::string address;
  std::vector<OscArg> args;

  bool operator==(const OscMessage&) const = default;
};

// The address and first numeric argument of one message received from Arena.
struct OscReply {
  std::string address;  // UTF-8, invalid sequences replaced by U+FFFD
  double value = 0;

  bool operator==(const OscReply&) const = default;
};

using OscBytes = std::vector<std::uint8_t>;

// The OSC 1.0 packet of a message: padded address, type-tag string (always
// present, "," alone for no arguments), then the arguments big-endian. The
// length is a multiple of 4. Never a bundle; texts are written unchanged.
OscBytes encode_osc(const OscMessage& message);
// The same into `out`, replacing its contents; reuses its capacity, so a
// buffer kept between calls makes encoding allocation-free.
void encode_osc(const OscMessage& message, OscBytes& out);

// One line for the status log and the log file: the address, then per
// argument a blank and the integer, the shortest float text that reads back
// the same value (no exponent, "1" for 1.0) or the text in double quotes.
std::string osc_display_text(const OscMessage& message);

// Reads a custom OSC command typed by the operator: "/address arg arg ...".
// Arguments are separated by Unicode white space; "..." gives a text (no
// escapes), tokens give an Int, a Float ("-1.5", ".5") or else a text. None
// when the trimmed text is empty or does not start with "/".
std::optional<OscMessage> parse_osc_command(std::string_view text);

// Reads one received datagram: a message or a bundle (nested up to 4 deep),
// giving per message its address and first numeric argument ("i", "f", "h"
// or "d", after any leading strings). Malformed or truncated data gives fewer
// replies; never reads outside the packet.
std::vector<OscReply> decode_osc_replies(std::span<const std::uint8_t> packet);

// One NUL-terminated OSC string at `pos`: its text (invalid UTF-8 replaced by
// U+FFFD) and the position after its padding (pos + 4*floor(n/4) + 4 for n
// bytes). None without a NUL before the end, or when pos is past the end.
std::optional<std::pair<std::string, std::size_t>> read_osc_string(std::span<const std::uint8_t> bytes,
                                                                     std::size_t pos);

}  // namespace orvane
