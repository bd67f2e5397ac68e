#include <signal.h>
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
  if (pid == 0) ::_exit(body(args));
  if (pid > 0) handle_ = pid;
}

ChildProcess::~ChildProcess() {
  if (started() && !waited_) {
    kill();
    wait();
  }
}

void ChildProcess::kill() {
  if (!started() || waited_) return;
  ::kill(static_cast<pid_t>(handle_), SIGKILL);
  killed_ = true;
}

int ChildProcess::wait() {
  if (!started() || waited_) return status_;
  int status = 0;
  pid_t got = 0;
  do {
    got = ::waitpid(static_cast<pid_t>(handle_), &status, 0);
  } while (got < 0 && errno == EINTR);
  waited_ = true;
  status_ = !killed_ && got > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : kChildDidNotExit;
  return status_;
}

}  // namespace orvane::test
