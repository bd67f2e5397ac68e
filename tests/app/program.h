#pragma once

// Runs the real program as a child process for the end-to-end tests.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orvane {
struct Settings;  // show/settings.h (not included: X11's users include this header)
}  // namespace orvane

namespace orvane::test {

// The program built beside the tests; empty in builds without it.
std::string program_path();

class Program {
 public:
  // Starts the program with `args`; `env` entries replace (or, with an empty
  // optional, remove) variables of this process's environment. Standard error
  // goes to a file read by stderr_text().
  Program(const std::vector<std::string>& args, const std::map<std::string, std::optional<std::string>>& env);
  // The same with another executable than the program (such as wine).
  Program(const std::string& executable, const std::vector<std::string>& args,
          const std::map<std::string, std::optional<std::string>>& env);
  ~Program();  // kills and reaps a program still running
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return pid_; }
  void signal(int sig) const;
  // The exit status, or none when it did not end in time (-signal when killed).
  std::optional<int> wait(std::chrono::milliseconds timeout);
  std::string stderr_text() const;

 private:
  pid_t pid_ = -1;
  std::string stderr_path_;
};

// How long a test waits for the program's window to appear: it appears
// within seconds; the rest is room for a loaded machine and sanitizers.
inline constexpr std::chrono::milliseconds kWindowAppears{60000};

// How long a test waits for SIGTERM to end the program. On a quiet machine it
// ends within a second; the rest is room for a loaded one (every program
// test runs in parallel) and sanitizers. A program that waits on something
// (a FIFO, a stalled read) does not end at all.
inline constexpr std::chrono::milliseconds kSigtermEnd{5000};

// Waits up to `wait` for the process `pid`, one that is not a child of this
// one, to end: true once it is gone, or has ended and waits to be reaped.
bool process_ends(pid_t pid, std::chrono::milliseconds wait);

// The settings of a show with unsaved changes: two cues, in the project
// `project`, whose file (written here) holds the first only.
Settings unsaved_show(const std::filesystem::path& project);

}  // namespace orvane::test
