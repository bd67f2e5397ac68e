#pragma once

// UDP sockets over IPv4 and IPv6: an address type, bind, one datagram sent,
// one datagram received with a time-out. Addresses are never reused
// (no SO_REUSEADDR), so a port in use makes bind fail.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/socket_handle.h"
#include "util/result.h"

struct sockaddr;
struct sockaddr_storage;

namespace orvane {

// An IPv4 or IPv6 address with a port.
class SocketAddr {
 public:
  // 0.0.0.0:0.
  SocketAddr() = default;

  static SocketAddr v4(std::array<std::uint8_t, 4> octets, std::uint16_t port);
  static SocketAddr v6(std::array<std::uint8_t, 16> bytes, std::uint16_t port, std::uint32_t scope_id = 0);
  // Any local address of the family ("0.0.0.0" or "::") with the port.
  static SocketAddr any_v4(std::uint16_t port = 0) { return v4({0, 0, 0, 0}, port); }
  static SocketAddr any_v6(std::uint16_t port = 0) { return v6({}, port); }

  // The address when `host`, whole, is an IP literal: IPv4 dotted-decimal
  // (four numbers 0-255 without leading zeros) or IPv6 in its standard text
  // form without brackets. Names are never resolved here.
  static std::optional<SocketAddr> parse_ip(std::string_view host, std::uint16_t port);

  // From a system socket address (AF_INET or AF_INET6 only).
  static std::optional<SocketAddr> from_raw(const sockaddr* sa, std::size_t len);
  // As a system socket address; returns its length in bytes.
  std::size_t to_raw(sockaddr_storage& out) const;

  // The same address with another port.
  SocketAddr with_port(std::uint16_t port) const {
    SocketAddr a = *this;
    a.port_ = port;
    return a;
  }

  bool is_v6() const { return v6_; }
  std::uint16_t port() const { return port_; }
  // Address bytes: the first 4 for IPv4, all 16 for IPv6.
  const std::array<std::uint8_t, 16>& bytes() const { return bytes_; }
  std::uint32_t scope_id() const { return scope_id_; }

  // "192.168.1.20:7000" or "[::1]:7000".
  std::string to_string() const;
  // The address alone: "192.168.1.20" or "::1".
  std::string ip_string() const;

  bool operator==(const SocketAddr&) const = default;

 private:
  std::array<std::uint8_t, 16> bytes_{};
  std::uint16_t port_ = 0;
  std::uint32_t scope_id_ = 0;
  bool v6_ = false;
};

// One datagram received.
struct Datagram {
  std::size_t size = 0;  // bytes stored (a longer datagram is cut to the buffer)
  SocketAddr from;
};

// A UDP socket of one address family. Errors are the system's texts.
class UdpSocket {
 public:
  // Binds a new socket of the address's family to it (port 0: the system
  // chooses). IPv6 sockets take IPv6 traffic only.
  static Result<UdpSocket> bind(const SocketAddr& local);

  UdpSocket(UdpSocket&& other) noexcept;
  UdpSocket& operator=(UdpSocket&& other) noexcept;
  UdpSocket(const UdpSocket&) = delete;
  UdpSocket& operator=(const UdpSocket&) = delete;
  ~UdpSocket();

  bool is_v6() const { return v6_; }
  Result<SocketAddr> local_addr() const;

  // Sends the bytes as one datagram. A target of the other family fails.
  Status<> send_to(std::span<const std::uint8_t> bytes, const SocketAddr& to) const;

  // Waits at most `timeout` for one datagram: the datagram, none on time-out,
  // or the error.
  Result<std::optional<Datagram>> recv_from(std::span<std::uint8_t> buffer,
                                            std::chrono::milliseconds timeout) const;

 private:
  UdpSocket(platform::SocketHandle fd, bool v6) : fd_(fd), v6_(v6) {}
  platform::SocketHandle fd_ = platform::kNoSocket;
  bool v6_ = false;
};

}  // namespace orvane
