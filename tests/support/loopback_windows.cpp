/*
 * Implements the same loopback sockets with Winsock. winsock_ready starts Winsock the first time a
 * socket is made. The SOCKET handle is kept in the header's intptr_t field, with -1 standing for
 * none, and as_socket turns it back into a SOCKET. The other steps follow the POSIX version.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "support/loopback.h"

namespace orvane::test {

namespace {

// Winsock is started once for the test program and left running.
bool winsock_ready() {
  // A static local is initialised once, even with several threads; WSACleanup is never called.
  static const bool ready = [] {
    WSADATA data;
    return WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }();
  return ready;
}

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

SOCKET as_socket(std::intptr_t s) { return static_cast<SOCKET>(s); }

// A socket bound to 127.0.0.1:0 and its port; INVALID_SOCKET when that failed.
SOCKET bound_socket(int type, std::uint16_t* port) {
  // Without a started Winsock every socket call would fail, so the call stops here.
  if (!winsock_ready()) return INVALID_SOCKET;
  const SOCKET s = ::socket(AF_INET, type, 0);
  if (s == INVALID_SOCKET) return s;
  sockaddr_in a = loopback(0);
  int len = sizeof a;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::closesocket(s);
    return INVALID_SOCKET;
  }
  *port = ntohs(a.sin_port);
  return s;
}

std::uint16_t free_port(int type) {
  std::uint16_t port = 0;
  const SOCKET s = bound_socket(type, &port);
  if (s != INVALID_SOCKET) ::closesocket(s);
  return port;
}

}  // namespace

std::uint16_t free_tcp_port() { return free_port(SOCK_STREAM); }
std::uint16_t free_udp_port() { return free_port(SOCK_DGRAM); }

LoopbackUdp::LoopbackUdp() {
  const SOCKET s = bound_socket(SOCK_DGRAM, &port_);
  // INVALID_SOCKET is mapped to -1 so that the destructor and close test one value.
  socket_ = s == INVALID_SOCKET ? -1 : static_cast<std::intptr_t>(s);
}

LoopbackUdp::~LoopbackUdp() {
  if (socket_ != -1) ::closesocket(as_socket(socket_));
}

bool LoopbackUdp::send_to(std::uint16_t port, std::string_view bytes) const {
  const sockaddr_in to = loopback(port);
  // Winsock takes lengths as int, so the size is narrowed both for the call and for the
  // comparison.
  return ::sendto(as_socket(socket_), bytes.data(), static_cast<int>(bytes.size()), 0,
                  reinterpret_cast<const sockaddr*>(&to), sizeof to) == static_cast<int>(bytes.size());
}

std::optional<std::string> LoopbackUdp::receive(std::chrono::milliseconds timeout) const {
  WSAPOLLFD p{as_socket(socket_), POLLRDNORM, 0};
  // WSAPoll gives 0 on a time-out and SOCKET_ERROR on an error; both return nothing.
  if (WSAPoll(&p, 1, static_cast<INT>(timeout.count())) <= 0) return std::nullopt;
  // A thread_local buffer keeps 64 KiB off the stack and still lets several threads receive at
  // once.
  static thread_local char buf[65536];
  const int n = ::recv(as_socket(socket_), buf, sizeof buf, 0);
  // SOCKET_ERROR is negative, so a failed recv returns nothing.
  if (n < 0) return std::nullopt;
  return std::string(buf, static_cast<std::size_t>(n));
}

LoopbackTcp::LoopbackTcp(std::uint16_t port) {
  if (!winsock_ready()) return;
  const SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return;
  const sockaddr_in to = loopback(port);
  if (::connect(s, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    ::closesocket(s);
    return;
  }
  socket_ = static_cast<std::intptr_t>(s);
}

LoopbackTcp::~LoopbackTcp() { close(); }

void LoopbackTcp::close() {
  if (socket_ != -1) ::closesocket(as_socket(socket_));
  socket_ = -1;
}

bool LoopbackTcp::send_all(std::string_view bytes) {
  while (socket_ != -1 && !bytes.empty()) {
    // No flag is needed, as Winsock raises no SIGPIPE; there is no EINTR retry either.
    const int n = ::send(as_socket(socket_), bytes.data(), static_cast<int>(bytes.size()), 0);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return socket_ != -1;
}

std::optional<std::string> LoopbackTcp::read_line() {
  for (;;) {
    if (const auto end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    if (socket_ == -1) return std::nullopt;
    char buf[65536];
    const int n = ::recv(as_socket(socket_), buf, sizeof buf, 0);
    // 0 means the peer closed and SOCKET_ERROR means a failure; a partial line stays in pending_
    // unreturned.
    if (n <= 0) return std::nullopt;
    pending_.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace orvane::test
