#pragma once

// A small blocking TCP client: name resolution, connect with a time-out,
// send and receive time-outs. Errors carry the system's text for the failed
// operation.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/socket_handle.h"
#include "platform/udp.h"
#include "util/result.h"

namespace orvane::platform {

// One resolved address (IPv4 or IPv6) with its port.
using SocketAddress = SocketAddr;

// The addresses of host:port for a stream socket, in the resolver's order
// (names and numeric IPv4 or IPv6 literals). The error is the resolver's text.
Result<std::vector<SocketAddress>> resolve_tcp(const std::string& host, std::uint16_t port);

// One connected TCP socket; closed when the object goes away.
class TcpStream {
 public:
  // Creates a socket of the address's family and connects within `timeout`.
  static Result<TcpStream> connect(const SocketAddress& address, std::chrono::milliseconds timeout);

  TcpStream(TcpStream&& other) noexcept;
  TcpStream& operator=(TcpStream&& other) noexcept;
  TcpStream(const TcpStream&) = delete;
  TcpStream& operator=(const TcpStream&) = delete;
  ~TcpStream();

  // False when the option could not be set.
  bool set_receive_timeout(std::chrono::milliseconds timeout);
  bool set_send_timeout(std::chrono::milliseconds timeout);

  // Writes every byte; interrupted writes are repeated. A write that accepts
  // no bytes is an error.
  Status<> write_all(std::string_view data);

  // Reads at most `size` bytes into `buffer`; 0 means the peer closed the
  // connection. Interrupted reads are repeated; an expired receive time-out
  // is an error with the system's time-out text.
  Result<std::size_t> read_some(char* buffer, std::size_t size);

 private:
  explicit TcpStream(SocketHandle fd) : fd_(fd) {}
  void close();

  SocketHandle fd_ = kNoSocket;
};

}  // namespace orvane::platform
