#pragma once

// Plain sockets on 127.0.0.1 for tests, the same on every system: a UDP
// socket standing in for a peer's port, and a TCP client.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane::test {

class LoopbackUdp {
 public:
  // Bound to 127.0.0.1 on a port the system chooses; port() is 0 when that
  // failed.
  LoopbackUdp();
  ~LoopbackUdp();
  LoopbackUdp(const LoopbackUdp&) = delete;
  LoopbackUdp& operator=(const LoopbackUdp&) = delete;

  std::uint16_t port() const { return port_; }
  // One datagram to 127.0.0.1:port.
  bool send_to(std::uint16_t port, std::string_view bytes) const;
  // The next datagram, or nothing within the time-out.
  std::optional<std::string> receive(std::chrono::milliseconds timeout) const;

 private:
  std::intptr_t socket_ = -1;
  std::uint16_t port_ = 0;
};

class LoopbackTcp {
 public:
  // Connects to 127.0.0.1:port; is_open() tells whether it did.
  explicit LoopbackTcp(std::uint16_t port);
  ~LoopbackTcp();
  LoopbackTcp(const LoopbackTcp&) = delete;
  LoopbackTcp& operator=(const LoopbackTcp&) = delete;

  bool is_open() const { return socket_ != -1; }
  bool send_all(std::string_view bytes);
  // The bytes up to the next '\n' (without it); nothing when the connection
  // ended or failed first.
  std::optional<std::string> read_line();
  void close();

 private:
  std::intptr_t socket_ = -1;
  std::string pending_;
};

// A port on 127.0.0.1 that was free a moment ago (bound, then released).
std::uint16_t free_tcp_port();
std::uint16_t free_udp_port();

}  // namespace orvane::test
