#include "platform/socket_handle.h"

#include <winsock2.h>

#include "platform/files.h"

namespace orvane::platform {

int start_socket_library() {
  // Started once and never cleaned up: sockets are used until the process
  // ends, and the system releases the library with it.
  static const int outcome = [] {
    WSADATA data{};
    return ::WSAStartup(MAKEWORD(2, 2), &data);
  }();
  return outcome;
}

SocketHandle open_socket(int family, int type, int protocol) {
  if (const int started = start_socket_library(); started != 0) {
    ::WSASetLastError(started);
    return kNoSocket;
  }
  // Overlapped as socket() makes them, so that the send and receive
  // time-outs apply.
  SOCKET s = ::WSASocketW(family, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET && ::WSAGetLastError() == WSAEINVAL) {
    // Systems that do not know the flag: the handle is made not inheritable
    // right after.
    s = ::WSASocketW(family, type, protocol, nullptr, 0, WSA_FLAG_OVERLAPPED);
    if (s != INVALID_SOCKET) (void)::SetHandleInformation(reinterpret_cast<HANDLE>(s), HANDLE_FLAG_INHERIT, 0);
  }
  if (s == INVALID_SOCKET) return kNoSocket;
  return static_cast<SocketHandle>(s);
}

std::string socket_error_text(int code) { return windows_error_text(static_cast<unsigned long>(code)); }

void close_socket(SocketHandle socket) {
  if (socket != kNoSocket) ::closesocket(static_cast<SOCKET>(socket));
}

}  // namespace orvane::platform
