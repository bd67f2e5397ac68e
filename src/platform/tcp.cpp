/*
 * System-independent parts of the TCP client: name resolution passes straight to the host lookup,
 * and the moves and destructor keep one owner for each socket.
 */
#include "platform/tcp.h"

#include <utility>

#include "platform/name_lookup.h"

namespace orvane::platform {

Result<std::vector<SocketAddress>> resolve_tcp(const std::string& host, std::uint16_t port) {
  return look_up_host(host, port);
}

TcpStream::TcpStream(TcpStream&& other) noexcept : fd_(std::exchange(other.fd_, kNoSocket)) {}

TcpStream& TcpStream::operator=(TcpStream&& other) noexcept {
  if (this != &other) {
    // Releases this socket before adopting the other's.
    close();
    fd_ = std::exchange(other.fd_, kNoSocket);
  }
  return *this;
}

TcpStream::~TcpStream() { close(); }

void TcpStream::close() { close_socket(std::exchange(fd_, kNoSocket)); }

}  // namespace orvane::platform
