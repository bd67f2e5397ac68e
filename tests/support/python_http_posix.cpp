/*
 * Starts python3 with an embedded http.server script serving a folder on 127.0.0.1. It reads the
 * port the script prints through a pipe on the child's stdout, and ends the child by pid with
 * SIGTERM on destruction. Process holds only that pid. A failed step records a test failure and
 * leaves port() at 0.
 */
#include "support/python_http.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

extern char** environ;

namespace orvane::test {

namespace {

// Binds port 0 itself and prints the port it got, so no port is guessed.
constexpr const char* kScript = R"PY(
import functools, http.server, sys
class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=sys.argv[1]))
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

}  // namespace

struct PythonHttpServer::Process {
  pid_t pid = -1;
};

PythonHttpServer::PythonHttpServer(const std::filesystem::path& root) : process_(std::make_unique<Process>()) {
  pid_t& pid = process_->pid;
  int out[2];
  // Both ends close at exec, while the dup2 onto the child's stdout yields a descriptor without
  // close-on-exec. The child therefore keeps only that one, and the read end sees end of file when
  // python exits.
  if (::pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  const std::string root_text = root.string();
  char* argv[] = {const_cast<char*>("python3"), const_cast<char*>("-c"), const_cast<char*>(kScript),
                  const_cast<char*>(root_text.c_str()), nullptr};
  const int rc = posix_spawnp(&pid, "python3", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (rc != 0) {
    // Reset so the destructor signals nothing.
    pid = -1;
    ::close(out[0]);
    ADD_FAILURE() << "cannot start python3";
    return;
  }
  // The first line is the port.
  std::string line;
  char c;
  // Bytes are read one at a time up to the first newline, so nothing past the port line is taken.
  // Each byte waits at most 15 s, and end of file or an error stops with what was read.
  while (line.find('\n') == std::string::npos) {
    pollfd p{out[0], POLLIN, 0};
    if (::poll(&p, 1, 15000) <= 0 || ::read(out[0], &c, 1) != 1) break;
    line.push_back(c);
  }
  ::close(out[0]);
  try {
    // stoi skips leading spaces and stops at the newline, so "8000\n" gives 8000. Text without a
    // number throws and leaves the port 0.
    port_ = static_cast<std::uint16_t>(std::stoi(line));
  } catch (...) {
    port_ = 0;
  }
  // The child may still be running here; its pid stays set, so the destructor still ends it.
  if (port_ == 0) ADD_FAILURE() << "python http.server did not start";
}

PythonHttpServer::~PythonHttpServer() {
  // The wait blocks until python has exited after SIGTERM.
  if (process_->pid > 0) {
    ::kill(process_->pid, SIGTERM);
    int status = 0;
    ::waitpid(process_->pid, &status, 0);
  }
}

}  // namespace orvane::test
