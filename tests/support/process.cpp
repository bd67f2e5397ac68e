/*
 * Starts outside programs by pid through posix_spawnp, which looks the name up in PATH and hands
 * over this process's environment, then waits for them or ends them. run_command blocks on
 * spawn_command's child, and stop_child signals it and polls with reap_until.
 */
#include "support/process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace orvane::test {

namespace {

// Waits for a child until the deadline; true when it was reaped.
bool reap_until(pid_t pid, std::chrono::steady_clock::time_point deadline, int* status) {
  for (;;) {
    const pid_t r = waitpid(pid, status, WNOHANG);
    // waitpid gives 0 while the child runs. The pid, or an error other than EINTR such as no such
    // child, ends the wait as reaped.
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
    // Only stdout and stderr go to /dev/null; stdin stays shared with this process.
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
  // A child ended by a signal gives -1, the same as one that never started.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void stop_child(pid_t pid, std::chrono::milliseconds grace) {
  if (pid <= 0) return;
  int status = 0;
  kill(pid, SIGTERM);
  // SIGKILL goes out only when the grace ran out with the child unreaped; up to 10 s more are then
  // waited.
  if (reap_until(pid, std::chrono::steady_clock::now() + grace, &status)) return;
  kill(pid, SIGKILL);
  reap_until(pid, std::chrono::steady_clock::now() + std::chrono::seconds(10), &status);
}

}  // namespace orvane::test
