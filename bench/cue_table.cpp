// The cue table's cost while a show plays, headless (real theme and fonts,
// no GL):
//  - BM_CueTableFrame/<cues>/<copy>: one frame from NewFrame to Render that
//    draws the table of a show of 100, 1,000 or 10,000 cues, scrolled to the
//    playing cue in the middle of the list, with LTC 1 running. With copy 1
//    the frame also takes the before-list copy the main window's cue area
//    makes every frame. Each iteration is one frame; p50 and p99 are
//    counters.
//  - BM_RetimeToWorker/<cues>: one cue retimed as the time field does it
//    (text changed in place, the time edit applied: undo step, re-sort, the
//    list sent), until the worker has taken the new list. The worker takes
//    commands in order, so a status line sent right after the list is
//    published once the list is in place; the figure includes that one
//    extra pass of the worker.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/cue_edits.h"
#include "panels/cue_table.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "worker/worker.h"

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

// A show of `count` cues, two seconds apart, of every kind.
std::vector<Cue> show_of(int count) {
  std::vector<Cue> cues;
  cues.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    Cue c = new_cue();
    c.id = "cue-" + std::to_string(i);
    c.num = std::to_string(i + 1);
    c.time = time_text(i * 50);
    c.action = static_cast<Action>(i % 4);
    c.column = static_cast<std::uint32_t>(i % 40 + 1);
    c.layer = static_cast<std::uint32_t>(i % 6 + 1);
    c.label = "第" + std::to_string(i + 1) + "段 Scene " + std::to_string(i);
    c.color = static_cast<std::uint8_t>(i % 9);
    if (i % 3 == 0) c.deckName = "Main";
    if (c.action == Action::Column || c.action == Action::Clip) {
      c.ends = {{c.layer, time_text(i * 50 + 40)}};
      c.fadeIn = 0.5f;
    }
    c.skip = i % 17 == 0;
    cues.push_back(std::move(c));
  }
  return cues;
}

struct Percentiles {
  double p50 = 0, p99 = 0;
};

Percentiles percentiles(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  Percentiles p;
  if (ms.empty()) return p;
  p.p50 = ms[ms.size() / 2];
  p.p99 = ms[std::min(ms.size() - 1, static_cast<std::size_t>(static_cast<double>(ms.size()) * 0.99))];
  return p;
}

// An ImGui context with the theme and fonts, and an application state whose
// worker channel the benchmark drains.
struct Table {
  ImGuiContext* context = nullptr;
  AppState app;
  CommandReceiver worker_end;
  WorkerStatus status;

  explicit Table(int count) {
    // One atlas for every context of the run: the fonts are built into it once.
    static ImFontAtlas* atlas = new ImFontAtlas();
    context = ImGui::CreateContext(atlas);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1400.0f, 900.0f);
    io.DeltaTime = 1.0f / 60.0f;
    apply_theme();
    auto [sender, receiver] = make_command_channel();
    worker_end = std::move(receiver);
    app.worker.emplace(WorkerHandle(std::move(sender), std::make_shared<SharedWorkerStatus>(), std::thread()));
    app.settings.cues = show_of(count);
    app.arena_decks = {{"Intro", 1, false}, {"Main", 2, true}};
    for (const Cue& c : app.settings.cues) note_text(c.label);
    note_text("Main");
    build_fonts_if_needed();
    // A show playing the cue in the middle of the list, LTC 1 running.
    const Cue& playing = app.settings.cues[app.settings.cues.size() / 2];
    status.playing_ids = {playing.id};
    status.inputs[0].timecode = parse_timecode(playing.time);
    status.inputs[0].fps = 25;
    status.inputs[0].state = LtcState::Receiving;
    app.scroll_to_cue = playing.id;
  }
  ~Table() { ImGui::DestroyContext(context); }

  void frame(const std::vector<Cue>* before) {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("##main", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    if (before) {
      cue_list_panel(ImGui::GetContentRegionAvail().y, app, false, status, *before);
    } else {
      const std::vector<Cue> copy = app.settings.cues;
      cue_list_panel(ImGui::GetContentRegionAvail().y, app, false, status, copy);
    }
    ImGui::End();
    ImGui::Render();
  }
};

