#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace orvane::test {

// The SHA-256 of `data` as the manifests give it: 64 lowercase hex digits.
std::string sha256_hex(std::string_view data);

// The HTTPS (or plain HTTP) server of https_server.py on 127.0.0.1, with a
// certificate made when it starts. Stopped by its pid when destroyed. On
// Windows it runs in the Linux peers (support/peers.h) and serves this
// program's folder through its Unix path.
class TestServer {
 public:
  explicit TestServer(bool tls = true);
  // Serves `folder`/root and keeps its certificate and log in `folder`.
  TestServer(bool tls, const std::filesystem::path& folder);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  bool running() const { return port_ != 0; }
  int port() const { return port_; }
  // "https://127.0.0.1:PORT" + path ("https://localhost:PORT" on Windows,
  // whose TLS checks a name, not an address)
  std::string url(std::string_view path) const;
  // Files served live here.
  std::filesystem::path root() const { return dir_ / "root"; }
  // The server's certificate, to pass to the client as its CA file.
  std::string ca_file() const;
  // The paths requested so far, in order.
  std::vector<std::string> requested_paths() const;
  // The User-Agent of every request so far.
  std::vector<std::string> user_agents() const;
  void clear_log();
  // Lets every stalled answer (/stall/N/...) go on: the server closes it
  // short of what it announced.
  void end_stalls() const;

 private:
  void start();

  std::optional<TempDir> own_dir_;
  std::filesystem::path dir_;
  bool tls_ = true;
  struct Process;
  std::unique_ptr<Process> process_;
  int port_ = 0;
};

}  // namespace orvane::test
