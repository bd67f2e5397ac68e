/*
 * POSIX side of the TCP client. connect opens the socket non-blocking so that poll can bound the
 * connection attempt, then switches it back to blocking. From then on, the setsockopt time-outs
 * bound write_all and read_some, and both report an expired one as a time-out.
 */
#include "platform/tcp.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"

namespace orvane::platform {

namespace {

// Splits milliseconds into seconds and microseconds: 1500 ms gives 1 s and 500000 µs.
timeval to_timeval(std::chrono::milliseconds t) {
  timeval tv{};
  tv.tv_sec = static_cast<time_t>(t.count() / 1000);
  tv.tv_usec = static_cast<suseconds_t>((t.count() % 1000) * 1000);
  return tv;
}

// An expired send or receive time-out reads as the system's time-out text.
int io_error(int error_number) {
  return (error_number == EAGAIN || error_number == EWOULDBLOCK) ? ETIMEDOUT : error_number;
}

int as_fd(SocketHandle handle) { return static_cast<int>(handle); }

}  // namespace

Result<TcpStream> TcpStream::connect(const SocketAddress& address, std::chrono::milliseconds timeout) {
  const int fd = ::socket(address.is_v6() ? AF_INET6 : AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, IPPROTO_TCP);
  if (fd < 0) return fail(system_error_text(errno));
  // The stream owns fd from here, so each early return below closes it.
  TcpStream stream{SocketHandle{fd}};

  sockaddr_storage raw{};
  const auto raw_len = static_cast<socklen_t>(address.to_raw(raw));
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&raw), raw_len) != 0) {
    if (errno != EINPROGRESS) return fail(system_error_text(errno));
    // One deadline covers the whole wait: left is recomputed after each interrupted poll, so EINTR
    // never extends it. With a 500 ms time-out interrupted at 200 ms, the next poll waits about
    // 300 ms. Truncation to whole milliseconds makes under 1 ms left count as expired.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return fail(system_error_text(ETIMEDOUT));
      pollfd p{fd, POLLOUT, 0};
      const int n = ::poll(&p, 1, static_cast<int>(left.count()));
      if (n < 0) {
        if (errno == EINTR) continue;
        return fail(system_error_text(errno));
      }
      if (n == 0) return fail(system_error_text(ETIMEDOUT));
      break;
    }
    int error_number = 0;
    socklen_t len = sizeof error_number;
    // Writability is also reported for a failed attempt, so SO_ERROR gives the actual connect
    // result.
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error_number, &len) != 0) return fail(system_error_text(errno));
    if (error_number != 0) return fail(system_error_text(error_number));
  }

  // The socket is made blocking again so that send and recv wait under SO_SNDTIMEO and SO_RCVTIMEO
  // instead of failing at once with EAGAIN.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) return fail(system_error_text(errno));
  return stream;
}

bool TcpStream::set_receive_timeout(std::chrono::milliseconds timeout) {
  const timeval tv = to_timeval(timeout);
  return ::setsockopt(as_fd(fd_), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) == 0;
}

bool TcpStream::set_send_timeout(std::chrono::milliseconds timeout) {
  const timeval tv = to_timeval(timeout);
  return ::setsockopt(as_fd(fd_), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv) == 0;
}

Status<> TcpStream::write_all(std::string_view data) {
  while (!data.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an EPIPE error instead of a SIGPIPE.
    const ssize_t n = ::send(as_fd(fd_), data.data(), data.size(), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(system_error_text(io_error(errno)));
    }
    if (n == 0) return fail("failed to write whole buffer");
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return ok();
}

Result<std::size_t> TcpStream::read_some(char* buffer, std::size_t size) {
  for (;;) {
    const ssize_t n = ::recv(as_fd(fd_), buffer, size, 0);
    // 0 is returned as it is: either a closed peer or a size of 0.
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno == EINTR) continue;
    return fail(system_error_text(io_error(errno)));
  }
}

}  // namespace orvane::platform
