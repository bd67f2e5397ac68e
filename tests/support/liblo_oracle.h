#pragma once

// OSC packets made and read by liblo, an implementation independent of ours.
// On Windows, where liblo is not built, liblo runs in the Linux peers
// (support/peers.h) and these calls go to it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace orvane::test {

// One OSC argument: i, f, h, d or s.
using OscValue = std::variant<std::int32_t, float, std::int64_t, double, std::string>;

// A message: `types` names every argument in order; i, f, h, d and s take the
// next of `values`, other tags (T, N, ...) take none.
struct LibloMessage {
  std::string address;
  std::string types;
  std::vector<OscValue> values;

  bool operator==(const LibloMessage&) const = default;
};

// A bundle: its time tag, its messages, then the bundles inside it.
struct LibloBundle {
  std::uint32_t seconds = 0;
  std::uint32_t fraction = 1;  // 0/1: "immediately"
  std::vector<LibloMessage> messages;
  std::vector<LibloBundle> bundles;
};

// The message's type tags for these values.
std::string osc_types_of(const std::vector<OscValue>& values);

// The packets as liblo serialises them.
std::string liblo_message_bytes(const LibloMessage& message);
std::string liblo_bundle_bytes(const LibloBundle& bundle);

// The message liblo reads from the bytes (arguments of other types than i, f,
// h, d and s are in `types` only); none, with liblo's error code in `error`
// when given, when liblo refuses it.
std::optional<LibloMessage> liblo_read_message(std::string_view bytes, int* error = nullptr);

}  // namespace orvane::test
