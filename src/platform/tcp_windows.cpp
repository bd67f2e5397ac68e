/*
 * Winsock side of the TCP client, following the same steps as the POSIX one. A non-blocking
 * connect is bounded by select, then the socket goes back to blocking mode, and SO_SNDTIMEO and
 * SO_RCVTIMEO bound write_all and read_some. Winsock takes lengths as int and time-outs as a DWORD
 * of milliseconds, so sizes are cut to INT_MAX for each call and time-outs are clamped.
 */
#include "platform/tcp.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>

namespace orvane::platform {

namespace {

SOCKET as_socket(SocketHandle handle) { return static_cast<SOCKET>(handle); }

std::string last_error_text() { return socket_error_text(::WSAGetLastError()); }

// An expired send or receive time-out reads as the system's time-out text.
int io_error(int code) { return code == WSAEWOULDBLOCK ? WSAETIMEDOUT : code; }

// Clamps to 0..INT_MAX ms, so a negative time-out becomes 0 (none) and larger ones stop at about
// 24.8 days.
bool set_timeout(SOCKET s, int option, std::chrono::milliseconds timeout) {
  // Windows takes the time in milliseconds; 0 means none, as elsewhere.
  const DWORD ms = static_cast<DWORD>(std::clamp<std::int64_t>(timeout.count(), 0, INT_MAX));
  return ::setsockopt(s, SOL_SOCKET, option, reinterpret_cast<const char*>(&ms), sizeof ms) == 0;
}

bool set_blocking(SOCKET s, bool blocking) {
  // FIONBIO takes the inverse flag: a nonzero value switches to non-blocking.
  u_long non_blocking = blocking ? 0 : 1;
  return ::ioctlsocket(s, FIONBIO, &non_blocking) == 0;
}

// The most bytes one call takes.
int call_size(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, INT_MAX)); }

}  // namespace

Result<TcpStream> TcpStream::connect(const SocketAddress& address, std::chrono::milliseconds timeout) {
  const SocketHandle handle = open_socket(address.is_v6() ? AF_INET6 : AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (handle == kNoSocket) return fail(last_error_text());
  // The stream owns the socket from here, so each early return closes it.
  TcpStream stream(handle);
  const SOCKET s = as_socket(handle);
  // The socket is made non-blocking before connect, so connect returns WSAEWOULDBLOCK at once
  // instead of blocking.
  if (!set_blocking(s, false)) return fail(last_error_text());

  sockaddr_storage raw{};
  const int raw_len = static_cast<int>(address.to_raw(raw));
  if (::connect(s, reinterpret_cast<const sockaddr*>(&raw), raw_len) != 0) {
    if (::WSAGetLastError() != WSAEWOULDBLOCK) return fail(last_error_text());
    // select, not WSAPoll: older Windows never reports a refused connection
    // to WSAPoll, which would wait out the whole time-out.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      // The remaining time is recomputed on each pass, so an interrupted select does not extend
      // the deadline; under 1 ms left counts as expired.
      if (left.count() <= 0) return fail(socket_error_text(WSAETIMEDOUT));
      fd_set writable;
      fd_set failed;
      FD_ZERO(&writable);
      FD_ZERO(&failed);
      FD_SET(s, &writable);
      // A refused or failed attempt shows in the except set rather than the write set, so both
      // sets are watched.
      FD_SET(s, &failed);
      timeval tv{};
      tv.tv_sec = static_cast<long>(left.count() / 1000);
      tv.tv_usec = static_cast<long>((left.count() % 1000) * 1000);
      // Winsock ignores the first argument of select.
      const int n = ::select(0, nullptr, &writable, &failed, &tv);
      if (n == SOCKET_ERROR) {
        if (::WSAGetLastError() == WSAEINTR) continue;
        return fail(last_error_text());
      }
      if (n == 0) return fail(socket_error_text(WSAETIMEDOUT));
      break;
    }
    int error_number = 0;
    int len = sizeof error_number;
    // Either set may have woken select; SO_ERROR tells success (0) apart from the reason the
    // attempt failed.
    if (::getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error_number), &len) != 0) {
      return fail(last_error_text());
    }
    if (error_number != 0) return fail(socket_error_text(error_number));
  }

  // Back to blocking, so that send and recv wait under the socket time-outs.
  if (!set_blocking(s, true)) return fail(last_error_text());
  return stream;
}

bool TcpStream::set_receive_timeout(std::chrono::milliseconds timeout) {
  return set_timeout(as_socket(fd_), SO_RCVTIMEO, timeout);
}

bool TcpStream::set_send_timeout(std::chrono::milliseconds timeout) {
  return set_timeout(as_socket(fd_), SO_SNDTIMEO, timeout);
}

Status<> TcpStream::write_all(std::string_view data) {
  while (!data.empty()) {
    // A buffer over INT_MAX bytes goes out over several sends, as the loop resumes after each
    // accepted part.
    const int n = ::send(as_socket(fd_), data.data(), call_size(data.size()), 0);
    if (n == SOCKET_ERROR) {
      const int error = ::WSAGetLastError();
      if (error == WSAEINTR) continue;
      return fail(socket_error_text(io_error(error)));
    }
    if (n == 0) return fail("failed to write whole buffer");
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return ok();
}

Result<std::size_t> TcpStream::read_some(char* buffer, std::size_t size) {
  for (;;) {
    // At most INT_MAX bytes are read per call; the caller sees a short read, which read_some
    // allows.
    const int n = ::recv(as_socket(fd_), buffer, call_size(size), 0);
    if (n != SOCKET_ERROR) return static_cast<std::size_t>(n);
    const int error = ::WSAGetLastError();
    if (error == WSAEINTR) continue;
    return fail(socket_error_text(io_error(error)));
  }
}

}  // namespace orvane::platform
