#include "platform/udp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

#include "platform/files.h"

namespace orvane {

namespace {

struct RawAddr {
  sockaddr_storage storage{};
  socklen_t len = 0;
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&storage); }
};

RawAddr to_raw(const SocketAddr& a) {
  RawAddr raw;
  if (a.is_v6()) {
    sockaddr_in6 sin6{};
    sin6.sin6_family = AF_INET6;
    sin6.sin6_port = htons(a.port());
    std::memcpy(&sin6.sin6_addr, a.bytes().data(), 16);
    sin6.sin6_scope_id = a.scope_id();
    std::memcpy(&raw.storage, &sin6, sizeof sin6);
    raw.len = sizeof sin6;
  } else {
    sockaddr_in sin{};
    sin.sin_family = AF_INET;
    sin.sin_port = htons(a.port());
    std::memcpy(&sin.sin_addr, a.bytes().data(), 4);
    std::memcpy(&raw.storage, &sin, sizeof sin);
    raw.len = sizeof sin;
  }
  return raw;
}

// Four decimal numbers 0-255 separated by dots, none with a leading zero.
std::optional<std::array<std::uint8_t, 4>> parse_dotted_v4(std::string_view s) {
  std::array<std::uint8_t, 4> out{};
  std::size_t i = 0;
  for (int part = 0; part < 4; ++part) {
    if (part > 0) {
      if (i >= s.size() || s[i] != '.') return std::nullopt;
      ++i;
    }
    const std::size_t start = i;
    unsigned value = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 3) {
      value = value * 10 + static_cast<unsigned>(s[i] - '0');
      ++i;
    }
    const std::size_t len = i - start;
    if (len == 0 || value > 255 || (len > 1 && s[start] == '0')) return std::nullopt;
    out[static_cast<std::size_t>(part)] = static_cast<std::uint8_t>(value);
  }
  if (i != s.size()) return std::nullopt;
  return out;
}

}  // namespace

SocketAddr SocketAddr::v4(std::array<std::uint8_t, 4> octets, std::uint16_t port) {
  SocketAddr a;
  std::memcpy(a.bytes_.data(), octets.data(), 4);
  a.port_ = port;
  return a;
}

SocketAddr SocketAddr::v6(std::array<std::uint8_t, 16> bytes, std::uint16_t port, std::uint32_t scope_id) {
  SocketAddr a;
  a.bytes_ = bytes;
  a.port_ = port;
  a.scope_id_ = scope_id;
  a.v6_ = true;
  return a;
}

std::optional<SocketAddr> SocketAddr::parse_ip(std::string_view host, std::uint16_t port) {
  if (const auto octets = parse_dotted_v4(host)) return v4(*octets, port);
  if (host.size() > INET6_ADDRSTRLEN || host.find('\0') != std::string_view::npos) return std::nullopt;
  const std::string text(host);
  in6_addr addr{};
  if (inet_pton(AF_INET6, text.c_str(), &addr) != 1) return std::nullopt;
  std::array<std::uint8_t, 16> bytes{};
  std::memcpy(bytes.data(), &addr, 16);
  return v6(bytes, port);
}

std::optional<SocketAddr> SocketAddr::from_raw(const sockaddr* sa, std::size_t len) {
  if (sa == nullptr) return std::nullopt;
  if (sa->sa_family == AF_INET && len >= sizeof(sockaddr_in)) {
    sockaddr_in sin;
    std::memcpy(&sin, sa, sizeof sin);
    std::array<std::uint8_t, 4> octets{};
    std::memcpy(octets.data(), &sin.sin_addr, 4);
    return v4(octets, ntohs(sin.sin_port));
  }
  if (sa->sa_family == AF_INET6 && len >= sizeof(sockaddr_in6)) {
    sockaddr_in6 sin6;
    std::memcpy(&sin6, sa, sizeof sin6);
    std::array<std::uint8_t, 16> bytes{};
    std::memcpy(bytes.data(), &sin6.sin6_addr, 16);
    return v6(bytes, ntohs(sin6.sin6_port), sin6.sin6_scope_id);
  }
  return std::nullopt;
}

std::string SocketAddr::ip_string() const {
  char buf[INET6_ADDRSTRLEN] = {};
  inet_ntop(v6_ ? AF_INET6 : AF_INET, bytes_.data(), buf, sizeof buf);
  return buf;
}

std::string SocketAddr::to_string() const {
  std::string out;
  if (v6_) {
    out = "[" + ip_string();
    if (scope_id_ != 0) out += "%" + std::to_string(scope_id_);
    out += "]";
  } else {
    out = ip_string();
  }
  return out + ":" + std::to_string(port_);
}

Result<UdpSocket> UdpSocket::bind(const SocketAddr& local) {
  const int family = local.is_v6() ? AF_INET6 : AF_INET;
  const int fd = ::socket(family, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
  if (fd < 0) return fail(system_error_text(errno));
  UdpSocket sock(fd, local.is_v6());
  if (local.is_v6()) {
    const int on = 1;
    if (::setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &on, sizeof on) != 0) return fail(system_error_text(errno));
  }
  const RawAddr raw = to_raw(local);
  if (::bind(fd, raw.get(), raw.len) != 0) return fail(system_error_text(errno));
  return sock;
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), v6_(other.v6_) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    v6_ = other.v6_;
  }
  return *this;
}

UdpSocket::~UdpSocket() {
  if (fd_ >= 0) ::close(fd_);
}

Result<SocketAddr> UdpSocket::local_addr() const {
  sockaddr_storage storage{};
  socklen_t len = sizeof storage;
  if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&storage), &len) != 0) return fail(system_error_text(errno));
  auto addr = SocketAddr::from_raw(reinterpret_cast<const sockaddr*>(&storage), len);
  if (!addr) return fail(system_error_text(EAFNOSUPPORT));
  return *addr;
}

Status<> UdpSocket::send_to(std::span<const std::uint8_t> bytes, const SocketAddr& to) const {
  if (to.is_v6() != v6_) return fail(system_error_text(EAFNOSUPPORT));
  const RawAddr raw = to_raw(to);
  for (;;) {
    const ssize_t n = ::sendto(fd_, bytes.data(), bytes.size(), 0, raw.get(), raw.len);
    if (n >= 0) return ok();
    if (errno != EINTR) return fail(system_error_text(errno));
  }
}

Result<std::optional<Datagram>> UdpSocket::recv_from(std::span<std::uint8_t> buffer,
                                                     std::chrono::milliseconds timeout) const {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    pollfd pfd{fd_, POLLIN, 0};
    const int ready = ::poll(&pfd, 1, static_cast<int>(std::max<std::int64_t>(0, left.count())));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return fail(system_error_text(errno));
    }
    if (ready == 0) {
      // poll may wake a little early; the time-out is never cut short.
      if (std::chrono::steady_clock::now() < deadline) continue;
      return std::optional<Datagram>{};
    }
    sockaddr_storage storage{};
    socklen_t len = sizeof storage;
    const ssize_t n = ::recvfrom(fd_, buffer.data(), buffer.size(), MSG_DONTWAIT,
                                 reinterpret_cast<sockaddr*>(&storage), &len);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
      return fail(system_error_text(errno));
    }
    Datagram d;
    d.size = static_cast<std::size_t>(n);
    if (auto from = SocketAddr::from_raw(reinterpret_cast<const sockaddr*>(&storage), len)) d.from = *from;
    return std::optional<Datagram>{d};
  }
}

}  // namespace orvane
