// The Cues-from-Arena-save window's frame, headless (real theme and fonts, no
// GL), with a save of 200 or 200,000 SMPTE clips (4 decks, columns of 20
// layers) loaded, two columns ticked and a show of 1,000 cues listed:
//  - BM_ArenaSaveFrame/<clips>: one frame from NewFrame to Render that draws
//    the window's content, then the frame loop's work for the window. Each
//    iteration is one frame; p50 and p99 are counters. A frame costs the
//    same whatever the number of clips.
//  - BM_ArenaSaveTick/<clips>: a frame in which a column is ticked or
//    unticked: the preview is made again from that deck's clips.

#include <benchmark/benchmark.h>
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/arena_save.h"
#include "panels/arena_save_window.h"
#include "theme/fonts.h"
#include "theme/theme.h"

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;

std::vector<arena::ClipTiming> clips_of(int count) {
  std::vector<arena::ClipTiming> clips;
  clips.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    arena::ClipTiming c;
    c.deck = static_cast<std::uint32_t>(i % 4 + 1);
    c.layer = static_cast<std::uint32_t>(i / 4 % 20 + 1);
    c.column = static_cast<std::uint32_t>(i / 80 + 1);
    c.start = 1000.0 * (i / 80);
    c.end = c.start + 900.0;
    c.name = "Clip " + std::to_string(i);
    c.ltc = 1;
    clips.push_back(std::move(c));
  }
  arena::sort_clip_timings(clips);
  return clips;
}

struct Window {
  ImGuiContext* context = nullptr;
  AppState app;
  WorkerStatus status;

  explicit Window(int count) {
    static ImFontAtlas* atlas = new ImFontAtlas();
    context = ImGui::CreateContext(atlas);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1240.0f, 840.0f);
    io.DeltaTime = 1.0f / 60.0f;
    apply_theme();
    build_fonts_if_needed();
    // Nobody listens where Arena would be.
    app.settings.opts.restPort = 9;
    for (int i = 0; i < 1000; ++i) {
      Cue c = new_cue();
      c.action = Action::Column;
      c.deck = 1;
      c.column = static_cast<std::uint32_t>(i + 1);
      app.settings.cues.push_back(std::move(c));
    }
    const std::vector<arena::ClipTiming> clips = clips_of(count);
    app.env.read_save = [clips](const std::filesystem::path&) -> Result<std::vector<arena::ClipTiming>> {
      return clips;
    };
    open_arena_save_window(app);
    ArenaSaveWindow& window = *app.arena_save;
    window.read_live = false;
    window.deck = 1;
    window.ticked = {1, 2};
    arena_save_file_chosen(app, "bench.avc");
    window.ticked = {1, 2};
    while (window.read_job) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      arena_save_after_window(app);
    }
  }
  ~Window() { ImGui::DestroyContext(context); }

  void frame() {
    ImGui::NewFrame();
    ImGui::SetNextWindowPos(ImVec2(120, 80));
    ImGui::SetNextWindowSize(ImVec2(760, 630));
    ImGui::Begin("##arena-save");
    arena_save_window(*app.arena_save, app, status);
    ImGui::End();
    ImGui::Render();
    arena_save_after_window(app);
  }
};

void report(benchmark::State& state, std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  state.counters["p50_ms"] = ms[ms.size() / 2];
  state.counters["p99_ms"] = ms[std::min(ms.size() - 1, ms.size() * 99 / 100)];
}

void BM_ArenaSaveFrame(benchmark::State& state) {
  Window w(static_cast<int>(state.range(0)));
  for (int i = 0; i < 5; ++i) w.frame();
  std::vector<double> ms;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    w.frame();
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(elapsed);
    ms.push_back(elapsed * 1000.0);
  }
  report(state, std::move(ms));
}
BENCHMARK(BM_ArenaSaveFrame)->Arg(200)->Arg(200000)->UseManualTime()->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_ArenaSaveTick(benchmark::State& state) {
  Window w(static_cast<int>(state.range(0)));
  for (int i = 0; i < 5; ++i) w.frame();
  std::vector<double> ms;
  bool on = false;
  for (auto _ : state) {
    on = !on;
    if (on) {
      w.app.arena_save->ticked.insert(3);
    } else {
      w.app.arena_save->ticked.erase(3);
    }
    const auto t0 = Clock::now();
    w.frame();
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    state.SetIterationTime(elapsed);
    ms.push_back(elapsed * 1000.0);
  }
  report(state, std::move(ms));
}
BENCHMARK(BM_ArenaSaveTick)->Arg(200)->Arg(200000)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace orvane
