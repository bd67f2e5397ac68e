// Windows: how late the worker sends a message queued for a deadline. A
// clip cue on another deck selects the deck at once and connects the clip
// `deckDelayMs` later; the worker runs as the application runs it (its own
// thread, listening on, so the timer resolution is raised), sending to a
// receiver on loopback that notes each datagram's arrival on the steady
// clock. The lateness of one deadline is the time between the deck select
// and the connect, less the delay. 1,000 deadlines; median and p99 printed.
//
// Beside it: the same number of deadlines waited for with a condition
// variable alone (the worker's wait without its pass and sending), with the
// timer resolution raised as while listening, and as the reference at the
// system's default resolution (how the worker waited before).
//
//   bench_worker [deadlines]        default 1000
//
// Under wine the figures show wine's timers, not Windows': they need
// confirming on a real Windows machine.

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/fine_timer.h"
#include "platform/udp.h"
#include "show/cue.h"
#include "worker/worker.h"

namespace {

using namespace orvane;
using Clock = std::chrono::steady_clock;
using std::chrono::duration;
using std::chrono::milliseconds;

constexpr std::uint32_t kDeckDelayMs = 7;

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

void print(const char* what, const std::vector<double>& late_ms) {
  if (late_ms.empty()) {
    std::printf("%-58s no figures\n", what);
    return;
  }
  std::printf("%-58s n=%zu  median %.3f ms  p99 %.3f ms  max %.3f ms\n", what, late_ms.size(),
              percentile(late_ms, 0.5), percentile(late_ms, 0.99), percentile(late_ms, 1.0));
}

// When the deck selects and the clip connects arrived, in order.
struct Arrivals {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Clock::time_point> selects;
  std::vector<Clock::time_point> connects;
};

std::vector<double> worker_lateness(int deadlines) {
  auto socket = UdpSocket::bind(SocketAddr::v4({127, 0, 0, 1}, 0));
  if (!socket) {
    std::fprintf(stderr, "bench_worker: %s\n", socket.error().c_str());
    return {};
  }
  const auto local = socket.value().local_addr();
  if (!local) return {};
  Arrivals arrivals;
  std::atomic<bool> stop{false};
  std::thread receiver([&] {
    std::array<std::uint8_t, 512> buffer{};
    while (!stop.load()) {
      auto got = socket.value().recv_from(buffer, milliseconds(50));
      const Clock::time_point now = Clock::now();
      if (!got || !got.value()) continue;
      const std::string text(reinterpret_cast<const char*>(buffer.data()), got.value()->size);
      std::lock_guard<std::mutex> lock(arrivals.mutex);
      if (text.find("/select") != std::string::npos) arrivals.selects.push_back(now);
      if (text.find("/connect") != std::string::npos) arrivals.connects.push_back(now);
      arrivals.changed.notify_all();
    }
  });

  Options options = default_options();
  options.deckDelayMs = kDeckDelayMs;
  options.lossTimeoutMs = 600'000;
  WorkerHandle worker = spawn_worker(options, [] {});
  worker.send(WorkerCommand::ArenaTarget{"127.0.0.1", local.value().port()});
  worker.send(WorkerCommand::Options{options});
  worker.send(WorkerCommand::SetListening{true});

  std::vector<double> late_ms;
  std::mt19937 jitter(1);
  for (int i = 0; i < deadlines; ++i) {
    // Commands come at any moment of the worker's wait.
    std::this_thread::sleep_for(std::chrono::microseconds(2000 + jitter() % 10000));
    Cue cue = new_cue();
    cue.action = Action::Clip;
    cue.deck = static_cast<std::uint32_t>(1 + i % 2);  // a deck change every time
    cue.layer = 1;
    cue.column = 1;
    worker.send(WorkerCommand::FireCue{cue});
    std::unique_lock<std::mutex> lock(arrivals.mutex);
    const bool arrived = arrivals.changed.wait_for(lock, std::chrono::seconds(2), [&] {
      return arrivals.selects.size() > static_cast<std::size_t>(i) &&
             arrivals.connects.size() > static_cast<std::size_t>(i);
    });
    if (!arrived) {
      std::fprintf(stderr, "bench_worker: the cue's messages did not arrive\n");
      break;
    }
    const duration<double, std::milli> between = arrivals.connects[i] - arrivals.selects[i];
    late_ms.push_back(between.count() - kDeckDelayMs);
  }
  stop.store(true);
  receiver.join();
  return late_ms;
}

// Waits on a condition variable (as the worker waits), with the system timer
// at its default resolution or raised to 1 ms (as while listening).
std::vector<double> condition_variable_lateness(int deadlines, bool raised) {
  FineTimerResolution resolution;
  resolution.set(raised);
  std::mutex mutex;
  std::condition_variable never;
  std::vector<double> late_ms;
  std::mt19937 jitter(2);
  for (int i = 0; i < deadlines; ++i) {
    const Clock::time_point deadline = Clock::now() + std::chrono::microseconds(1000 + jitter() % 9000);
    std::unique_lock<std::mutex> lock(mutex);
    never.wait_until(lock, deadline, [] { return false; });
    late_ms.push_back(duration<double, std::milli>(Clock::now() - deadline).count());
  }
  return late_ms;
}

}  // namespace

int main(int argc, char** argv) {
  const int deadlines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1000;
  print("worker, deck select to connect, lateness", worker_lateness(deadlines));
  print("condition-variable wait, resolution raised to 1 ms", condition_variable_lateness(deadlines, true));
  print("reference: condition-variable wait, default resolution", condition_variable_lateness(deadlines, false));
  return 0;
}
