#include "app/program.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "project/project_file.h"
#include "show/settings.h"

extern char** environ;

namespace orvane::test {

std::string program_path() { return ORVANE_APP_PATH; }

Program::Program(const std::vector<std::string>& args,
                 const std::map<std::string, std::optional<std::string>>& env)
    : Program(program_path(), args, env) {}

Program::Program(const std::string& executable, const std::vector<std::string>& args,
                 const std::map<std::string, std::optional<std::string>>& env) {
  char name[] = "/tmp/orvane-stderr-XXXXXX";
  const int fd = mkstemp(name);
  if (fd >= 0) close(fd);
  stderr_path_ = name;

  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq) vars[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
  }
  for (const auto& [key, value] : env) {
    if (value) {
      vars[key] = *value;
    } else {
      vars.erase(key);
    }
  }
  std::vector<std::string> env_text;
  for (const auto& [key, value] : vars) env_text.push_back(key + "=" + value);
  std::vector<char*> envp;
  for (std::string& s : env_text) envp.push_back(s.data());
  envp.push_back(nullptr);

  std::string path = executable;
  std::vector<std::string> argv_text = {path};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : argv_text) argv.push_back(s.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path_.c_str(), O_WRONLY | O_TRUNC, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, path.c_str(), &actions, nullptr, argv.data(), envp.data()) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
}

Program::~Program() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (!stderr_path_.empty()) unlink(stderr_path_.c_str());
}

void Program::signal(int sig) const {
  if (pid_ > 0) kill(pid_, sig);
}

std::optional<int> Program::wait(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return std::nullopt;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      return -WTERMSIG(status);
    }
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::string Program::stderr_text() const {
  std::ifstream in(stderr_path_, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool process_ends(pid_t pid, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  for (;;) {
    // The state letter follows the name in parentheses: 'Z' once it ended.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat", std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string stat = ss.str();
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || close + 2 >= stat.size() || stat[close + 2] == 'Z') return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

Settings unsaved_show(const std::filesystem::path& project) {
  Show saved;
  Cue a = new_cue();
  a.id = "a";
  a.time = "00:00:01:00";
  saved.cues = {a};
  EXPECT_TRUE(save_project(project, saved).ok());
  Settings s = default_settings();
  s.cues = saved.cues;
  Cue b = new_cue();
  b.id = "b";
  b.time = "00:00:02:00";
  s.cues.push_back(b);
  s.project = project;
  s.savedHash = show_hash(saved);
  return s;
}

}  // namespace orvane::test
