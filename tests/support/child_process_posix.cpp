/*
 * Implements ChildProcess on POSIX with fork, and run_program with posix_spawn. A child's pid goes
 * into handle_. kill sends SIGKILL and marks the child as killed. wait reaps the child once and
 * keeps its status, so later calls return the kept value.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "support/child_process.h"

namespace orvane::test {

const int kKillRounds = 60;

// A fork: the body runs on the test program's memory as it stands.
ChildProcess::ChildProcess(const std::string& name, const std::vector<std::string>& args) {
  const ChildBody body = find_child_body(name);
  if (body == nullptr) return;
  const pid_t pid = ::fork();
  // _exit ends the forked child without running atexit handlers or static destructors of its copy
  // of the test program.
  if (pid == 0) ::_exit(body(args));
  // A failed fork leaves handle_ at kNone, so started() is false.
  if (pid > 0) handle_ = pid;
}

ChildProcess::~ChildProcess() {
  if (started() && !waited_) {
    kill();
    wait();
  }
}

void ChildProcess::kill() {
  // Once the child has been reaped its pid may belong to another process, so no signal is sent
  // then.
  if (!started() || waited_) return;
  ::kill(static_cast<pid_t>(handle_), SIGKILL);
  killed_ = true;
}

int ChildProcess::wait() {
  if (!started() || waited_) return status_;
  int status = 0;
  pid_t got = 0;
  do {
    // Retried while a signal interrupts waitpid.
    got = ::waitpid(static_cast<pid_t>(handle_), &status, 0);
  } while (got < 0 && errno == EINTR);
  waited_ = true;
  // A killed child counts as not exited, even if it exited on its own before the signal arrived.
  status_ = !killed_ && got > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : kChildDidNotExit;
  return status_;
}

ProgramRun run_program(const std::filesystem::path& path, const std::vector<std::string>& args,
                       const std::optional<std::filesystem::path>& input) {
  ProgramRun run;
  int out[2];
  // O_CLOEXEC keeps both pipe ends out of other children; the dup2 action still gives this child
  // the write end as its standard output.
  if (::pipe2(out, O_CLOEXEC) != 0) return run;
  std::vector<std::string> words = {path.string()};
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, input ? input->c_str() : "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), nullptr);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned == 0) {
    char buffer[4096];
    // Reads until end of file, retrying on EINTR and stopping on any other error.
    for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
      if (n > 0) run.output.append(buffer, static_cast<std::size_t>(n));
      if (n < 0 && errno != EINTR) break;
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal leaves status at -1.
    if (WIFEXITED(status)) run.status = WEXITSTATUS(status);
  }
  ::close(out[0]);
  return run;
}

}  // namespace orvane::test
