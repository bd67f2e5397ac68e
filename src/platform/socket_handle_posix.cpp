/*
 * Closes a socket descriptor on Linux; kNoSocket is ignored.
 */
#include "platform/socket_handle.h"

#include <unistd.h>

namespace orvane::platform {

void close_socket(SocketHandle socket) {
  if (socket != kNoSocket) ::close(static_cast<int>(socket));
}

}  // namespace orvane::platform
