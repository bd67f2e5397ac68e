/*
 * Connects a PeerSession to the Linux peers on the port held by an environment variable and
 * exchanges one-line JSON requests and answers. Every failure comes back as an object holding
 * "error".
 */
#include "support/peers.h"

#include <cstdlib>

namespace orvane::test {

namespace {

std::uint16_t peers_port() {
  const char* text = std::getenv(kPeersVariable);
  const long port = text ? std::strtol(text, nullptr, 10) : 0;
  // A missing, non-numeric or out-of-range value gives port 0: "70000" and "abc" both do.
  return port > 0 && port < 65536 ? static_cast<std::uint16_t>(port) : 0;
}

}  // namespace

PeerSession::PeerSession() : link_(peers_port()) {}

PeerSession::~PeerSession() {
  // "end" is sent only over an open link, so the peers stop what this session started.
  if (link_.is_open()) call({{"op", "end"}});
}

nlohmann::json PeerSession::call(const nlohmann::json& request) {
  // The lock spans the send and the read, so the requests and answers of concurrent callers do not
  // interleave.
  std::lock_guard lock(mutex_);
  if (!link_.is_open()) return {{"error", "the Linux peers cannot be reached"}};
  if (!link_.send_all(request.dump() + "\n")) return {{"error", "the request did not reach the peers"}};
  const auto line = link_.read_line();
  if (!line) return {{"error", "the peers did not answer"}};
  // Parsing does not throw; malformed text yields a discarded value, which the object check
  // rejects.
  nlohmann::json answer = nlohmann::json::parse(*line, nullptr, false);
  if (!answer.is_object()) return {{"error", "the peers' answer is no JSON object"}};
  return answer;
}

}  // namespace orvane::test
