#pragma once

// Code that runs in a child process of the test program, on every system: on
// Linux a fork of the test program, on Windows the test program started
// again, which runs the code in place of its tests. The code is a named body,
// registered when the program starts (ORVANE_CHILD_BODY); it takes its
// arguments as texts and returns the child's exit status. The child sees the
// environment the test has set by the time it starts; on Windows it shares
// nothing else with the test, so a body finds what it works on through its
// arguments.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orvane::test {

using ChildBody = int (*)(const std::vector<std::string>& args);

// Registers `body` under `name` (see ORVANE_CHILD_BODY); returns true.
bool register_child_body(const char* name, ChildBody body);
// The body registered under `name`; nullptr when there is none.
ChildBody find_child_body(const std::string& name);

// The status of a child that did not exit by itself (killed, crashed) or
// never started.
inline constexpr int kChildDidNotExit = 100;

// One child process running a registered body.
class ChildProcess {
 public:
  // Starts the body registered under `name` with `args`; started() tells
  // whether the child exists.
  ChildProcess(const std::string& name, const std::vector<std::string>& args);
  // A child still running is killed.
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  bool started() const { return handle_ != kNone; }
  // Ends the child at once, wherever it is (SIGKILL, TerminateProcess).
  void kill();
  // Waits for the child's end: its exit status, or kChildDidNotExit.
  int wait();

 private:
  static constexpr std::intptr_t kNone = -1;
  std::intptr_t handle_ = kNone;  // the pid, or the process handle
  bool killed_ = false;
  bool waited_ = false;
  int status_ = kChildDidNotExit;
};

// Runs the body registered under `name` in a child and waits for it: the
// child's exit status, or kChildDidNotExit.
int run_child(const std::string& name, const std::vector<std::string>& args = {});

// How many rounds a test of killed children runs: a child starts within a
// millisecond on Linux, and in about a second under wine.
extern const int kKillRounds;

// Starts the body registered under `name` with `args` `rounds` times and
// kills it each time at a random moment up to 30 ms after it has created the
// file `ready` (a body that writes files over and over creates it once it
// has written each of them once), then calls `after_kill` with the round's
// number; a false from it ends the rounds. False when a child did not start
// or did not get ready within a minute.
bool kill_at_random_moments(const std::string& name, const std::vector<std::string>& args,
                            const std::filesystem::path& ready, int rounds,
                            const std::function<bool(int round)>& after_kill);

// What a program run by run_program did: its exit status (-1 when it could
// not start or did not exit by itself) and what it wrote to its standard
// output.
struct ProgramRun {
  int status = -1;
  std::string output;
};

// Runs the program at `path` with `args` and waits for it. Its standard input
// is the file `input` (nothing when none is given); its standard error goes
// nowhere.
ProgramRun run_program(const std::filesystem::path& path, const std::vector<std::string>& args,
                       const std::optional<std::filesystem::path>& input = std::nullopt);

}  // namespace orvane::test

// Defines a body for child processes, registered under its name:
//   ORVANE_CHILD_BODY(SavesForever) { ... use args ...; return 0; }
#define ORVANE_CHILD_BODY(name)                                             \
  int orvane_child_body_##name(const std::vector<std::string>& args);       \
  [[maybe_unused]] const bool orvane_child_body_registered_##name =         \
      ::orvane::test::register_child_body(#name, orvane_child_body_##name); \
  int orvane_child_body_##name([[maybe_unused]] const std::vector<std::string>& args)
