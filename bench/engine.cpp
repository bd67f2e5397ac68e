// One cue-engine step (engine_on_timecode) for shows of 100, 1,000 and 10,000
// cues, frame by frame over the whole show at 25 fps and round again, with the
// firing, layer ends and early deck selects that come with it. The median of
// the repetitions is the cost per step; compare the 10,000 row with the 100 row.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "show/cue.h"
#include "show/options.h"
#include "show/timecode.h"
#include "worker/engine.h"

namespace {

using namespace orvane;

constexpr std::uint32_t kFps = 25;
constexpr int kFramesPerCue = 50;  // a cue every two seconds

std::string frame_text(int frame) {
  char t[32];
  std::snprintf(t, sizeof t, "%02d:%02d:%02d:%02d", frame / (kFps * 3600), (frame / (kFps * 60)) % 60,
                (frame / kFps) % 60, frame % kFps);
  return t;
}

// A show like a long concert: columns with layer ends and fades, clips on
// eight layers (some held), layer clears, now and then a clear all, and decks
// switching by number and by name.
std::vector<Cue> make_show(int n) {
  std::vector<Cue> cues;
  cues.reserve(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    Cue c;
    c.id = "cue-" + std::to_string(i);
    const int frame = 100 + i * kFramesPerCue;
    c.time = frame_text(frame);
    c.deck = static_cast<std::uint32_t>(1 + (i / 25) % 3);
    if (i % 75 == 0) c.deckName = "Main";
    c.layer = static_cast<std::uint32_t>(1 + i % 8);
    c.column = static_cast<std::uint32_t>(1 + i % 40);
    c.label = "Cue " + std::to_string(i);
    if (i % 50 == 49) {
      c.action = Action::Clear;
    } else if (i % 10 == 0) {
      c.action = Action::Column;
      c.fadeOut = 1.0f;
      c.ends = {{2, frame_text(frame + 300)}, {5, frame_text(frame + 400)}};
    } else if (i % 7 == 3) {
      c.action = Action::ClearLayer;
      c.fadeOut = 0.5f;
    } else {
      c.action = Action::Clip;
      c.hold = i % 11 == 0;
      c.fadeIn = i % 4 == 0 ? 2.0f : 0.0f;
      c.ends = {{c.layer, frame_text(frame + 120)}};
    }
    cues.push_back(std::move(c));
  }
  return cues;
}

void BM_EngineStep(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  CueEngine engine = new_cue_engine(default_options());
  engine.fps = kFps;
  engine.deck_names = {{"Main", 2}, {"Intro", 1}};
  set_engine_cues(engine, make_show(n));

  const int run = 100 + n * kFramesPerCue + 500;  // past the last end
  std::vector<Timecode> frames;
  frames.reserve(static_cast<std::size_t>(run));
  Timecode tc{};
  for (int i = 0; i < run; ++i) {
    frames.push_back(tc);
    tc = tc_next_frame(tc, kFps, false);
  }

  std::vector<DelayedOsc> delayed;
  std::vector<std::string> lines;
  const auto pass_time = EngineClock::now();
  std::size_t next = 0;
  for (auto _ : state) {
    PassContext context{"", delayed, lines, pass_time};
    engine_on_timecode(engine, frames[next], context);
    benchmark::DoNotOptimize(delayed.data());
    delayed.clear();
    lines.clear();
    if (++next == frames.size()) next = 0;
  }
  state.counters["cues"] = n;
}

BENCHMARK(BM_EngineStep)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMicrosecond)
    ->MinTime(1.0)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

}  // namespace
