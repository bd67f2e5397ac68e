// The main window's frame figures.
//  - BM_ListeningFrameRate: frames the GUI loop builds per second while the
//    program listens to a 25 fps LTC WAV file with its window open. The real
//    host and application object run in this process on a private X server;
//    the frames are counted where the host asks for them.
//  - BM_IdleFrames: frames built in 3 s of an open window where nothing
//    happens (not listening, nothing changing).
//  - BM_MainWindowFrameBuild: CPU time of one frame of the whole window,
//    from the toolkit's NewFrame to its Render, headless, with a show of
//    1,000 cues playing through (two cues playing at a time, moving on every
//    few frames) while listening to a WAV file; median and p99.

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "app/app_rig.h"
#include "app/gui/app_window.h"
#include "app/gui/gui_host.h"
#include "panels/app_frame.h"
#include "support/ltc_fixture.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace orvane {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

test::Xvfb& xvfb() {
  static test::Xvfb* x = new test::Xvfb();
  return *x;
}

// The times of the frames the host built.
struct FrameLog {
  std::mutex mutex;
  std::vector<Clock::time_point> frames;
  std::atomic<bool> stop{false};

  std::size_t count_between(Clock::time_point from, Clock::time_point to) {
    std::lock_guard<std::mutex> lock(mutex);
    std::size_t n = 0;
    for (Clock::time_point t : frames) n += (t >= from && t < to) ? 1 : 0;
    return n;
  }
};

// The program's application object, with every frame noted.
class CountingApp final : public GuiApp {
 public:
  CountingApp(std::unique_ptr<GuiApp> inner, FrameLog& log) : inner_(std::move(inner)), log_(log) {}
  void before_frame() override { inner_->before_frame(); }
  void update(WindowHost& host) override {
    {
      std::lock_guard<std::mutex> lock(log_.mutex);
      log_.frames.push_back(Clock::now());
    }
    inner_->update(host);
    if (log_.stop) host.close();
  }
  std::array<float, 4> clear_color() const override { return inner_->clear_color(); }

 private:
  std::unique_ptr<GuiApp> inner_;
  FrameLog& log_;
};

std::string settings_text() {
  std::ostringstream s;
  s << "{\"lang\": \"en\", \"fps\": \"25\", \"host\": \"127.0.0.1\", \"port\": 9, \"cues\": [";
  for (int i = 0; i < 20; ++i) {
    s << (i ? "," : "") << "{\"id\": \"c" << i << "\", \"num\": \"" << i + 1 << "\", \"time\": \"00:00:0" << i / 4
      << ":" << (i % 4) * 5 << "\", \"label\": \"Cue " << i + 1 << "\"}";
  }
  s << "]}\n";
  return s.str();
}