void BM_CueTableFrame(benchmark::State& state) {
  Table table(static_cast<int>(state.range(0)));
  const bool copy = state.range(1) != 0;
  const std::vector<Cue> before = table.app.settings.cues;
  // Settle: fonts, the scroll to the playing cue.
  for (int i = 0; i < 5; ++i) table.frame(&before);
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    table.frame(copy ? nullptr : &before);
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(elapsed);
    ms.push_back(elapsed * 1000.0);
  }
  const Percentiles p = percentiles(ms);
  state.counters["p50_ms"] = p.p50;
  state.counters["p99_ms"] = p.p99;
}
BENCHMARK(BM_CueTableFrame)
    ->ArgsProduct({{100, 1000, 10000}, {0, 1}})
    ->ArgNames({"cues", "copy"})
    ->UseManualTime()
    ->Iterations(500)
    ->Unit(benchmark::kMicrosecond);

bool log_has(const WorkerHandle& worker, const std::string& text) {
  const WorkerStatus status = worker.status_copy();
  return std::any_of(status.log.begin(), status.log.end(), [&](const LogEntry& e) { return e.text == text; });
}

void BM_RetimeToWorker(benchmark::State& state) {
  AppState app;
  app.worker.emplace(spawn_worker(Options{}, [] {}));
  app.settings.cues = show_of(static_cast<int>(state.range(0)));
  app.worker->send(WorkerCommand::CueList{app.settings.cues});
  std::vector<double> ms, gui_ms;
  int n = 0;
  // One edit: returns the time to the worker and the time on the GUI thread.
  auto retime = [&] {
    // The frame's before-list is taken before the edit, as every frame does.
    const std::vector<Cue> before = app.settings.cues;
    const std::string marker = "retimed " + std::to_string(++n);
    // The first cue moves to the end, the largest move a re-sort can make.
    Cue& cue = app.settings.cues.front();
    cue.time = "23:00:00:" + std::to_string(10 + n % 10);
    const std::string key = undo_key("time", cue.id);
    const auto t0 = Clock::now();
    apply_row_commands(app, {RowCommand{RowCommand::EditTime{key}}}, before, WorkerStatus{}, false);
    const auto t1 = Clock::now();
    log_status(app, marker, false);
    while (!log_has(*app.worker, marker)) std::this_thread::yield();
    const auto t2 = Clock::now();
    // Back to the start for the next edit, outside the measured time; the
    // undo steps (whole copies of the show) are dropped.
    clear_undo_history(app.undo_history);
    app.settings.cues.back().time = "00:00:00:00";
    std::rotate(app.settings.cues.rbegin(), app.settings.cues.rbegin() + 1, app.settings.cues.rend());
    return std::pair{std::chrono::duration<double>(t2 - t0).count(),
                     std::chrono::duration<double, std::milli>(t1 - t0).count()};
  };
  // The first list taken and the first allocations made before measuring.
  for (int i = 0; i < 5; ++i) retime();
  for (auto _ : state) {
    const auto [elapsed, gui] = retime();
    state.SetIterationTime(elapsed);
    ms.push_back(elapsed * 1000.0);
    gui_ms.push_back(gui);
  }
  const Percentiles p = percentiles(ms);
  const Percentiles g = percentiles(gui_ms);
  state.counters["p50_ms"] = p.p50;
  state.counters["p99_ms"] = p.p99;
  state.counters["gui_p50_ms"] = g.p50;
}
BENCHMARK(BM_RetimeToWorker)->Arg(10000)->UseManualTime()->Iterations(100)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
