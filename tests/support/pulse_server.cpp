#include "support/pulse_server.h"

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <thread>

namespace orvane::test {

void PulseServer::set_env(const char* name, const std::string& value) {
  const char* old = std::getenv(name);
  saved_env_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  setenv(name, value.c_str(), 1);
}

PulseServer::PulseServer(unsigned sample_rate, unsigned channels) {
  const std::filesystem::path run = dir_ / "run";
  const std::filesystem::path state = dir_ / "state";
  mkdir(run.c_str(), 0700);
  mkdir(state.c_str(), 0700);
  set_env("XDG_RUNTIME_DIR", run.string());
  set_env("PULSE_STATE_PATH", state.string());
  set_env("XDG_CONFIG_HOME", (dir_ / "config").string());
  set_env("PULSE_SERVER", "unix:" + (run / "pulse" / "native").string());
  set_env("JACK_NO_START_SERVER", "1");

  const auto pid = spawn_command({"pulseaudio", "--daemonize=no", "--exit-idle-time=-1", "--system=false", "-n",
                                  "--disallow-exit", "--load=module-native-protocol-unix auth-anonymous=1",
                                  "--load=module-null-sink sink_name=test_sink rate=" + std::to_string(sample_rate) +
                                      " channels=" + std::to_string(channels),
                                  "--log-target=file:" + log_path().string()},
                                 true);
  if (!pid) {
    error_ = "cannot start pulseaudio";
    return;
  }
  pid_ = *pid;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (run_command({"pactl", "info"}, true) != 0) {
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      error_ = "pulseaudio exited at start; see its log";
      return;
    }
    if (std::chrono::steady_clock::now() >= deadline) {
      error_ = "pulseaudio did not answer within 15 s";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (run_command({"pactl", "set-default-sink", "test_sink"}, true) != 0 ||
      run_command({"pactl", "set-default-source", "test_sink.monitor"}, true) != 0) {
    error_ = "pactl could not set the default sink and source";
    return;
  }
  ready_ = true;
}

PulseServer::~PulseServer() {
  stop_child(pid_, std::chrono::milliseconds(5000));
  for (auto it = saved_env_.rbegin(); it != saved_env_.rend(); ++it) {
    if (it->second) {
      setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      unsetenv(it->first.c_str());
    }
  }
}

}  // namespace orvane::test
