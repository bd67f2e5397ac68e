/*
 * Starts Xvfb as a child that writes its display number into a pipe, waits up to 20 seconds for
 * that line, and keeps the pid for the destructor to stop. On any failure error_ holds the reason
 * and running() is false. set_resources opens a short connection to the server to replace its
 * resource database.
 */
#include "support/xvfb.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <vector>

#include "support/process.h"

namespace orvane::test {

Xvfb::Xvfb(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) {
    error_ = "pipe failed";
    return;
  }
  // Only the write end goes to Xvfb, by its number in -displayfd; the read end is kept out of the
  // child.
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  std::string fd_text = std::to_string(fds[1]);
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  // -noreset keeps the server from resetting when its last client disconnects.
  std::vector<std::string> args = {"Xvfb", "-displayfd", fd_text, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
  const std::optional<pid_t> pid = spawn_command(args, /*quiet=*/true);
  // The parent's copy of the write end is closed so a read gets end of file once Xvfb exits,
  // rather than waiting out the deadline.
  close(fds[1]);
  if (!pid) {
    close(fds[0]);
    error_ = "cannot start Xvfb";
    return;
  }
  pid_ = *pid;
  // Xvfb writes the display number and a line feed once it accepts clients.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (number.find('\n') == std::string::npos) {
    // Recomputed on each pass so partial reads share one 20-second budget.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{fds[0], POLLIN, 0};
    // A timeout (0) or an error ends the wait.
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[32];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    error_ = "Xvfb did not report a display";
    // With pid_ back at -1, running() reports false.
    stop_child(pid_);
    pid_ = -1;
    return;
  }
  // Keeps the digits before the line feed: "12\n" becomes ":12".
  number.erase(number.find('\n'));
  display_ = ":" + number;
}

Xvfb::~Xvfb() { stop_child(pid_); }

bool Xvfb::set_resources(const std::string& resources) const {
  if (!running()) return false;
  Display* d = XOpenDisplay(display_.c_str());
  if (!d) return false;
  // Format 8 with PropModeReplace swaps the whole RESOURCE_MANAGER string on the root window.
  XChangeProperty(d, DefaultRootWindow(d), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
  // Waits for the server to apply the change before the connection closes, so the next client
  // reads the new value.
  XSync(d, False);
  XCloseDisplay(d);
  return true;
}

}  // namespace orvane::test
