// Latency of the worker thread from a Timecode command entering its channel to
// the last datagram of the cues it fires leaving the socket: a show of 1,000
// clip cues (one per frame, eight layers), a main target and eight extra
// targets on loopback, the log file open as in the application.
//
// Loopback delivers a datagram into the receiving socket during the sender's
// send call, so the kernel's receive timestamp (SO_TIMESTAMPNS) of the last
// target's last datagram is the moment it left. Each iteration reports that
// latency as its time; median and p99 are given as counters.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "logfile/log_file.h"
#include "show/cue.h"
#include "show/timecode.h"
#include "worker/worker.h"

namespace {

using namespace orvane;

constexpr int kCues = 1000;
constexpr int kExtraTargets = 8;
constexpr int kMessagesPerCue = 3;  // deck select, layer transition, connect

std::int64_t realtime_ns() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

struct Receiver {
  int fd = -1;
  std::uint16_t port = 0;

  Receiver() {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
    const int size = 4 << 20;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
  }
  ~Receiver() { ::close(fd); }
  Receiver(const Receiver&) = delete;
  Receiver& operator=(const Receiver&) = delete;

  // One datagram within the time-out: its kernel receive time, or -1.
  std::int64_t receive(int timeout_ms, std::string* text = nullptr) const {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return -1;
    char data[512];
    char control[256];
    iovec iov{data, sizeof data};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd, &msg, 0);
    if (n < 0) return -1;
    if (text) text->assign(data, static_cast<std::size_t>(n));
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
        timespec ts{};
        std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
        return std::int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
      }
    }
    return -1;
  }
  void drain() const {
    char data[512];
    while (::recv(fd, data, sizeof data, MSG_DONTWAIT) > 0) {
    }
  }
};

std::vector<Cue> make_show() {
  std::vector<Cue> cues;
  for (int k = 1; k <= kCues; ++k) {
    Cue cue = new_cue();
    cue.action = Action::Clip;
    cue.layer = static_cast<std::uint32_t>(1 + k % 8);
    cue.column = static_cast<std::uint32_t>(1 + k % 5);
    cue.time = format_timecode(Timecode{0, 0, static_cast<std::uint32_t>(k / 30), static_cast<std::uint32_t>(k % 30)},
                               false);
    cue.label = "cue " + std::to_string(k);
    cues.push_back(std::move(cue));
  }
  return cues;
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

void BM_TimecodeToLastDatagram(benchmark::State& state) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("orvane-bench-worker-" + std::to_string(::getpid()));
  (void)open_log(folder, kLogFilesKept, "worker benchmark");

  Receiver main;
  std::vector<std::unique_ptr<Receiver>> extras;
  Options options = default_options();
  options.lossTimeoutMs = 60'000;
  for (int i = 0; i < kExtraTargets; ++i) {
    extras.push_back(std::make_unique<Receiver>());
    Target t;
    t.host = "127.0.0.1";
    t.port = extras.back()->port;
    options.extraTargets.push_back(t);
  }
  const Receiver& last = *extras.back();

  WorkerHandle worker = spawn_worker(options, [] {});
  worker.send(WorkerCommand::ArenaTarget{"127.0.0.1", main.port});
  worker.send(WorkerCommand::Options{options});
  worker.send(WorkerCommand::CueList{make_show()});
  worker.send(WorkerCommand::FrameRate{30});

  std::vector<double> latencies_us;
  int frame = kCues;  // past the end: start the show over first
  std::mt19937 jitter(1);
  for (auto _ : state) {
    if (frame + 1 > kCues) {
      // From the top: a new listening session resets the engines.
      worker.send(WorkerCommand::SetListening{true});
      // Deck 1 selected by hand first, so that no cue waits for a deck change.
      Cue select = new_cue();
      select.action = Action::Clip;
      select.layer = 9;
      worker.send(WorkerCommand::FireCue{select});
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      main.drain();
      for (const auto& r : extras) r->drain();
      frame = 0;
    }
    // Commands arrive at any moment of the worker's 10 ms wait.
    std::this_thread::sleep_for(std::chrono::microseconds(200 + jitter() % 2000));
    const Timecode tc{0, 0, static_cast<std::uint32_t>(frame / 30), static_cast<std::uint32_t>(frame % 30)};
    const std::int64_t start = realtime_ns();
    worker.send(WorkerCommand::Timecode{0, tc.hours, tc.minutes, tc.seconds, tc.frames, false});
    std::int64_t end = -1;
    std::string text;
    for (int m = 0; m < kMessagesPerCue; ++m) end = last.receive(1000, &text);
    if (end < 0 || text.find("/connect") == std::string::npos) {
      state.SkipWithError("the cue's messages did not arrive");
      break;
    }
    const double seconds = static_cast<double>(end - start) / 1e9;
    state.SetIterationTime(seconds);
    latencies_us.push_back(seconds * 1e6);
    main.drain();
    for (const auto& r : extras) r->drain();
    ++frame;
  }
  if (!latencies_us.empty()) {
    state.counters["median_us"] = percentile(latencies_us, 0.50);
    state.counters["p99_us"] = percentile(latencies_us, 0.99);
    state.counters["max_us"] = percentile(latencies_us, 1.0);
  }
  close_log();
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

BENCHMARK(BM_TimecodeToLastDatagram)->UseManualTime()->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
