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

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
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

  // The sink taken away (its monitor, the default source, with it) and put
  // back, as an interface unplugged and plugged in again; false when pactl
  // fails.
  bool remove_sink();
  bool add_sink();
  // Ends the daemon (by its pid) and starts it again in the same folders,
  // with its sink; start() is ready() again.
  void stop();
  bool start();
  const std::string& error() const { return error_; }
  pid_t pid() const { return pid_; }
  // The daemon's log file.
  std::filesystem::path log_path() const { return dir_ / "pulse.log"; }

 private:
  void set_env(const char* name, const std::string& value);
  bool set_defaults();

  TempDir dir_;
  unsigned sample_rate_ = 48000;
  unsigned channels_ = 2;
  pid_t pid_ = -1;
  bool ready_ = false;
  std::string error_;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_env_;
};

// The server held (SIGSTOP), as a sound server that stops answering, for as
// long as this lives; let go (SIGCONT) when it ends.
class HeldServer {
 public:
  explicit HeldServer(pid_t pid);
  ~HeldServer();
  HeldServer(const HeldServer&) = delete;
  HeldServer& operator=(const HeldServer&) = delete;

 private:
  pid_t pid_;
};

// A WAV file played into the default sink over and over (paplay, by pid),
// from construction to destruction; while the server or its sink is away,
// tried again every 200 ms.
class LoopedPlayback {
 public:
  explicit LoopedPlayback(std::filesystem::path wav);
  ~LoopedPlayback();
  LoopedPlayback(const LoopedPlayback&) = delete;
  LoopedPlayback& operator=(const LoopedPlayback&) = delete;

 private:
  std::filesystem::path wav_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace orvane::test
