// liblo runs in the Linux peers: each call is one request on a session that
// the test program shares.

#include <gtest/gtest.h>

#include "support/liblo_oracle.h"
#include "support/peer_protocol.h"
#include "support/peers.h"

namespace orvane::test {

using nlohmann::json;

namespace {

// The static session opens on the first call and serves every later call of the program. An error
// answer records a non-fatal test failure, and the answer is still returned.
json call(const json& request) {
  static PeerSession session;
  json answer = session.call(request);
  if (answer.contains("error")) {
    ADD_FAILURE() << "liblo (Linux peers), " << request.value("op", "") << ": " << answer["error"].get<std::string>();
  }
  return answer;
}

}  // namespace

std::string liblo_message_bytes(const LibloMessage& message) {
  // The bytes come hex-encoded; an answer without them passes an empty string to unhex.
  return peer::unhex(call({{"op", "lo.message"}, {"message", peer::to_json(message)}}).value("bytes", ""));
}

std::string liblo_bundle_bytes(const LibloBundle& bundle) {
  return peer::unhex(call({{"op", "lo.bundle"}, {"bundle", peer::to_json(bundle)}}).value("bytes", ""));
}

std::optional<LibloMessage> liblo_read_message(std::string_view bytes, int* error) {
  const json answer = call({{"op", "lo.read"}, {"bytes", peer::hex(bytes)}});
  // Taken as 0 when the answer has no lo_error.
  if (error) *error = answer.value("lo_error", 0);
  // No message means liblo refused the bytes.
  if (!answer.contains("message")) return std::nullopt;
  return peer::message_from_json(answer["message"]);
}

}  // namespace orvane::test
