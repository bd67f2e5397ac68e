/*
 * Runs https_server.py under python3 as a child process and stops it when the server object goes.
 * Both constructors settle the folder (a temporary one of its own or the caller's) before start()
 * spawns the script with stdin and stdout on pipes and stderr appended to server.log. start() then
 * reads the port the script prints first. The destructor sends SIGTERM, reaps the child and closes
 * the stdin pipe. A port of 0 leaves running() false.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "support/test_server.h"

extern char** environ;

namespace orvane::test {

// The server's pid, and the pipe on its standard input: it ends when that
// closes, should this program end without stopping it.
struct TestServer::Process {
  pid_t pid = -1;
  int stdin_fd = -1;
};

TestServer::TestServer(bool tls) : tls_(tls) {
  own_dir_.emplace();
  dir_ = own_dir_->path();
  start();
}

TestServer::TestServer(bool tls, const std::filesystem::path& folder) : dir_(folder), tls_(tls) { start(); }

void TestServer::start() {
  process_ = std::make_unique<Process>();
  std::filesystem::create_directories(root());
  int in_pipe[2];
  int out_pipe[2];
  // O_CLOEXEC keeps every pipe end out of the child; the dup2 actions below give it its own copies
  // on 0 and 1, which do not carry the flag.
  if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe failed";
    return;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in_pipe[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out_pipe[1], 1);
  const std::string server_log = (dir_ / "server.log").string();
  posix_spawn_file_actions_addopen(&actions, 2, server_log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_addclose(&actions, in_pipe[1]);
  posix_spawn_file_actions_addclose(&actions, out_pipe[0]);
  const std::string script = (std::filesystem::path(ORVANE_SOURCE_DIR) / "tests/support/https_server.py").string();
  const std::string root_dir = root().string();
  const std::string work_dir = dir_.string();
  std::vector<char*> argv = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()),
                             const_cast<char*>(root_dir.c_str()), const_cast<char*>(work_dir.c_str())};
  if (!tls_) argv.push_back(const_cast<char*>("--plain"));
  argv.push_back(nullptr);
  const int rc = posix_spawnp(&process_->pid, "python3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent drops the child's ends; with out_pipe[1] still open here, fscanf would never see
  // end of file if the child ended before printing a port.
  close(in_pipe[0]);
  close(out_pipe[1]);
  // Kept open for the server's whole life: closing it is what ends the server should this process
  // end without the destructor.
  process_->stdin_fd = in_pipe[1];
  if (rc != 0) {
    process_->pid = -1;
    close(out_pipe[0]);
    ADD_FAILURE() << "cannot start python3";
    return;
  }
  FILE* out = fdopen(out_pipe[0], "rb");
  int port = 0;
  // The first integer on the child's stdout is its port; when none comes, port_ stays 0. fclose
  // also closes out_pipe[0].
  if (!out || std::fscanf(out, "%d", &port) != 1) ADD_FAILURE() << "the test server did not start";
  if (out) std::fclose(out);
  port_ = port;
}

TestServer::~TestServer() {
  // Only a spawned child is signalled, and waitpid reaps it so none is left behind.
  if (process_->pid > 0) {
    kill(process_->pid, SIGTERM);
    int status = 0;
    waitpid(process_->pid, &status, 0);
  }
  if (process_->stdin_fd >= 0) close(process_->stdin_fd);
}

std::string TestServer::url(std::string_view path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

}  // namespace orvane::test
