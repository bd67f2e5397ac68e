// OSC encoding and sending. encode_osc into a reused buffer (allocations per
// message counted) beside liblo's lo_message_serialise into a caller buffer;
// one send_queued_osc to 1 main + 8 extra targets on loopback, median and
// 99th percentile reported as counters (microseconds).

#include <benchmark/benchmark.h>
#include <lo/lo.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <thread>
#include <vector>

#include "logfile/log_file.h"
#include "osc/osc.h"
#include "worker/targets.h"

namespace {
// Total calls to the replacement operator new below; benchmarks read it before and after their
// loop, so only the difference matters.
std::atomic<std::uint64_t> g_allocations{0};
}  // namespace

// Counts every allocation, so the benchmark can show that encoding into a
// reused buffer allocates nothing.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  // malloc(0) may return null, so a zero-size request asks for one byte and still gets a usable
  // pointer instead of throwing.
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Both delete forms call free because new gets its memory from malloc; the sized form ignores the
// size.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

using namespace orvane;

// Each message has exactly one argument, and BM_LibloSerialiseCallerBuffer reads only args[0].
const OscMessage kConnect{"/composition/layers/3/clips/12/connect", {OscArg::Int(1)}};
const OscMessage kFade{"/composition/layers/3/video/opacity/fadeduration", {OscArg::Float(0.5f)}};
const OscMessage kQuery{"/composition/layers/1/clips/2/transport/position", {OscArg::Str("?")}};

void BM_EncodeOscReusedBuffer(benchmark::State& state) {
  const OscMessage* messages[] = {&kConnect, &kFade, &kQuery};
  OscBytes buffer;
  // The buffer's first growth happens here, before `before` is read, so only the loop's encodes
  // are counted.
  encode_osc(kFade, buffer);
  std::size_t i = 0;
  const auto before = g_allocations.load();
  for (auto _ : state) {
    // i++ % 3 cycles through connect, fade and query in turn.
    encode_osc(*messages[i++ % 3], buffer);
    benchmark::DoNotOptimize(buffer.data());
  }
  // Allocations in the loop divided by iterations; for example, 0 new calls over 1,000,000
  // iterations gives 0.
  state.counters["allocs_per_msg"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(state.iterations());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeOscReusedBuffer);

void BM_LibloSerialiseCallerBuffer(benchmark::State& state) {
  struct Prepared {
    lo_message msg;
    const char* path;
  };
  Prepared prepared[3];
  const OscMessage* messages[] = {&kConnect, &kFade, &kQuery};
  for (int k = 0; k < 3; ++k) {
    prepared[k].msg = lo_message_new();
    // The path points into a namespace-scope constant, so it stays valid for the whole benchmark.
    prepared[k].path = messages[k]->address.c_str();
    const OscArg& a = messages[k]->args[0];
    if (a.is_int()) lo_message_add_int32(prepared[k].msg, a.as_int());
    if (a.is_float()) lo_message_add_float(prepared[k].msg, a.as_float());
    if (a.is_str()) lo_message_add_string(prepared[k].msg, a.as_str().c_str());
  }
  std::uint8_t buffer[256];
  std::size_t i = 0;
  for (auto _ : state) {
    const Prepared& p = prepared[i++ % 3];
    size_t size = 0;
    // DoNotOptimize on the returned pointer keeps the call from being optimised away.
    benchmark::DoNotOptimize(lo_message_serialise(p.msg, p.path, buffer, &size));
  }
  for (auto& p : prepared) lo_message_free(p.msg);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LibloSerialiseCallerBuffer);

// Loopback receivers drained by a thread so that no socket buffer fills.
struct Receivers {
  std::vector<UdpSocket> sockets;
  std::atomic<bool> stop{false};
  std::thread drainer;

  explicit Receivers(int n) {
    for (int i = 0; i < n; ++i) {
      const std::uint8_t last = static_cast<std::uint8_t>(1 + i % 2);  // 127.0.0.1 and 127.0.0.2
      // Port 0 lets the kernel choose a free port, which local_addr() reports later.
      sockets.push_back(std::move(UdpSocket::bind(SocketAddr::v4({127, 0, 0, last}, 0))).value());
    }
    // The thread starts only after every socket exists, so the vector never changes while it
    // iterates.
    drainer = std::thread([this] {
      std::uint8_t buf[512];
      while (!stop.load()) {
        // A zero time-out makes this a busy poll; each pass takes at most one datagram per socket.
        for (auto& s : sockets) (void)s.recv_from(buf, std::chrono::milliseconds(0));
      }
    });
  }
  ~Receivers() {
    // Stop and join before the members are destroyed, so the thread never touches a closed socket.
    stop = true;
    drainer.join();
  }
};

void BM_SendQueuedOsc1Main8Extra(benchmark::State& state) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "orvane-bench-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in place in the string's own storage.
  if (!mkdtemp(tmpl.data())) std::abort();
  if (!open_log(tmpl, 10, "bench").ok()) std::abort();  // the worker logs every message

  Receivers receivers(9);
  OscSendState send;
  send.socket.emplace(std::move(OscSocket::open()).value());
  send.main_target = receivers.sockets[0].local_addr().value();
  for (int i = 1; i < 9; ++i) send.extra_addresses.push_back(receivers.sockets[static_cast<std::size_t>(i)].local_addr().value());
  SharedWorkerStatus status;
  std::vector<StatusLine> pass_log;

  std::vector<double> micros;
  micros.reserve(1 << 20);
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    send_queued_osc(send, kConnect, t0, pass_log, status);
    const auto t1 = std::chrono::steady_clock::now();
    micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  // The run counts as failed if any status line was logged, or if sent_count differs from the
  // number of sends.
  if (!pass_log.empty() || status.snapshot().sent_count != static_cast<std::uint64_t>(state.iterations())) {
    state.SkipWithError("a send failed");
  }
  std::sort(micros.begin(), micros.end());
  if (!micros.empty()) {
    state.counters["median_us"] = micros[micros.size() / 2];
    // Example: 1,000 samples give index 990; the min keeps tiny runs in range.
    state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
  }
  state.SetItemsProcessed(state.iterations());
  close_log();
  std::filesystem::remove_all(tmpl);
}
// Real time is used because the cost is mostly socket system calls rather than CPU work.
BENCHMARK(BM_SendQueuedOsc1Main8Extra)->UseRealTime();

}  // namespace
