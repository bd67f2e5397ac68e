/*
 * Runs a private pulseaudio daemon as a child and points this process's environment at folders in
 * its temp directory, restoring that environment when the object ends. The constructor saves each
 * variable's old value in saved_env_ before setting it, then calls start. start spawns the daemon,
 * polls `pactl info` until it answers, and makes the null sink and its monitor the defaults.
 * remove_sink and add_sink unload and reload that sink through pactl, and stop and start end and
 * restart the daemon by pid. HeldServer freezes a pid for its lifetime, and LoopedPlayback replays
 * a WAV through paplay on its own thread until destroyed.
 */
#include "support/pulse_server.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/sound_server.h"

namespace orvane::test {

void PulseServer::set_env(const char* name, const std::string& value) {
  const char* old = std::getenv(name);
  // Entries are kept in call order, and the destructor walks them backwards, so a variable set
  // twice ends at the value it had first.
  saved_env_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  setenv(name, value.c_str(), 1);
}

PulseServer::PulseServer(unsigned sample_rate, unsigned channels) : sample_rate_(sample_rate), channels_(channels) {
  const std::filesystem::path run = dir_ / "run";
  const std::filesystem::path state = dir_ / "state";
  mkdir(run.c_str(), 0700);
  mkdir(state.c_str(), 0700);
  set_env("XDG_RUNTIME_DIR", run.string());
  set_env("PULSE_STATE_PATH", state.string());
  set_env("XDG_CONFIG_HOME", (dir_ / "config").string());
  // The socket lies in the run folder just given as XDG_RUNTIME_DIR, so pactl, paplay and the
  // program's own streams reach this daemon.
  set_env("PULSE_SERVER", "unix:" + (run / "pulse" / "native").string());
  set_env("JACK_NO_START_SERVER", "1");
  // As the program's start does, for the streams a test opens itself.
  sound_server_without_shared_memory();
  (void)start();
}

bool PulseServer::start() {
  ready_ = false;
  error_.clear();
  const auto pid = spawn_command({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--system=false", "-n",
                                  "--disallow-exit", "--load=module-native-protocol-unix auth-anonymous=1",
                                  "--load=module-null-sink sink_name=test_sink rate=" + std::to_string(sample_rate_) +
                                      " channels=" + std::to_string(channels_),
                                  "--log-target=file:" + log_path().string()},
                                 true);
  if (!pid) {
    error_ = "cannot start pulseaudio";
    return false;
  }
  pid_ = *pid;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  // Between tries the child is checked with WNOHANG, so a daemon that died at start fails at once
  // instead of after 15 s.
  while (run_command({"pactl", "info"}, true) != 0) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is already reaped here, so stop and the destructor must not signal its pid
      // again.
      pid_ = -1;
      error_ = "pulseaudio exited at start; see its log";
      return false;
    }
    // On a timeout pid_ stays set, so stop or the destructor still ends the daemon.
    if (std::chrono::steady_clock::now() >= deadline) {
      error_ = "pulseaudio did not answer within 15 s";
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!set_defaults()) {
    error_ = "pactl could not set the default sink and source";
    return false;
  }
  ready_ = true;
  return true;
}

bool PulseServer::set_defaults() {
  return run_command({"pactl", "set-default-sink", "test_sink"}, true) == 0 &&
         run_command({"pactl", "set-default-source", "test_sink.monitor"}, true) == 0;
}

// The module is unloaded by name, taking the sink and its monitor, the default source, away
// together.
bool PulseServer::remove_sink() { return run_command({"pactl", "unload-module", "module-null-sink"}, true) == 0; }

bool PulseServer::add_sink() {
  return run_command({"pactl", "load-module", "module-null-sink", "sink_name=test_sink",
                      "rate=" + std::to_string(sample_rate_), "channels=" + std::to_string(channels_)},
                     true) == 0 &&
         set_defaults();
}

void PulseServer::stop() {
  // After this, start can run again in the same folders and with the same log.
  if (pid_ > 0) stop_child(pid_, std::chrono::milliseconds(5000));
  pid_ = -1;
  ready_ = false;
}

PulseServer::~PulseServer() {
  // The daemon is ended before the environment is restored.
  if (pid_ > 0) stop_child(pid_, std::chrono::milliseconds(5000));
  for (auto it = saved_env_.rbegin(); it != saved_env_.rend(); ++it) {
    if (it->second) {
      setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      unsetenv(it->first.c_str());
    }
  }
}

// SIGSTOP cannot be caught or ignored, so the process stays frozen until the destructor's SIGCONT.
HeldServer::HeldServer(pid_t pid) : pid_(pid) { kill(pid_, SIGSTOP); }
HeldServer::~HeldServer() { kill(pid_, SIGCONT); }

LoopedPlayback::LoopedPlayback(std::filesystem::path wav) : wav_(std::move(wav)) {
  thread_ = std::thread([this] {
    // stop_ is read between plays and in the 20 ms poll below. Destruction therefore waits for the
    // poll, stop_child's default 2 s grace at most, and the 200 ms pause.
    while (!stop_) {
      const std::optional<pid_t> pid = spawn_command({"paplay", wav_.string()}, true);
      // When paplay cannot be started the thread ends, and nothing more is played for this object.
      if (!pid) return;
      // Once reaped, its pid may be another process's: only a child not
      // reaped yet is stopped.
      int status = 0;
      bool reaped = false;
      while (!stop_ && !reaped) {
        const pid_t r = waitpid(*pid, &status, WNOHANG);
        reaped = r == *pid || (r < 0 && errno != EINTR);
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      // Reached only when stop_ was set while paplay was still playing.
      if (!reaped) stop_child(*pid);
      // The pause also spaces out retries when paplay exits at once because the server or its sink
      // is away.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  });
}

LoopedPlayback::~LoopedPlayback() {
  stop_ = true;
  thread_.join();
}

}  // namespace orvane::test
