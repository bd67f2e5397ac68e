#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "support/temp_dir.h"

namespace orvane::test {

// The HTTPS (or plain HTTP) server of https_server.py on 127.0.0.1, with a
// certificate made when it starts. Stopped by its pid when destroyed.
class TestServer {
 public:
  explicit TestServer(bool tls = true);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  bool running() const { return port_ != 0; }
  // "https://127.0.0.1:PORT" + path
  std::string url(std::string_view path) const;
  // Files served live here.
  std::filesystem::path root() const { return dir_ / "root"; }
  // The server's certificate, to pass to the client as its CA file.
  std::string ca_file() const { return (dir_ / "cert.pem").string(); }
  // The paths requested so far, in order.
  std::vector<std::string> requested_paths() const;
  // The User-Agent of every request so far.
  std::vector<std::string> user_agents() const;
  void clear_log();

 private:
  TempDir dir_;
  bool tls_ = true;
  pid_t pid_ = -1;
  int stdin_fd_ = -1;
  int port_ = 0;
};

}  // namespace orvane::test
