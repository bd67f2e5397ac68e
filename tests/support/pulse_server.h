#pragma once

// A private PulseAudio daemon for tests that need a real audio server.
//
// The daemon runs as a child of the test with its own runtime, state and
// config folders in a temp folder, one null sink "test_sink" (48 kHz stereo
// unless asked otherwise) whose monitor is the default source: what is played into the sink comes
// back from the default capture device. While the object lives, this process's
// environment points PulseAudio clients (PortAudio through ALSA, pactl,
// paplay) at it. It is stopped by its pid, never by name.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/temp_dir.h"

namespace orvane::test {

class PulseServer {
 public:
  PulseServer() : PulseServer(48000, 2) {}
  // The null sink, and so the default source, at this rate and channel count.
  PulseServer(unsigned sample_rate, unsigned channels);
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
