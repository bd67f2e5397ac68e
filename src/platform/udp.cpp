/*
 * SocketAddr holds the address bytes in network order (the first 4 for IPv4), the port in host
 * order and an IPv6 scope id. parse_ip and from_raw build one, to_raw turns it back into a system
 * address, and the text functions print it. UdpSocket's moves and destructor keep one owner for
 * each socket handle.
 */
#include "platform/udp.h"

// The address types and their text forms, the same on every system; the
// sockets themselves are in udp_posix.cpp and udp_windows.cpp.
#ifdef _WIN32
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#endif

#include <cstring>
#include <utility>


namespace orvane {

namespace {

// Four decimal numbers 0-255 separated by dots, none with a leading zero.
std::optional<std::array<std::uint8_t, 4>> parse_dotted_v4(std::string_view s) {
  std::array<std::uint8_t, 4> out{};
  std::size_t i = 0;
  // Each part takes at most 3 digits and, except the last, must be followed by a dot. "1.2.3"
  // fails at the missing third dot, and "1234.0.0.1" fails at the 4th digit, where a dot is
  // wanted.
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
  // inet_pton needs a NUL-terminated copy, and an embedded NUL would cut it short, so "::1\0x"
  // would pass as "::1". Text longer than INET6_ADDRSTRLEN cannot be a valid address.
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
    // The address is copied out rather than cast, so a sockaddr of any alignment can be read.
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

std::size_t SocketAddr::to_raw(sockaddr_storage& out) const {
  // Cleared first, so the bytes past the returned length are zero.
  out = sockaddr_storage{};
  if (v6_) {
    sockaddr_in6 sin6{};
    sin6.sin6_family = AF_INET6;
    sin6.sin6_port = htons(port_);
    std::memcpy(&sin6.sin6_addr, bytes_.data(), 16);
    sin6.sin6_scope_id = scope_id_;
    std::memcpy(&out, &sin6, sizeof sin6);
    return sizeof sin6;
  }
  sockaddr_in sin{};
  sin.sin_family = AF_INET;
  sin.sin_port = htons(port_);
  std::memcpy(&sin.sin_addr, bytes_.data(), 4);
  std::memcpy(&out, &sin, sizeof sin);
  return sizeof sin;
}

std::string SocketAddr::ip_string() const {
  char buf[INET6_ADDRSTRLEN] = {};
  // For IPv4, inet_ntop reads only the first 4 bytes.
  inet_ntop(v6_ ? AF_INET6 : AF_INET, bytes_.data(), buf, sizeof buf);
  return buf;
}

std::string SocketAddr::to_string() const {
  std::string out;
  if (v6_) {
    out = "[" + ip_string();
    // A nonzero scope prints as a number: "[fe80::1%2]:7000".
    if (scope_id_ != 0) out += "%" + std::to_string(scope_id_);
    out += "]";
  } else {
    out = ip_string();
  }
  return out + ":" + std::to_string(port_);
}

UdpSocket::UdpSocket(UdpSocket&& other) noexcept
    : fd_(std::exchange(other.fd_, platform::kNoSocket)), v6_(other.v6_) {}

UdpSocket& UdpSocket::operator=(UdpSocket&& other) noexcept {
  if (this != &other) {
    // Closes this socket before adopting the other's; v6_ travels with the handle.
    platform::close_socket(fd_);
    fd_ = std::exchange(other.fd_, platform::kNoSocket);
    v6_ = other.v6_;
  }
  return *this;
}

UdpSocket::~UdpSocket() { platform::close_socket(fd_); }

}  // namespace orvane
