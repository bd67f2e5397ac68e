#pragma once

// A private PulseAudio daemon for tests that need a real audio server, and
// small helpers to run outside programs (sox, pactl, paplay) by pid.
//
// The daemon runs as a child of the test with its own runtime, state and
// config folders in a temp folder, one null sink "test_sink" (48 kHz stereo)
// whose monitor is the default source: what is played into the sink comes
// back from the default capture device. While the object lives, this process's
// environment points PulseAudio clients (PortAudio through ALSA, pactl,
// paplay) at it. It is stopped by its pid, never by name.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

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

class PulseServer {
 public:
  PulseServer();
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // True once the daemon answers; otherwise error() says why.
  bool ready() const { return ready_; }
  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }
  // The daemon's log file.
  std::filesystem::path log_path() const { return dir_ / "pulse.log"; }

 private:
  void set_env(const char* name, const std::string& value);

  TempDir dir_;
  pid_t pid_ = -1;
  bool ready_ = false;
  std::string error_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
};

}  // namespace orvane::test
