/*
 * Converts OSC values, liblo messages and bundles, fake-server REST replies and OSC answers to and
 * from JSON, each through a to_json and a *_from_json pair that share key names. Byte strings pass
 * through hex and unhex, and floats and doubles travel as integer bit patterns via std::bit_cast,
 * so a round trip reproduces them bit for bit, NaN payloads included. Bundles nest, and both
 * directions recurse into inner bundles. Readers use defaults for most missing keys; at() and
 * get() instead throw on a missing or mistyped key.
 */
#include "support/peer_protocol.h"

#include <bit>
#include <cstdint>

namespace orvane::test::peer {

using nlohmann::json;

std::string hex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    // High nibble first, lowercase: byte 0x0A becomes "0a".
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

std::string unhex(std::string_view text) {
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string out;
  // Reads whole pairs only, so a trailing odd digit is dropped: "4a5" gives "J". Any uppercase or
  // non-hex character makes the whole result empty.
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    const int hi = digit(text[i]);
    const int lo = digit(text[i + 1]);
    if (hi < 0 || lo < 0) return {};
    out.push_back(static_cast<char>(hi * 16 + lo));
  }
  return out;
}

json to_json(const OscValue& value) {
  return std::visit(
      [](const auto& v) -> json {
        using T = std::decay_t<decltype(v)>;
        // Each alternative becomes an object with one key, i, f, h, d or s, and that key tags the
        // type.
        if constexpr (std::is_same_v<T, std::int32_t>) return {{"i", v}};
        if constexpr (std::is_same_v<T, float>) return {{"f", std::bit_cast<std::uint32_t>(v)}};
        if constexpr (std::is_same_v<T, std::int64_t>) return {{"h", v}};
        if constexpr (std::is_same_v<T, double>) return {{"d", std::bit_cast<std::uint64_t>(v)}};
        if constexpr (std::is_same_v<T, std::string>) return {{"s", hex(v)}};
      },
      value);
}

OscValue value_from_json(const json& j) {
  // Keys are tried in the order i, f, h, d. Anything else, even an empty object, becomes the
  // unhexed "s" string, or an empty string.
  if (j.contains("i")) return j["i"].get<std::int32_t>();
  if (j.contains("f")) return std::bit_cast<float>(j["f"].get<std::uint32_t>());
  if (j.contains("h")) return j["h"].get<std::int64_t>();
  if (j.contains("d")) return std::bit_cast<double>(j["d"].get<std::uint64_t>());
  return unhex(j.value("s", ""));
}

json to_json(const LibloMessage& message) {
  json values = json::array();
  for (const OscValue& v : message.values) values.push_back(to_json(v));
  // The address and type tags are hex like every byte string; values keep their order.
  return {{"address", hex(message.address)}, {"types", hex(message.types)}, {"values", values}};
}

LibloMessage message_from_json(const json& j) {
  LibloMessage m{unhex(j.value("address", "")), unhex(j.value("types", "")), {}};
  for (const json& v : j.value("values", json::array())) m.values.push_back(value_from_json(v));
  return m;
}

json to_json(const LibloBundle& bundle) {
  json messages = json::array();
  for (const LibloMessage& m : bundle.messages) messages.push_back(to_json(m));
  json bundles = json::array();
  for (const LibloBundle& b : bundle.bundles) bundles.push_back(to_json(b));
  return {{"seconds", bundle.seconds}, {"fraction", bundle.fraction}, {"messages", messages}, {"bundles", bundles}};
}

LibloBundle bundle_from_json(const json& j) {
  LibloBundle b;
  b.seconds = j.value("seconds", 0u);
  // A missing time tag defaults to seconds 0 and fraction 1, the value OSC reserves for
  // "immediately".
  b.fraction = j.value("fraction", 1u);
  for (const json& m : j.value("messages", json::array())) b.messages.push_back(message_from_json(m));
  for (const json& inner : j.value("bundles", json::array())) b.bundles.push_back(bundle_from_json(inner));
  return b;
}

json to_json(const RestReply& reply) {
  json steps = json::array();
  for (const RestReply::Step& step : reply.steps()) {
    if (const auto* send = std::get_if<RestReply::Send>(&step)) {
      steps.push_back({{"send", hex(send->bytes)}});
    } else if (const auto* pause = std::get_if<RestReply::Pause>(&step)) {
      steps.push_back({{"pause_ms", pause->duration.count()}});
    } else if (const auto* fill = std::get_if<RestReply::Fill>(&step)) {
      // The byte is written as 0 to 255, so chars above 0x7F do not turn negative in JSON.
      steps.push_back({{"fill", fill->count}, {"byte", static_cast<int>(static_cast<unsigned char>(fill->byte))}});
    }
  }
  return {{"steps", steps}, {"keep_open", reply.stays_open()}};
}

RestReply reply_from_json(const json& j) {
  RestReply r;
  // Step keys are checked in the order send, pause_ms, fill; a step with none of them is skipped.
  for (const json& step : j.value("steps", json::array())) {
    if (step.contains("send")) {
      r.then_send(unhex(step["send"].get<std::string>()));
    } else if (step.contains("pause_ms")) {
      r.then_pause(std::chrono::milliseconds(step["pause_ms"].get<std::int64_t>()));
    } else if (step.contains("fill")) {
      // A missing byte defaults to 'x'.
      r.then_fill(step["fill"].get<std::size_t>(), static_cast<char>(step.value("byte", 'x')));
    }
  }
  // keep_open is applied only when the key is present and true.
  if (j.value("keep_open", false)) r.keep_open();
  return r;
}

json to_json(const OscAnswer& answer) {
  return {{"value", to_json(answer.value)},
          {"reply_address", hex(answer.reply_address)},
          {"delay_ms", answer.delay.count()},
          {"ignore_first", answer.ignore_first},
          {"in_bundle", answer.in_bundle}};
}

OscAnswer answer_from_json(const json& j) {
  // value is required, and at() throws without it; the other fields default to empty, 0 or false.
  OscAnswer a(value_from_json(j.at("value")));
  a.reply_address = unhex(j.value("reply_address", ""));
  a.delay = std::chrono::milliseconds(j.value("delay_ms", std::int64_t{0}));
  a.ignore_first = j.value("ignore_first", 0);
  a.in_bundle = j.value("in_bundle", false);
  return a;
}

}  // namespace orvane::test::peer
