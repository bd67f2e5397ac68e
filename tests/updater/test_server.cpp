/*
 * Runs https_server.py under python3 as a child process for the update tests. The child's stdin
 * and stdout are pipes, and its stderr is appended to server.log in the temp folder. The
 * constructor reads the first number the script prints as the port; port_ stays 0 if none arrives,
 * which running() reports. The destructor sends SIGTERM and reaps the child. The request accessors
 * split requests.log in that folder into paths and User-Agents.
 */
#include "test_server.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <sstream>

extern char** environ;

namespace orvane::test {

namespace {

// Column 0 is the text before the first tab, or the whole line when there is none. Column 1 is the
// text after it, or empty, so both columns get one entry per line and stay aligned.
std::vector<std::string> log_column(const std::filesystem::path& log, int column) {
  std::vector<std::string> out;
  std::istringstream lines(read_file(log));
  for (std::string line; std::getline(lines, line);) {
    const auto tab = line.find('\t');
    out.push_back(column == 0 ? line.substr(0, tab) : (tab == std::string::npos ? "" : line.substr(tab + 1)));
  }
  return out;
}

}  // namespace

TestServer::TestServer(bool tls) : tls_(tls) {
  std::filesystem::create_directories(root());
  int in_pipe[2];
  int out_pipe[2];
  // Close-on-exec keeps the parent's ends out of the child. The dup2 actions give the child copies
  // on 0 and 1, and those copies lose the flag.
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
  const std::string script = (std::filesystem::path(ORVANE_SOURCE_DIR) / "tests/updater/https_server.py").string();
  const std::string root_dir = root().string();
  const std::string work_dir = dir_.path().string();
  std::vector<char*> argv = {const_cast<char*>("python3"), const_cast<char*>(script.c_str()),
                             const_cast<char*>(root_dir.c_str()), const_cast<char*>(work_dir.c_str())};
  if (!tls) argv.push_back(const_cast<char*>("--plain"));
  argv.push_back(nullptr);
  const int rc = posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes the child's ends, so reading out_pipe sees end of file, instead of blocking,
  // if the child exits without printing.
  close(in_pipe[0]);
  close(out_pipe[1]);
  // The write end of the child's stdin stays open until the destructor closes it.
  stdin_fd_ = in_pipe[1];
  if (rc != 0) {
    // A failed spawn leaves pid_ at -1, so the destructor neither signals nor waits.
    pid_ = -1;
    close(out_pipe[0]);
    ADD_FAILURE() << "cannot start python3";
    return;
  }
  FILE* out = fdopen(out_pipe[0], "r");
  int port = 0;
  // fclose also closes out_pipe[0]. port_ stays 0 on any failure here.
  if (!out || std::fscanf(out, "%d", &port) != 1) ADD_FAILURE() << "the test server did not start";
  if (out) std::fclose(out);
  port_ = port;
}

TestServer::~TestServer() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  if (stdin_fd_ >= 0) close(stdin_fd_);
}

std::string TestServer::url(std::string_view path) const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + std::string(path);
}

std::vector<std::string> TestServer::requested_paths() const { return log_column(dir_ / "requests.log", 0); }

std::vector<std::string> TestServer::user_agents() const { return log_column(dir_ / "requests.log", 1); }

// Errors are ignored, so clearing a log that does not exist yet is not a failure.
void TestServer::clear_log() {
  std::error_code ec;
  std::filesystem::remove(dir_ / "requests.log", ec);
}

}  // namespace orvane::test
