#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "support/loopback.h"

namespace orvane::test {

namespace {

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  // Port and address go in network byte order.
  a.sin_port = htons(port);
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

// A socket bound to 127.0.0.1:0 and its port; -1 when that failed.
int bound_socket(int type, std::uint16_t* port) {
  const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  sockaddr_in a = loopback(0);
  socklen_t len = sizeof a;
  // Port 0 lets the system choose; getsockname then tells which port it chose.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    ::close(fd);
    return -1;
  }
  *port = ntohs(a.sin_port);
  return fd;
}

std::uint16_t free_port(int type) {
  std::uint16_t port = 0;
  const int fd = bound_socket(type, &port);
  // Closed at once; the port stays free only until someone else binds it.
  if (fd >= 0) ::close(fd);
  return port;
}

}  // namespace

std::uint16_t free_tcp_port() { return free_port(SOCK_STREAM); }
std::uint16_t free_udp_port() { return free_port(SOCK_DGRAM); }

LoopbackUdp::LoopbackUdp() { socket_ = bound_socket(SOCK_DGRAM, &port_); }

LoopbackUdp::~LoopbackUdp() {
  // socket_ stays -1 after a failed bind, so nothing is closed.
  if (socket_ >= 0) ::close(static_cast<int>(socket_));
}

bool LoopbackUdp::send_to(std::uint16_t port, std::string_view bytes) const {
  const sockaddr_in to = loopback(port);
  // True only when the whole datagram went out in one sendto.
  return ::sendto(static_cast<int>(socket_), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                  sizeof to) == static_cast<ssize_t>(bytes.size());
}

std::optional<std::string> LoopbackUdp::receive(std::chrono::milliseconds timeout) const {
  pollfd p{static_cast<int>(socket_), POLLIN, 0};
  // poll gives 0 on a time-out and -1 on an error; both return nothing.
  if (::poll(&p, 1, static_cast<int>(timeout.count())) <= 0) return std::nullopt;
  // 65536 bytes hold any UDP datagram over IPv4.
  char buf[65536];
  const ssize_t n = ::recv(static_cast<int>(socket_), buf, sizeof buf, 0);
  if (n < 0) return std::nullopt;
  return std::string(buf, static_cast<std::size_t>(n));
}

LoopbackTcp::LoopbackTcp(std::uint16_t port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  const sockaddr_in to = loopback(port);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
    ::close(fd);
    return;
  }
  socket_ = fd;
}

LoopbackTcp::~LoopbackTcp() { close(); }

void LoopbackTcp::close() {
  if (socket_ >= 0) ::close(static_cast<int>(socket_));
  socket_ = -1;
}

bool LoopbackTcp::send_all(std::string_view bytes) {
  while (socket_ >= 0 && !bytes.empty()) {
    // MSG_NOSIGNAL makes a send to a closed peer fail with EPIPE rather than raise SIGPIPE in the
    // test program.
    const ssize_t n = ::send(static_cast<int>(socket_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    // A partial send drops what went and loops; 10 bytes sent of 25 leaves 15.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  // False also for a socket that never connected.
  return socket_ >= 0;
}

std::optional<std::string> LoopbackTcp::read_line() {
  for (;;) {
    // Lines already buffered are served before any recv, so one recv bringing "a\nb\n" serves two
    // calls.
    if (const auto end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      return line;
    }
    if (socket_ < 0) return std::nullopt;
    char buf[65536];
    const ssize_t n = ::recv(static_cast<int>(socket_), buf, sizeof buf, 0);
    if (n < 0 && errno == EINTR) continue;
    // 0 means the peer closed; bytes left in pending_ without a newline are never returned.
    if (n <= 0) return std::nullopt;
    pending_.append(buf, static_cast<std::size_t>(n));
  }
}

}  // namespace orvane::test
