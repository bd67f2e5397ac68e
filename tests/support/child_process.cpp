/*
 * Keeps the registry of named child bodies and the helpers built on ChildProcess.
 * ORVANE_CHILD_BODY adds bodies through register_child_body while the program starts, and a
 * ChildProcess looks one up by name when it starts.
 */
#include "support/child_process.h"

#include <chrono>
#include <map>
#include <random>
#include <thread>

namespace orvane::test {

namespace {

// Filled while the program starts, read once the tests run.
std::map<std::string, ChildBody>& bodies() {
  // A function-local static is built on first use, so registrations made by other files' static
  // initialisers never find it unbuilt.
  static std::map<std::string, ChildBody> registered;
  return registered;
}

}  // namespace

bool register_child_body(const char* name, ChildBody body) {
  // A second registration under the same name replaces the first.
  bodies()[name] = body;
  return true;
}

ChildBody find_child_body(const std::string& name) {
  const auto it = bodies().find(name);
  return it == bodies().end() ? nullptr : it->second;
}

int run_child(const std::string& name, const std::vector<std::string>& args) {
  ChildProcess child(name, args);
  return child.wait();
}

bool kill_at_random_moments(const std::string& name, const std::vector<std::string>& args,
                            const std::filesystem::path& ready, int rounds,
                            const std::function<bool(int round)>& after_kill) {
  // The fixed seed repeats the same kill moments from run to run.
  std::mt19937 random(7);
  for (int round = 0; round < rounds; ++round) {
    std::error_code ec;
    // The previous round's ready file is removed first; otherwise the wait below would end at
    // once.
    std::filesystem::remove(ready, ec);
    ChildProcess child(name, args);
    if (!child.started()) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (!std::filesystem::exists(ready, ec)) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Waits 0 to 30000 microseconds before the kill.
    std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(random)));
    child.kill();
    child.wait();
    if (!after_kill(round)) break;
  }
  return true;
}

}  // namespace orvane::test