// Runs the window for `warmup` + `measured` and returns the frames built in
// the measured part.
std::size_t run_window(const test::TempDir& dir, LaunchOptions launch, std::chrono::milliseconds warmup,
                       std::chrono::milliseconds measured) {
  setenv("DISPLAY", xvfb().display().c_str(), 1);
  setenv("HOME", dir.path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  FrameLog log;
  Clock::time_point from{}, to{};
  std::thread timer;
  WindowOptions options;
  options.title = "Orvane";
  options.width = 1240;
  options.height = 840;
  options.min_width = 870;
  options.min_height = 480;
  Status<std::string> ran = run_gui(options, [&](WindowHost& host) {
    auto app = std::make_unique<CountingApp>(create_app(host, launch), log);
    Repaint wake = host.repaint_handle();
    timer = std::thread([&, wake] {
      from = Clock::now() + warmup;
      to = from + measured;
      std::this_thread::sleep_until(to);
      log.stop = true;
      wake();
    });
    return app;
  });
  if (timer.joinable()) timer.join();
  if (!ran) return 0;
  return log.count_between(from, to);
}

void BM_ListeningFrameRate(benchmark::State& state) {
  if (!xvfb().running()) {
    state.SkipWithError("no X server");
    return;
  }
  test::TempDir dir;
  test::write_file(dir / "settings.json", settings_text());
  test::LtcSignalPlan plan;
  plan.fps = 25.0;
  plan.segments = {test::LtcSegment{1, 0, 0, 0, 250, 0.0}};
  test::write_file(dir / "ltc.wav",
                   test::wav_file_bytes(test::make_ltc_signal(plan).samples, 1, 48000, test::WavEncoding::Float32));
  const auto measured = 5s;
  for (auto _ : state) {
    LaunchOptions launch;
    launch.settings_file = dir / "settings.json";
    launch.wav_path = dir / "ltc.wav";
    launch.listen = true;
    const std::size_t frames = run_window(dir, launch, 1s, measured);
    state.counters["frames_per_s"] = static_cast<double>(frames) / std::chrono::duration<double>(measured).count();
  }
}
BENCHMARK(BM_ListeningFrameRate)->Iterations(1)->Unit(benchmark::kSecond);

void BM_IdleFrames(benchmark::State& state) {
  if (!xvfb().running()) {
    state.SkipWithError("no X server");
    return;
  }
  test::TempDir dir;
  test::write_file(dir / "settings.json", settings_text());
  for (auto _ : state) {
    LaunchOptions launch;
    launch.settings_file = dir / "settings.json";
    state.counters["frames_in_3s"] = static_cast<double>(run_window(dir, launch, 2s, 3s));
  }
}
BENCHMARK(BM_IdleFrames)->Iterations(1)->Unit(benchmark::kSecond);

void BM_MainWindowFrameBuild(benchmark::State& state) {
  test::TempDir dir;
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  // 1,000 cues, one every 2 s.
  std::ostringstream s;
  s << "{\"lang\": \"en\", \"fps\": \"25\", \"host\": \"127.0.0.1\", \"port\": 9, \"cues\": [";
  for (int i = 0; i < 1000; ++i) {
    const int t = 2 * i;
    char time[16];
    std::snprintf(time, sizeof time, "%02d:%02d:%02d:00", t / 3600, t / 60 % 60, t % 60);
    s << (i ? "," : "") << "{\"id\": \"c" << i << "\", \"num\": \"" << i + 1 << "\", \"time\": \"" << time
      << "\", \"label\": \"Scene " << i + 1 << "\"}";
  }
  s << "]}\n";
  test::write_file(dir / "settings.json", s.str());
  test::LtcSignalPlan plan;
  plan.segments = {test::LtcSegment{0, 0, 0, 0, 250, 0.0}};
  test::write_file(dir / "ltc.wav",
                   test::wav_file_bytes(test::make_ltc_signal(plan).samples, 1, 48000, test::WavEncoding::Float32));

  ImGuiContext* context = ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(1240.0f, 840.0f);
  io.DeltaTime = 1.0f / 30.0f;
  apply_theme();
  build_fonts_if_needed();
  {
    test::FakeWindow window;
    LaunchOptions launch;
    launch.settings_file = dir / "settings.json";
    launch.wav_path = dir / "ltc.wav";
    launch.listen = true;
    std::unique_ptr<AppState> app = new_app(window, launch);
    test::WorkerTap tap(*app);
    WorkerStatus status;
    status.inputs[0].state = LtcState::Receiving;
    status.inputs[0].fps = 25;
    std::vector<double> samples;
    std::size_t frame = 0;
    for (auto _ : state) {
      // The show moves on: the timecode every frame, the playing pair every
      // third frame.
      const std::size_t cue = (frame / 3) % 1000;
      status.playing_ids = {"c" + std::to_string(cue), "c" + std::to_string((cue + 1) % 1000)};
      status.inputs[0].timecode = Timecode{0, static_cast<std::uint32_t>(frame / 1500 % 60),
                                           static_cast<std::uint32_t>(frame / 25 % 60),
                                           static_cast<std::uint32_t>(frame % 25)};
      tap.set_status(status);
      (void)tap.take();
      app_frame_prepare(*app);
      build_fonts_if_needed();
      const auto t0 = Clock::now();
      ImGui::NewFrame();
      app_frame(*app);
      ImGui::Render();
      samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
      ++frame;
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
      state.counters["median_us"] = samples[samples.size() / 2];
      state.counters["p99_us"] = samples[std::min(samples.size() - 1, samples.size() * 99 / 100)];
    }
  }
  ImGui::DestroyContext(context);
}
BENCHMARK(BM_MainWindowFrameBuild)->Iterations(3000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace orvane
