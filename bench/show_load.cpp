// Cue timing of a rehearsal show on a quiet and on a busy machine: a WAV of
// LTC (mono 16-bit 48 kHz, 25 fps from 00:00:00:00) played by the WAV test
// input into the worker, a clip cue every 2 s, and a loopback receiver that
// takes each cue's connect message with its kernel receive time. "busy" keeps
// every core occupied with spinning processes at normal priority while the
// show plays.
//
// A cue's lateness is measured against the 2 s grid: its arrival less
// 2 s × its number, less the smallest such value of the run, so the most
// punctual cue counts as 0 ms. Reported: p50, p99 and maximum lateness, how
// many cues were later than one frame (40 ms), and how many fired at all.
// Every cue's lateness is written to standard error.
//
// ORVANE_BENCH_SHOW_SECONDS sets the show's length (default 120 s).

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "audio/wav.h"
#include "ltc_wav.h"
#include "show/cue.h"
#include "show/options.h"
#include "show/timecode.h"
#include "worker/worker.h"

namespace {

using namespace orvane;

constexpr double kCueEvery = 2.0;

double show_seconds() {
  if (const char* env = std::getenv("ORVANE_BENCH_SHOW_SECONDS")) return std::atof(env);
  return 120.0;
}

// Receives datagrams on 127.0.0.1 with their kernel receive time.
struct Receiver {
  int fd = -1;
  std::uint16_t port = 0;

  Receiver() {
    fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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

  // One datagram within the time-out: its address and kernel receive time in
  // seconds, or false.
  bool receive(int timeout_ms, std::string& address, double& at) const {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, timeout_ms) <= 0) return false;
    char data[512];
    char control[256];
    iovec iov{data, sizeof data};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd, &msg, 0);
    if (n <= 0) return false;
    address.assign(data, strnlen(data, static_cast<std::size_t>(n)));
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c != nullptr; c = CMSG_NXTHDR(&msg, c)) {
      if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
        timespec ts{};
        std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
        at = static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
        return true;
      }
    }
    return false;
  }
};

// Spinning processes at normal priority, one per core, for the object's life.
class BusyCores {
 public:
  explicit BusyCores(unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        volatile std::uint64_t x = 0;
        for (;;) x = x + 1;
      }
      if (pid > 0) pids_.push_back(pid);
    }
  }
  ~BusyCores() {
    for (const pid_t pid : pids_) ::kill(pid, SIGKILL);
    for (const pid_t pid : pids_) ::waitpid(pid, nullptr, 0);
  }
  BusyCores(const BusyCores&) = delete;
  BusyCores& operator=(const BusyCores&) = delete;

 private:
  std::vector<pid_t> pids_;
};

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[std::min(index, values.size() - 1)];
}

void BM_ShowLateness(benchmark::State& state) {
  const bool busy = state.range(0) != 0;
  const double seconds = show_seconds();
  const int cue_count = static_cast<int>(seconds / kCueEvery) - 1;
  bench::TempFolder folder("orvane-bench-show");
  // A few seconds more than the show, so that it never loops.
  const auto wav = folder.path() / "show.wav";
  if (!bench::write_ltc_wav(wav, seconds + 5.0, 1)) {
    state.SkipWithError("cannot write the WAV file");
    return;
  }

  std::vector<Cue> cues;
  for (int k = 1; k <= cue_count; ++k) {
    Cue cue = new_cue();
    cue.action = Action::Clip;
    cue.layer = 1;
    cue.column = static_cast<std::uint32_t>(k);
    const int at = static_cast<int>(k * kCueEvery);
    cue.time = format_timecode(Timecode{static_cast<std::uint32_t>(at / 3600), static_cast<std::uint32_t>(at / 60 % 60),
                                        static_cast<std::uint32_t>(at % 60), 0},
                               false);
    cues.push_back(std::move(cue));
  }
  Options options = default_options();
  options.deckDelayMs = 0;
  options.lossTimeoutMs = 5000;

  std::map<int, double> arrivals;
  for (auto _ : state) {
    Receiver receiver;
    std::unique_ptr<BusyCores> load;
    if (busy) load = std::make_unique<BusyCores>(std::max(1u, std::thread::hardware_concurrency()));
    WorkerHandle worker = spawn_worker(options, [] {});
    worker.send(WorkerCommand::ArenaTarget{"127.0.0.1", receiver.port});
    worker.send(WorkerCommand::Options{options});
    worker.send(WorkerCommand::CueList{cues});
    worker.send(WorkerCommand::FrameRate{25});
    worker.send(WorkerCommand::SetListening{true});
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    auto input = start_wav_source(wav, {LtcInput{std::make_shared<LtcStats>(), 0, 0}}, 25.0, worker.sender);
    if (!input.ok()) {
      state.SkipWithError(input.error().c_str());
      return;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds + 1.0);
    const std::string prefix = "/composition/layers/1/clips/";
    while (std::chrono::steady_clock::now() < end) {
      std::string address;
      double at = 0;
      if (!receiver.receive(100, address, at)) continue;
      if (address.rfind(prefix, 0) != 0) continue;
      const int k = std::atoi(address.c_str() + prefix.size());
      arrivals.emplace(k, at);  // the first connect of each cue
    }
  }

  std::vector<double> offsets;  // arrival less the grid, seconds
  for (const auto& [k, at] : arrivals) offsets.push_back(at - k * kCueEvery);
  if (offsets.empty()) {
    state.SkipWithError("no cue fired");
    return;
  }
  const double base = *std::min_element(offsets.begin(), offsets.end());
  std::vector<double> lateness_ms;
  int over_frame = 0;
  std::fprintf(stderr, "lateness (%s), cue: ms\n", busy ? "busy" : "quiet");
  for (const auto& [k, at] : arrivals) {
    lateness_ms.push_back((at - k * kCueEvery - base) * 1000.0);
    if (lateness_ms.back() > 40.0) ++over_frame;
    std::fprintf(stderr, "%d: %.2f\n", k, lateness_ms.back());
  }
  state.counters["cues"] = cue_count;
  state.counters["fired"] = static_cast<double>(arrivals.size());
  state.counters["p50_ms"] = percentile(lateness_ms, 0.50);
  state.counters["p99_ms"] = percentile(lateness_ms, 0.99);
  state.counters["max_ms"] = *std::max_element(lateness_ms.begin(), lateness_ms.end());
  state.counters["over_frame"] = over_frame;
  // Drift: the last cues' lateness less the first cues' (median of ten each).
  if (lateness_ms.size() >= 20) {
    const std::vector<double> first(lateness_ms.begin(), lateness_ms.begin() + 10);
    const std::vector<double> last(lateness_ms.end() - 10, lateness_ms.end());
    state.counters["drift_ms"] = percentile(last, 0.5) - percentile(first, 0.5);
  }
}
BENCHMARK(BM_ShowLateness)->ArgName("busy")->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
