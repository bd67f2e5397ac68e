// How soon timecode is in again after the audio input changes while
// listening, beside a fresh start, on the tests' own virtual input: a private
// PulseAudio whose null sink plays 25 fps LTC on both channels (paplay, over
// and over), its monitor the default source, read through PortAudio by the
// application's own listening control and worker. Each run makes 12 changes
// (or fresh starts) and reports their mean and their worst (and the best
// of timecode_ms):
//   window_ms         how long the call held the window
//   audio_ms          from the call until the new source delivered audio
//   timecode_ms       from the call until the worker had timecode in
//   audio_to_tc_ms    from the new source's first audio to timecode in
// FreshStart stops listening, waits 1 to 2 s and starts; ChannelChange switches
// LTC 1 between the two channels; DeviceChange between the sound server's
// two ALSA devices ("default" and "pulse"), two names of its one default
// source, which the stream being replaced keeps reading.
// A change once waited for the source's next block, up to 2 s (the sound
// server idles a source that no stream reads in blocks that long); a fresh
// start still does, and so does a change to another interface whose source
// no stream reads yet (up to about 2.1 s): DeviceChange does not measure
// that case.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "app/input_view.h"
#include "i18n/tr.h"
#include "show/settings.h"
#include "support/ltc_fixture.h"
#include "support/pulse_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace {

using namespace orvane;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 12;

class NoWindow : public WindowHost {
 public:
  Repaint repaint_handle() override { return [] {}; }
  void request_repaint() override {}
  void request_repaint_after(std::chrono::milliseconds) override {}
  bool close_requested() override { return false; }
  void cancel_close() override {}
  void close() override {}
  void set_title(const std::string&) override {}
  void set_always_on_top(bool) override {}
  WindowGeometry geometry() override { return {}; }
  void set_inner_size(float, float) override {}
  void set_outer_position(float, float) override {}
  void set_min_inner_size(float, float) override {}
  float zoom() override { return 1.0f; }
  void set_zoom(float) override {}
};

