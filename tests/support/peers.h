#pragma once

// The Linux side of the tests under wine. A Windows test program under wine
// reaches programs of the Linux side on 127.0.0.1, so what the tests stand on
// and Windows lacks runs there: the fake Arena, liblo, sox and the test web
// servers, all in one program (support/peers/main.cpp) that scripts/
// test-windows starts, passing its port in ORVANE_TEST_PEERS. On Linux they
// run in the test program itself.
//
// A session is one connection: each request is a JSON object on one line,
// answered by one line; what a session starts (a fake Arena, a server) lives
// until the session ends.

#include <filesystem>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "support/loopback.h"

namespace orvane::test {

// Empty when the peers are at hand (always on Linux); otherwise why not.
std::string peers_missing();

// For the first lines of a test that needs the peers.
#define ORVANE_SKIP_WITHOUT_PEERS()                                              \
  if (const std::string orvane_why = ::orvane::test::peers_missing(); !orvane_why.empty()) \
  GTEST_SKIP() << orvane_why

// The variable that holds the peers' port.
inline constexpr const char* kPeersVariable = "ORVANE_TEST_PEERS";

class PeerSession {
 public:
  // Connects to the peers; is_open() is false when they cannot be reached.
  PeerSession();
  // Ends the session and waits until what it started has stopped.
  ~PeerSession();
  PeerSession(const PeerSession&) = delete;
  PeerSession& operator=(const PeerSession&) = delete;

  bool is_open() const { return link_.is_open(); }
  // Sends the request and returns the answer: an object, holding "error"
  // when the request failed. Calls from several threads take turns.
  nlohmann::json call(const nlohmann::json& request);

 private:
  std::mutex mutex_;
  LoopbackTcp link_;
};

// Where the peers find a local file or folder: its path on the Linux side
// (under wine, the Unix path of a Windows path); empty when there is none.
std::string peer_path(const std::filesystem::path& path);

}  // namespace orvane::test
