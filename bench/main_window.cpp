// The main window's frame figures.
//  - BM_ListeningFrameRate: frames the GUI loop builds per second while the
//    program listens to a 25 fps LTC WAV file with its window open. The real
//    host and application object run in this process on a private X server;
//    the frames are counted where the host asks for them.
//  - BM_IdleFrames: frames built in 3 s of an open window where nothing
//    happens (not listening, nothing changing).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "app/gui/app_window.h"
#include "app/gui/gui_host.h"
#include "support/ltc_fixture.h"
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

}  // namespace
}  // namespace orvane
