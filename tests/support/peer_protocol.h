#pragma once

// How the test programs and the Linux peers (support/peers.h) write what they
// exchange as JSON. Bytes travel as hex text, floating-point numbers as
// their bit patterns, so nothing changes on the way.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "support/fake_arena.h"
#include "support/liblo_oracle.h"

namespace orvane::test::peer {

std::string hex(std::string_view bytes);
// Nothing usable: empty.
std::string unhex(std::string_view text);

nlohmann::json to_json(const OscValue& value);
OscValue value_from_json(const nlohmann::json& j);

nlohmann::json to_json(const LibloMessage& message);
LibloMessage message_from_json(const nlohmann::json& j);

nlohmann::json to_json(const LibloBundle& bundle);
LibloBundle bundle_from_json(const nlohmann::json& j);

nlohmann::json to_json(const RestReply& reply);
RestReply reply_from_json(const nlohmann::json& j);

nlohmann::json to_json(const OscAnswer& answer);
OscAnswer answer_from_json(const nlohmann::json& j);

}  // namespace orvane::test::peer