double ms_between(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

// The sound server, LTC playing into it without end, and the application
// listening to it.
class Rig {
 public:
  Rig() {
    if (!server_.ready()) {
      error_ = "no sound server: " + server_.error();
      return;
    }
    test::LtcSignalPlan plan;
    plan.segments = {test::LtcSegment{1, 0, 0, 0, 25 * 60, 0.1}};
    test::write_file(dir_ / "ltc.wav", test::wav_file_bytes(test::on_both_channels(test::make_ltc_signal(plan).samples),
                                                           2, 48000, test::WavEncoding::Pcm16));
    player_.emplace(dir_ / "ltc.wav");
    test::set_env(test::kAppDataVariable, (dir_ / "config").string());
    Settings s = default_settings();
    s.fps = FpsMode::Fps25;
    test::write_file(dir_ / "settings.json", settings_to_json(s).value());
    LaunchOptions launch;
    launch.settings_file = dir_ / "settings.json";
    app_ = new_app(window_, std::move(launch));
    refresh_input_devices(*app_);
    for (const InputDevice& d : app_->input_devices) devices_.push_back(d.name);
  }
  ~Rig() {
    app_.reset();
    player_.reset();
  }
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;

  const std::string& error() const { return error_; }
  AppState& app() { return *app_; }
  bool has_device(const std::string& name) const {
    return std::find(devices_.begin(), devices_.end(), name) != devices_.end();
  }

  std::size_t timecode_in_lines() const {
    const WorkerStatus status = app_->worker->status->snapshot();
    const std::string prefix = "收到時間碼";
    std::size_t n = 0;
    for (const LogEntry& e : status.log) n += e.text.rfind(prefix, 0) == 0 ? 1 : 0;
    return n;
  }

  // Runs `change` and times it as the counters above describe; false when
  // timecode did not come within 10 s.
  bool measure(const std::function<void()>& change, double& window, double& audio, double& timecode) {
    const std::size_t before = timecode_in_lines();
    const Clock::time_point start = Clock::now();
    change();
    const Clock::time_point returned = Clock::now();
    std::optional<Clock::time_point> first_audio;
    while (Clock::now() - start < std::chrono::seconds(10)) {
      if (!first_audio && app_->ltc_stats[0]->samples.load() > 0) first_audio = Clock::now();
      if (timecode_in_lines() > before) {
        const Clock::time_point in = Clock::now();
        window = ms_between(start, returned);
        audio = ms_between(start, first_audio.value_or(in));
        timecode = ms_between(start, in);
        return true;
      }
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
  }

 private:
  test::TempDir dir_;
  test::PulseServer server_;
  std::string error_;
  std::optional<test::LoopedPlayback> player_;
  NoWindow window_;
  std::unique_ptr<AppState> app_;
  std::vector<std::string> devices_;
};

Rig& rig() {
  set_language(Language::TraditionalChinese);
  static Rig r;
  return r;
}

struct Figures {
  std::vector<double> window, audio, timecode, audio_to_tc;
  void add(double w, double a, double t) {
    window.push_back(w);
    audio.push_back(a);
    timecode.push_back(t);
    audio_to_tc.push_back(t - a);
  }
  static double mean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += x;
    return v.empty() ? 0 : sum / static_cast<double>(v.size());
  }
  static double worst(const std::vector<double>& v) { return v.empty() ? 0 : *std::max_element(v.begin(), v.end()); }
  static double best(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }
  void report(benchmark::State& state) const {
    state.counters["window_ms"] = mean(window);
    state.counters["window_max_ms"] = worst(window);
    state.counters["audio_ms"] = mean(audio);
    state.counters["audio_max_ms"] = worst(audio);
    state.counters["timecode_ms"] = mean(timecode);
    state.counters["timecode_min_ms"] = best(timecode);
    state.counters["timecode_max_ms"] = worst(timecode);
    state.counters["audio_to_tc_ms"] = mean(audio_to_tc);
    state.counters["audio_to_tc_max_ms"] = worst(audio_to_tc);
  }
};

// Listening, with timecode in, before a change is made.
bool receiving(AppState& app) {
  if (!is_listening(app)) start_listening(app);
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  while (Clock::now() < deadline) {
    if (app.worker->status->snapshot().inputs[0].state == LtcState::Receiving) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

void run(benchmark::State& state, const std::function<bool(Rig&, Figures&)>& one) {
  Rig& r = rig();
  if (!r.error().empty()) {
    state.SkipWithError(r.error().c_str());
    return;
  }
  Figures figures;
  for (auto _ : state) {
    for (int i = 0; i < kRounds; ++i) {
      if (!one(r, figures)) {
        state.SkipWithError("no timecode within 10 s");
        return;
      }
      // Timecode runs a while between changes, as in a show.
      std::this_thread::sleep_for(std::chrono::milliseconds(300 + 97 * i % 400));
    }
  }
  figures.report(state);
}

void BM_FreshStart(benchmark::State& state) {
  run(state, [n = 0](Rig& r, Figures& f) mutable {
    stop_listening(r.app());
    // Wherever the source's idle block stands when listening starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(1000 + 173 * n++ % 1000));
    double w = 0, a = 0, t = 0;
    if (!r.measure([&] { start_listening(r.app()); }, w, a, t)) return false;
    f.add(w, a, t);
    return true;
  });
}

void BM_ChannelChange(benchmark::State& state) {
  run(state, [](Rig& r, Figures& f) {
    if (!receiving(r.app())) return false;
    double w = 0, a = 0, t = 0;
    const bool ok = r.measure(
        [&] {
          r.app().settings.channel = 1 - r.app().settings.channel;
          input_choice_changed(r.app());
        },
        w, a, t);
    if (ok) f.add(w, a, t);
    return ok;
  });
}

void BM_DeviceChange(benchmark::State& state) {
  if (!rig().error().empty() || !rig().has_device("default") || !rig().has_device("pulse")) {
    state.SkipWithError("the sound server's ALSA devices \"default\" and \"pulse\" are not both listed");
    return;
  }
  run(state, [](Rig& r, Figures& f) {
    if (!receiving(r.app())) return false;
    double w = 0, a = 0, t = 0;
    const bool ok = r.measure(
        [&] {
          r.app().settings.device = r.app().settings.device == "pulse" ? "default" : "pulse";
          ltc1_device_chosen(r.app());
        },
        w, a, t);
    if (ok) f.add(w, a, t);
    return ok;
  });
}

BENCHMARK(BM_FreshStart)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ChannelChange)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DeviceChange)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
