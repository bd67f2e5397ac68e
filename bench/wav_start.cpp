// Start of listening and memory with long rehearsal WAV files: stereo 16-bit
// 48 kHz files of one and two hours (LTC on the first channel), written into
// a temp folder at run time. Each run opens the file as the application
// does (start_wav_source) and reports:
//   open_ms         how long start_wav_source took (the window waits that long)
//   first_block_ms  until the first samples reached the decoders
//   first_frame_ms  until the first timecode frame was sent to the worker
//   rss_growth_MB   resident memory after one second of playing, less before
//   peak_growth_MB  the peak resident memory in that time, less before
// "cold" first drops the file's pages from the page cache (as after a
// reboot); "warm" reads it from the cache.
//
// ORVANE_BENCH_WAV_MINUTES overrides the two lengths (comma-separated), e.g.
// "5,10" for a quick run.

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "audio/wav.h"
#include "ltc_wav.h"
#include "worker/commands.h"

namespace {

using namespace orvane;
using Clock = std::chrono::steady_clock;

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
double status_kb(const std::string& field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1));
  }
  return 0.0;
}

// Resets the peak resident memory to the current one.
void reset_peak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
}

const std::filesystem::path& wav_of(int minutes) {
  static bench::TempFolder folder("orvane-bench-wav");
  static std::map<int, std::filesystem::path> files;
  auto it = files.find(minutes);
  if (it == files.end()) {
    const auto path = folder.path() / ("ltc-" + std::to_string(minutes) + "min.wav");
    if (!bench::write_ltc_wav(path, minutes * 60.0, 2)) std::abort();
    it = files.emplace(minutes, path).first;
  }
  return it->second;
}

double ms_since(Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); }

void BM_WavStart(benchmark::State& state) {
  const int minutes = static_cast<int>(state.range(0));
  const bool cold = state.range(1) != 0;
  const std::filesystem::path& path = wav_of(minutes);
  double open_ms = 0, first_block_ms = 0, first_frame_ms = 0, rss_growth = 0, peak_growth = 0;
  for (auto _ : state) {
    if (cold) {
      const int fd = ::open(path.c_str(), O_RDONLY);
      ::fdatasync(fd);
      ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
      ::close(fd);
    }
    reset_peak();
    const double rss_before = status_kb("VmRSS");
    auto [tx, rx] = make_command_channel();
    auto stats = std::make_shared<LtcStats>();
    const Clock::time_point start = Clock::now();
    auto input = start_wav_source(path, {LtcInput{stats, 0, 0}}, 25.0, tx);
    open_ms = ms_since(start);
    if (!input.ok()) {
      state.SkipWithError(input.error().c_str());
      return;
    }
    while (stats->samples.load() == 0 && ms_since(start) < 120'000) std::this_thread::sleep_for(std::chrono::microseconds(200));
    first_block_ms = ms_since(start);
    WorkerCommand cmd;
    while (rx.recv_for(cmd, std::chrono::milliseconds(1)) != RecvStatus::Value && ms_since(start) < 120'000) {
    }
    first_frame_ms = ms_since(start);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    rss_growth = (status_kb("VmRSS") - rss_before) / 1024.0;
    peak_growth = (status_kb("VmHWM") - rss_before) / 1024.0;
  }
  state.counters["open_ms"] = open_ms;
  state.counters["first_block_ms"] = first_block_ms;
  state.counters["first_frame_ms"] = first_frame_ms;
  state.counters["rss_growth_MB"] = rss_growth;
  state.counters["peak_growth_MB"] = peak_growth;
  state.counters["file_MB"] = static_cast<double>(std::filesystem::file_size(path)) / (1024.0 * 1024.0);
}

void wav_start_args(benchmark::internal::Benchmark* b) {
  std::vector<int> minutes = {60, 120};
  if (const char* env = std::getenv("ORVANE_BENCH_WAV_MINUTES")) {
    minutes.clear();
    std::stringstream list(env);
    std::string item;
    while (std::getline(list, item, ',')) minutes.push_back(std::stoi(item));
  }
  b->ArgNames({"minutes", "cold"});
  for (int m : minutes) {
    for (int cold : {1, 0}) b->Args({m, cold});
  }
}
BENCHMARK(BM_WavStart)->Apply(wav_start_args)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
