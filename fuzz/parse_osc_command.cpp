// Fuzzes the reader of the operator's custom OSC commands, then checks the
// message against the encoder and the reply decoder: the packet is padded to
// 4 bytes, and the decoder finds the first number after leading texts.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "osc/osc.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto msg = orvane::parse_osc_command(text);
  if (!msg) return 0;
  if (msg->address.empty() || msg->address.front() != '/') std::abort();

  const orvane::OscBytes packet = orvane::encode_osc(*msg);
  if (packet.size() % 4 != 0) std::abort();
  (void)orvane::osc_display_text(*msg);

  bool has_nul = msg->address.find('\0') != std::string::npos;
  for (const auto& a : msg->args) has_nul |= a.is_str() && a.as_str().find('\0') != std::string::npos;
  if (has_nul) return 0;

  const auto replies = orvane::decode_osc_replies(packet);
  std::optional<double> expected;
  for (const auto& a : msg->args) {
    if (a.is_str()) continue;
    expected = a.is_int() ? static_cast<double>(a.as_int()) : static_cast<double>(a.as_float());
    break;
  }
  if (expected.has_value() != (replies.size() == 1) || replies.size() > 1) std::abort();
  if (expected && !(replies[0].value == *expected || (*expected != *expected && replies[0].value != replies[0].value))) {
    std::abort();
  }
  return 0;
}
