#pragma once

// One socket as the system knows it: a file descriptor on Linux, a SOCKET on
// Windows. Held as a plain integer, so that no header needs the system's
// socket headers.

#include <cstdint>
#include <string>

namespace orvane::platform {

using SocketHandle = std::intptr_t;

// No socket (-1 is also the value of Windows' INVALID_SOCKET).
inline constexpr SocketHandle kNoSocket = -1;

// Closes a socket (nothing for kNoSocket).
void close_socket(SocketHandle socket);

// Windows only: starts the system's socket library once for the whole
// process (the first call does it, later calls return its outcome). 0 when
// it is usable, else the Windows error code.
int start_socket_library();

// Windows only: a new socket (after starting the library) that processes
// started later do not inherit; kNoSocket with the error code in
// WSAGetLastError when it cannot be made.
SocketHandle open_socket(int family, int type, int protocol);

// Windows only: the system's text for a Windows socket error code
// (WSAGetLastError, getaddrinfo).
std::string socket_error_text(int code);

}  // namespace orvane::platform
