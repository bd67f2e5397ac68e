#include <gtest/gtest.h>

#include "support/peers.h"
#include "support/test_server.h"

namespace orvane::test {

// The server runs in the Linux peers, in this program's folder seen through
// its Unix path, for as long as this session lasts.
struct TestServer::Process {
  PeerSession session;
};

TestServer::TestServer(bool tls) : tls_(tls) {
  own_dir_.emplace();
  dir_ = own_dir_->path();
  start();
}

TestServer::TestServer(bool tls, const std::filesystem::path& folder) : dir_(folder), tls_(tls) { start(); }

// Without the peers the server stays down quietly: the tests that need it
// skip with the reason (ORVANE_SKIP_WITHOUT_PEERS).
void TestServer::start() {
  process_ = std::make_unique<Process>();
  std::filesystem::create_directories(root());
  if (!peers_missing().empty()) return;
  const std::string where = peer_path(dir_);
  if (where.empty()) {
    ADD_FAILURE() << "no Linux path for " << dir_;
    return;
  }
  const nlohmann::json answer = process_->session.call({{"op", "https.start"}, {"folder", where}, {"tls", tls_}});
  port_ = answer.value("port", 0);
  if (port_ == 0) ADD_FAILURE() << "the test server did not start: " << answer.value("error", "");
}

TestServer::~TestServer() = default;

std::string TestServer::url(std::string_view path) const {
  return std::string(tls_ ? "https://localhost:" : "http://127.0.0.1:") + std::to_string(port_) + std::string(path);
}

}  // namespace orvane::test
