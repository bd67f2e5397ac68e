#include <gtest/gtest.h>

#include "support/peers.h"
#include "support/python_http.h"

namespace orvane::test {

// The server runs in the Linux peers, serving the folder through its Unix
// path, for as long as this session lasts.
struct PythonHttpServer::Process {
  PeerSession session;
};

PythonHttpServer::PythonHttpServer(const std::filesystem::path& root) : process_(std::make_unique<Process>()) {
  const std::string where = peer_path(root);
  if (where.empty()) {
    ADD_FAILURE() << "no Linux path for " << root;
    return;
  }
  const nlohmann::json answer = process_->session.call({{"op", "http.start"}, {"root", where}});
  port_ = answer.value("port", std::uint16_t{0});
  if (port_ == 0) ADD_FAILURE() << "python http.server did not start: " << answer.value("error", "");
}

PythonHttpServer::~PythonHttpServer() = default;

}  // namespace orvane::test
