// What an undo step costs, on a show of 10,000 and 100,000 cues:
//  - BM_UndoStep/<cues>: 200 one-cue edits (the label of a different cue
//    each time, as the label field commits it: the frame's before-list, the
//    text changed in place, the edit applied with its undo step, the list
//    sent), each a step of its own. Every iteration is one edit, timed from
//    the edit until the worker has taken the new list; the worker takes
//    commands in order, so a status line sent right after the list is
//    published once the list is in place. Counters:
//      first_step_bytes  heap held by the oldest step
//      bytes_per_step    heap held by each further step: what dropping the
//                        199 newer steps frees, divided by 199
//      p50_ms, p99_ms  edit to worker
//      gui_p50_ms      the part of it on the GUI thread (the edit applied)
//      undo_ms         one undo of those steps (the list restored and sent)
// Heap use is counted by this program's own operator new and delete.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/cue_edits.h"
#include "app/cue_list_edit.h"
#include "worker/worker.h"

namespace {
std::atomic<long long> g_heap_bytes{0};
}  // namespace

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (!p) throw std::bad_alloc();
  g_heap_bytes.fetch_add(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept {
  if (!p) return;
  g_heap_bytes.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }
void operator delete[](void* p, std::size_t) noexcept { operator delete(p); }

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;

std::string time_text(int frame_index) {
  const int frames = frame_index % 25;
  const int seconds = frame_index / 25;
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", seconds / 3600, (seconds / 60) % 60, seconds % 60, frames);
  return text;
}

// A show of `count` cues, a second apart, of every kind, with real ids.
std::vector<Cue> show_of(int count) {
  std::vector<Cue> cues;
  cues.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Cue c = new_cue();
    c.num = std::to_string(i + 1);
    c.time = time_text(i * 25);
    c.action = static_cast<Action>(i % 4);
    c.column = static_cast<std::uint32_t>(i % 40 + 1);
    c.layer = static_cast<std::uint32_t>(i % 6 + 1);
    c.label = "Scene " + std::to_string(i) + " of the second act";
    c.color = static_cast<std::uint8_t>(i % 9);
    if (i % 3 == 0) c.deckName = "Main";
    if (c.action == Action::Column || c.action == Action::Clip) {
      c.ends = {{c.layer, time_text(i * 25 + 20)}};
      c.fadeIn = 0.5f;
    }
    cues.push_back(std::move(c));
  }
  return cues;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(static_cast<double>(values.size()) * p))];
}

bool log_has(const WorkerHandle& worker, const std::string& text) {
  const WorkerStatus status = worker.status_copy();
  return std::any_of(status.log.begin(), status.log.end(), [&](const LogEntry& e) { return e.text == text; });
}

void wait_for_worker(AppState& app, const std::string& marker) {
  log_status(app, marker, false);
  while (!log_has(*app.worker, marker)) std::this_thread::yield();
}

void BM_UndoStep(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  AppState app;
  app.worker.emplace(spawn_worker(Options{}, [] {}));
  app.settings.cues = show_of(count);
  app.worker->send(WorkerCommand::CueList{app.settings.cues});
  std::vector<double> ms, gui_ms;
  int n = 0;
  for (auto _ : state) {
    // The frame's before-list is taken before the edit, as every frame does.
    const std::vector<Cue> before = app.settings.cues;
    const std::size_t index = (static_cast<std::size_t>(n) * 7919u) % app.settings.cues.size();
    Cue& cue = app.settings.cues[index];
    cue.label = "Edited " + std::to_string(++n);
    const std::string key = undo_key("label", cue.id);
    const auto t0 = Clock::now();
    apply_row_commands(app, {RowCommand{RowCommand::Edit{key}}}, before, WorkerStatus{}, true);
    const auto t1 = Clock::now();
    wait_for_worker(app, "edit " + std::to_string(n));
    const auto t2 = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
    ms.push_back(std::chrono::duration<double, std::milli>(t2 - t0).count());
    gui_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  const std::size_t steps = app.undo_history.undo.size();

  const auto u0 = Clock::now();
  undo(app);
  wait_for_worker(app, "undone");
  const double undo_ms = std::chrono::duration<double, std::milli>(Clock::now() - u0).count();
  redo(app);
  // The worker has taken the list back and rests while the heap is counted.
  wait_for_worker(app, "redone");

  // The newer steps go first: what they hold beyond what the oldest holds.
  const long long held = g_heap_bytes.load();
  while (app.undo_history.undo.size() > 1) app.undo_history.undo.pop_back();
  const long long later = held - g_heap_bytes.load();
  const long long first = g_heap_bytes.load();
  clear_undo_history(app.undo_history);
  const long long oldest = first - g_heap_bytes.load();

  state.counters["steps"] = static_cast<double>(steps);
  state.counters["first_step_bytes"] = static_cast<double>(oldest);
  state.counters["bytes_per_step"] = steps > 1 ? static_cast<double>(later) / static_cast<double>(steps - 1) : 0.0;
  state.counters["p50_ms"] = percentile(ms, 0.5);
  state.counters["p99_ms"] = percentile(ms, 0.99);
  state.counters["gui_p50_ms"] = percentile(gui_ms, 0.5);
  state.counters["undo_ms"] = undo_ms;
}
BENCHMARK(BM_UndoStep)->Arg(10000)->Arg(100000)->UseManualTime()->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
