// The fake Arena runs in the Linux peers; this object drives it over its own
// peer session, which ends (and with it the fake) when the object goes away.

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "support/fake_arena.h"
#include "support/peer_protocol.h"
#include "support/peers.h"

namespace orvane::test {

using nlohmann::json;

struct FakeArena::State {
  PeerSession session;
  std::uint16_t rest_port = 0;
  std::uint16_t osc_port = 0;

  // The answer to one request; a failed request fails the test.
  json call(json request) {
    const std::string op = request.value("op", "");
    json answer = session.call(request);
    if (answer.contains("error")) {
      ADD_FAILURE() << "fake Arena (Linux peers), " << op << ": " << answer["error"].get<std::string>();
    }
    return answer;
  }
};

FakeArena::FakeArena() : state_(std::make_unique<State>()) {
  State& s = *state_;
  if (!s.session.is_open()) {
    ADD_FAILURE() << peers_missing();
    return;
  }
  const json ports = s.call({{"op", "arena.start"}});
  s.rest_port = ports.value("rest_port", std::uint16_t{0});
  s.osc_port = ports.value("osc_port", std::uint16_t{0});
}

FakeArena::~FakeArena() = default;

std::uint16_t FakeArena::rest_port() const { return state_->rest_port; }
std::uint16_t FakeArena::osc_port() const { return state_->osc_port; }

void FakeArena::set_reply(RestReply reply) { state_->call({{"op", "arena.set_reply"}, {"reply", peer::to_json(reply)}}); }

void FakeArena::set_composition(std::string_view json) { set_reply(RestReply::json(json)); }

std::vector<std::string> FakeArena::requests() const {
  std::vector<std::string> out;
  for (const json& r : state_->call({{"op", "arena.requests"}}).value("requests", json::array())) {
    out.push_back(peer::unhex(r.get<std::string>()));
  }
  return out;
}

std::size_t FakeArena::connection_count() const {
  return state_->call({{"op", "arena.connections"}}).value("count", std::size_t{0});
}

// Arrival times come as ages on the Linux side's clock and are placed on
// this program's clock when the answer arrives.
std::vector<OscDatagram> FakeArena::datagrams() const {
  const json answer = state_->call({{"op", "arena.datagrams"}});
  const auto now = std::chrono::steady_clock::now();
  std::vector<OscDatagram> out;
  for (const json& d : answer.value("datagrams", json::array())) {
    out.push_back({peer::unhex(d.value("bytes", "")), now - std::chrono::microseconds(d.value("age_us", 0LL))});
  }
  return out;
}

// Short waits on the peers' side, so that other calls are not held up.
bool FakeArena::wait_for_datagrams(std::size_t count, std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    const auto step = std::clamp<std::int64_t>(left.count(), 0, 100);
    const json answer = state_->call({{"op", "arena.wait"}, {"count", count}, {"timeout_ms", step}});
    if (answer.value("reached", false)) return true;
    if (answer.contains("error") || std::chrono::steady_clock::now() >= deadline) return false;
  }
}

void FakeArena::clear_datagrams() { state_->call({{"op", "arena.clear_datagrams"}}); }

void FakeArena::set_reply_port(std::uint16_t port) { state_->call({{"op", "arena.reply_port"}, {"port", port}}); }

void FakeArena::set_osc_answer(std::string address, OscAnswer answer) {
  state_->call({{"op", "arena.answer"}, {"address", peer::hex(address)}, {"answer", peer::to_json(answer)}});
}

void FakeArena::clear_osc_answers() { state_->call({{"op", "arena.clear_answers"}}); }

void FakeArena::send_to_reply_port(std::string_view bytes) {
  state_->call({{"op", "arena.send"}, {"bytes", peer::hex(bytes)}});
}

}  // namespace orvane::test
