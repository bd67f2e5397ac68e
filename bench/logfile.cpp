// The per-launch log file: the cost of one write_log_line (the worker writes
// one per OSC message) and the lines per second that 4 threads achieve
// together, beside a plain write-and-flush of the same bytes as the floor.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "logfile/log_file.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kMessage = "/composition/layers/3/clips/12/connect 1";

fs::path make_temp_folder() {
  std::string tmpl = (fs::temp_directory_path() / "orvane-bench-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) std::abort();
  return tmpl;
}

fs::path g_folder;

void open_bench_log(const benchmark::State&) {
  g_folder = make_temp_folder();
  if (!orvane::open_log(g_folder, 10, "bench").ok()) std::abort();
}

void close_bench_log(const benchmark::State&) {
  orvane::close_log();
  std::error_code ec;
  fs::remove_all(g_folder, ec);
}

void BM_WriteLogLine(benchmark::State& state) {
  for (auto _ : state) orvane::write_log_line("OSC", kMessage);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteLogLine)->Setup(open_bench_log)->Teardown(close_bench_log);
BENCHMARK(BM_WriteLogLine)->Setup(open_bench_log)->Teardown(close_bench_log)->Threads(4)->UseRealTime();

// The floor: the same line written and flushed through a buffered file
// without a lock, a time stamp or formatting.
void BM_PlainWriteFlush(benchmark::State& state) {
  const fs::path folder = make_temp_folder();
  std::FILE* f = std::fopen((folder / "plain.log").c_str(), "w");
  const std::string line = std::string("19:05:42.250 OSC  ") + kMessage + "\n";
  for (auto _ : state) {
    std::fwrite(line.data(), 1, line.size(), f);
    std::fflush(f);
  }
  std::fclose(f);
  fs::remove_all(folder);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainWriteFlush);

}  // namespace
