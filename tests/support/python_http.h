#pragma once

// Python's own http.server serving a folder on 127.0.0.1: an independent HTTP
// server for tests. Started by pid on a free port, stopped by that pid; on
// Windows it runs in the Linux peers (support/peers.h).

#include <cstdint>
#include <filesystem>
#include <memory>

namespace orvane::test {

class PythonHttpServer {
 public:
  // Serves the files under `root` (a request for /a/b reads root/a/b).
  // Fails the current test when the server does not come up.
  explicit PythonHttpServer(const std::filesystem::path& root);
  ~PythonHttpServer();
  PythonHttpServer(const PythonHttpServer&) = delete;
  PythonHttpServer& operator=(const PythonHttpServer&) = delete;

  // 0 when the server did not start.
  std::uint16_t port() const { return port_; }

 private:
  struct Process;
  std::unique_ptr<Process> process_;
  std::uint16_t port_ = 0;
};

}  // namespace orvane::test
