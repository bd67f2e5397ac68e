#pragma once

// Running outside programs from tests (sox, pactl, paplay, Xvfb), by pid.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

// Runs a program (looked up in PATH) with this process's environment and
// waits for it. Returns its exit status, or -1 when it could not run or was
// killed. `quiet` sends its output to /dev/null.
int run_command(const std::vector<std::string>& argv, bool quiet = false);

// Starts a program without waiting; nothing when it could not start.
std::optional<pid_t> spawn_command(const std::vector<std::string>& argv, bool quiet = false);

// Ends a child started with spawn_command: SIGTERM, then SIGKILL after
// `grace`; always reaps it.
void stop_child(pid_t pid, std::chrono::milliseconds grace = std::chrono::milliseconds(2000));

}  // namespace orvane::test
