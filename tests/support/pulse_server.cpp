#include "support/pulse_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

extern char** environ;

namespace orvane::test {

namespace {

// Waits for a child until the deadline; true when it was reaped.
bool reap_until(pid_t pid, std::chrono::steady_clock::time_point deadline, int* status) {
  for (;;) {
    const pid_t r = waitpid(pid, status, WNOHANG);
    if (r == pid || (r < 0 && errno != EINTR)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

std::optional<pid_t> spawn_command(const std::vector<std::string>& argv, bool quiet) {
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (quiet) {
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  }
  pid_t pid = -1;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return std::nullopt;
  return pid;
}

int run_command(const std::vector<std::string>& argv, bool quiet) {
  const auto pid = spawn_command(argv, quiet);
  if (!pid) return -1;
  int status = 0;
  while (waitpid(*pid, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void stop_child(pid_t pid, std::chrono::milliseconds grace) {
  if (pid <= 0) return;
  int status = 0;
  kill(pid, SIGTERM);
  if (reap_until(pid, std::chrono::steady_clock::now() + grace, &status)) return;
  kill(pid, SIGKILL);
  reap_until(pid, std::chrono::steady_clock::now() + std::chrono::seconds(10), &status);
}

void PulseServer::set_env(const char* name, const std::string& value) {
  const char* old = std::getenv(name);
  saved_env_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  setenv(name, value.c_str(), 1);
}

PulseServer::PulseServer() {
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
                                  "--load=module-null-sink sink_name=test_sink rate=48000 channels=2",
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
