/*
 * Starts a program through posix_spawn without waiting for it. The argument vector goes straight
 * to the program, never through a shell. The setup can silence its standard streams, give it a
 * session of its own, and search PATH for it. A detached thread reaps it.
 */
#include "platform/spawn_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <thread>

extern char** environ;

namespace orvane {

int spawn_reaped(std::vector<std::string> argv, const SpawnSetup& setup) {
  std::vector<char*> pointers;
  // argv is a copy taken by value, so its buffers supply the writable char* pointers the call
  // needs and outlive that call; the list ends with a null.
  for (std::string& s : argv) pointers.push_back(s.data());
  pointers.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (setup.quiet) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  }
  // The program starts with no signal blocked, whatever this thread blocks.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&attr, &none);
  short flags = POSIX_SPAWN_SETSIGMASK;
  if (setup.own_session) {
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // A new session detaches the child from this terminal, and SIGPIPE is reset to its default so
    // that an ignored SIGPIPE here is not passed on.
    flags |= POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF;
  }
  posix_spawnattr_setflags(&attr, flags);
  pid_t pid = 0;
  const char* program = pointers[0];
  const int rc = setup.search_path ? posix_spawnp(&pid, program, &actions, &attr, pointers.data(), environ)
                                   : posix_spawn(&pid, program, &actions, &attr, pointers.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  // rc is the call's error number, such as ENOENT for a missing program.
  if (rc != 0) return rc;

  // The caller goes on at once.
  try {
    // The wait keeps the ended child from staying a zombie and is restarted after EINTR. If the
    // thread cannot start, the program still counts as started.
    std::thread([pid] {
      while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
  }
  return 0;
}

}  // namespace orvane
