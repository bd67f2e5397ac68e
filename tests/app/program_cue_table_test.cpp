// The real program under Xvfb playing a show from a libltc WAV file: the cue
// table shows a passed cue, a skipped one and the playing one, marked in the
// warning colour; the skipped cue never reaches Arena.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/program.h"
#include "support/fake_arena.h"
#include "support/ltc_fixture.h"
#include "support/screen_capture.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string table_show_settings(std::uint16_t port) {
  std::ostringstream s;
  s << "{\n  \"lang\": \"en\",\n  \"host\": \"127.0.0.1\",\n  \"port\": " << port
    << ",\n  \"fps\": \"25\",\n  \"cues\": [\n"
    << "    {\"id\": \"passed\", \"num\": \"1\", \"time\": \"00:00:01:00\", \"column\": 1, \"label\": \"Opening\"},\n"
    << "    {\"id\": \"skipped\", \"num\": \"2\", \"time\": \"00:00:02:00\", \"column\": 2, \"label\": \"Skipped\", "
       "\"skip\": true},\n"
    << "    {\"id\": \"playing\", \"num\": \"3\", \"time\": \"00:00:03:00\", \"column\": 3, \"label\": \"Song\", "
       "\"ends\": [{\"layer\": 1, \"time\": \"00:05:00:00\"}, {\"layer\": 2, \"time\": \"00:04:00:00\"}]},\n"
    << "    {\"id\": \"later\", \"num\": \"4\", \"time\": \"00:09:00:00\", \"column\": 4, \"label\": \"Finale\", "
       "\"color\": 4}\n"
    << "  ]\n}\n";
  return s.str();
}

bool has_address(const test::FakeArena& arena, const std::string& address) {
  for (const test::OscDatagram& d : arena.datagrams()) {
    if (d.address() == address) return true;
  }
  return false;
}

// Pixels within a few steps of `colour`.
int pixels_near(const test::Image& img, test::Pixel colour) {
  int n = 0;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const test::Pixel p = img.at(x, y);
      if (std::abs(p.r - colour.r) <= 6 && std::abs(p.g - colour.g) <= 6 && std::abs(p.b - colour.b) <= 6) ++n;
    }
  }
  return n;
}

// Runs once the main window draws the cue table.
TEST(ProgramCueTable, PlayingSkippedAndPassedRows) {
  if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.running()) << xvfb.error();
  test::TempDir dir;
  test::FakeArena arena;
  test::write_file(dir / "settings.json", table_show_settings(arena.osc_port()));

  // Thirty seconds of 25 fps timecode from 00:00:00:00.
  test::LtcSignalPlan plan;
  plan.fps = 25.0;
  plan.segments = {test::LtcSegment{0, 0, 0, 0, 750, 0.02}};
  const fs::path wav = dir / "ltc.wav";
  test::write_file(wav, test::wav_file_bytes(test::make_ltc_signal(plan).samples, 1, 48000, test::WavEncoding::Pcm16));

  test::Program program({"--settings", (dir / "settings.json").string(), "--wav", wav.string(), "--listen"},
                        {{"DISPLAY", xvfb.display()},
                         {"HOME", dir.path().string()},
                         {"XDG_CONFIG_HOME", (dir / "config").string()}});
  const std::string window = test::find_window(xvfb.display(), "Orvane", test::kWindowAppears);
  ASSERT_FALSE(window.empty()) << program.stderr_text();
  const auto deadline = Clock::now() + 20s;
  while (!has_address(arena, "/composition/columns/3/connect") && Clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  ASSERT_TRUE(has_address(arena, "/composition/columns/3/connect")) << program.stderr_text();
  // The playing row: its outline, its bar and its time in the warning
  // colour, once a frame shows the cue playing.
  auto warn = [](const test::Image& img) { return pixels_near(img, test::Pixel{0xF5, 0x4A, 0x21}); };
  std::string error;
  const std::optional<test::Image> image = test::capture_window_when(
      xvfb.display(), window, [&](const test::Image& img) { return warn(img) >= 400; }, 60s, &error);
  if (!image) {
    if (const std::optional<test::Image> last = test::capture_window(xvfb.display(), window, nullptr)) {
      last->save_png(testing::TempDir() + "cue-table-playing.png");
    }
  }
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait(20s), 0);
  EXPECT_TRUE(image) << "no playing row drawn: " << error;

  EXPECT_TRUE(has_address(arena, "/composition/columns/1/connect"));
  EXPECT_FALSE(has_address(arena, "/composition/columns/2/connect"));
}

}  // namespace
}  // namespace orvane
