// The real program under Xvfb with a save that never delivers: a FIFO chosen
// in the Cues-from-Arena-save window. The window stays live and SIGTERM
// ends the program at once.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/program.h"
#include "support/screen_capture.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Where the English window of 1240 × 840 draws the cue toolbar's "From
// Arena save…" button and, in the window it opens, "Choose…".
constexpr int kFromArenaSave[2] = {987, 293};
constexpr int kChoose[2] = {348, 145};

// Pixels of the danger colour in the window's save row: #F87171 blended
// into the background by the text's edges, red well above green and blue,
// which stay alike (the orange of warnings does not).
int danger_pixels(const test::Image& image) {
  int danger = 0;
  for (int y = 190; y < 240; ++y) {
    for (int x = 130; x < 870; ++x) {
      const test::Pixel p = image.at(x, y);
      if (p.r >= 0xA0 && p.r - p.g >= 0x40 && std::abs(p.g - p.b) <= 0x18) ++danger;
    }
  }
  return danger;
}

TEST(ProgramArenaSave, AStalledSaveLeavesTheWindowLiveAndSigtermEndsItAtOnce) {
  if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.running()) << xvfb.error();
  test::TempDir dir;
  test::write_file(dir / "settings.json",
                   "{\"lang\": \"en\", \"cues\": [{\"id\": \"a\", \"num\": \"1\", \"time\": \"00:00:05:00\", "
                   "\"label\": \"Opening\"}]}");
  // A save that never delivers a byte, and a file dialog that picks it and
  // leaves a mark that it was asked.
  const fs::path fifo = dir / "stalled.avc";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const fs::path asked = dir / "dialog-asked";
  test::write_file(dir / "bin" / "zenity", "#!/bin/sh\ntouch '" + asked.string() + "'\necho '" + fifo.string() + "'\n");
  fs::permissions(dir / "bin" / "zenity", fs::perms(0755));
  const std::string path = (dir / "bin").string() + ":" + std::getenv("PATH");

  test::Program program({"--settings", (dir / "settings.json").string()},
                        {{"DISPLAY", xvfb.display()},
                         {"HOME", dir.path().string()},
                         {"XDG_CONFIG_HOME", (dir / "config").string()},
                         {"PATH", path}});
  const std::string window = test::find_window(xvfb.display(), "Orvane", test::kWindowAppears);
  ASSERT_FALSE(window.empty()) << program.stderr_text();
  // Each click once the window shows what the one before it did: the first
  // frames settled, the Arena save window open.
  std::string error;
  const std::optional<test::Image> first = test::capture_settled_window(
      xvfb.display(), window, 600ms, test::kDrawn, &error, [](const test::Image& img) { return img.at(8, img.height / 2) == test::kPanel; });
  ASSERT_TRUE(first) << error;
  ASSERT_TRUE(test::click_in_window(xvfb.display(), window, kFromArenaSave[0], kFromArenaSave[1]));
  ASSERT_TRUE(test::capture_changed_window(xvfb.display(), window, *first, 20000, 600ms, test::kDrawn, &error))
      << "the Arena save window did not open: " << error;
  ASSERT_TRUE(test::click_in_window(xvfb.display(), window, kChoose[0], kChoose[1]));
  const auto deadline = Clock::now() + test::kDrawn;
  while (!fs::exists(asked) && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(fs::exists(asked)) << "the buttons are not where this test clicks: the window or the dialog never opened";

  // The window goes on drawing: the refusal of the FIFO shows in the
  // danger colour under the save row.
  const std::optional<test::Image> image = test::capture_window_when(
      xvfb.display(), window, [](const test::Image& img) { return danger_pixels(img) >= 100; }, test::kDrawn, &error);
  if (!image) {
    if (const std::optional<test::Image> last = test::capture_window(xvfb.display(), window, nullptr)) {
      last->save_png(testing::TempDir() + "arena-save-fifo.png");
    }
  }
  EXPECT_TRUE(image.has_value()) << "no error line drawn for the FIFO: " << error;
  EXPECT_FALSE(program.wait(0ms).has_value()) << program.stderr_text();

  // SIGTERM ends the program: nothing waits on the FIFO.
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait(test::kSigtermEnd), 0) << "SIGTERM did not end the program";
}

}  // namespace
}  // namespace orvane
