#pragma once

// Helpers of the worker's tests: a worker stepped by hand on a clock the test
// moves, timecode commands from text, the log file of one test, and OSC
// received by a fake Arena (decoded with liblo) written as text lines.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/fake_arena.h"
#include "support/temp_dir.h"
#include "worker/worker.h"

namespace orvane::test {

// How long a test waits for what a worker sends on its own thread: it comes
// within milliseconds; the rest is room for a loaded machine and sanitizers.
inline constexpr auto kWait = std::chrono::seconds(15);

// "address arg arg": an integer as its digits, a float as "f" and its
// shortest text, a text in double quotes. "<undecodable>" when liblo cannot
// read the datagram.
std::string render_datagram(const test::OscDatagram& datagram);
std::vector<std::string> received_texts(const test::FakeArena& arena);

// A Timecode command from "HH:MM:SS:FF" (";" before the frames sets the
// drop-frame flag).
WorkerCommand timecode_command(std::uint64_t input, std::string_view text);

// Options that send to `arena` as the only extra target.
Target extra_target(const test::FakeArena& arena);

// A worker stepped pass by pass on a clock that only the test moves.
class WorkerRig {
 public:
  explicit WorkerRig(Options options = default_options(), SocketOpener opener = default_socket_opener());

  Worker::PassOutcome pass(std::optional<WorkerCommand> command = std::nullopt);
  // Sends Timecode for input `input` and runs its pass.
  Worker::PassOutcome frame(std::string_view text, std::uint64_t input = 0);
  void advance(std::chrono::milliseconds ms) { now_ += ms; }
  EngineClock::time_point now() const { return now_; }

  WorkerStatus status() const { return status_->snapshot(); }
  // Status-log texts, oldest first; errors start with "ERR ".
  std::vector<std::string> log_texts() const;

  Worker& worker() { return *worker_; }
  std::shared_ptr<SharedWorkerStatus> shared_status() const { return status_; }

 private:
  std::shared_ptr<SharedWorkerStatus> status_ = std::make_shared<SharedWorkerStatus>();
  EngineClock::time_point now_ = EngineClock::time_point{} + std::chrono::hours(1);
  std::unique_ptr<Worker> worker_;
};

// A log file of its own for one test, closed at the end.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // The messages of the lines with this tag ("OSC", "ERR", "" for none), in
  // file order.
  std::vector<std::string> messages(std::string_view tag) const;

 private:
  test::TempDir dir_;
  std::filesystem::path path_;
};

// Polls `done` every 2 ms until it holds or `timeout` passes.
template <class F>
bool eventually(F done, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto until = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace orvane::test
