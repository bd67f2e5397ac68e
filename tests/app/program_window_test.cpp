// The real program's window under Xvfb: the dark theme on screen, and
// Chinese drawn with real glyphs, not with the replacement the window shows
// when no CJK font can be found.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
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

struct Shot {
  test::Image image;
  std::string errors;
};

// A picture of the window once it is drawn and its frames have settled:
// the panel colour at the bottom margin, and two pictures in a row alike.
std::optional<test::Image> settled_capture(const std::string& display, const std::string& window, std::string* error) {
  const auto deadline = std::chrono::steady_clock::now() + 20s;
  std::optional<test::Image> last;
  while (std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(200ms);
    std::optional<test::Image> image = test::capture_window(display, window, error);
    if (!image) continue;
    const bool drawn = image->width > 8 && image->height > 8 &&
                       image->at(image->width / 2, image->height - 4) == test::Pixel{0x0E, 0x0F, 0x12};
    if (drawn && last && last->width == image->width && last->height == image->height &&
        image->differing(*last, 0, 0, image->width, image->height) == 0) {
      return image;
    }
    last = std::move(image);
  }
  return last;
}

// Starts the program on `display` with the settings in `dir`, takes a picture
// of its window once its first frames are drawn, then ends it.
std::optional<Shot> shoot(const test::Xvfb& xvfb, const test::TempDir& dir, std::optional<fs::path> fontconfig) {
  std::map<std::string, std::optional<std::string>> env = {{"DISPLAY", xvfb.display()},
                                                           {"HOME", dir.path().string()},
                                                           {"XDG_CONFIG_HOME", (dir / "config").string()}};
  if (fontconfig) env["FONTCONFIG_FILE"] = fontconfig->string();
  test::Program program({"--settings", (dir / "settings.json").string()}, env);
  const std::string window = test::find_window(xvfb.display(), "Orvane", 20s);
  if (window.empty()) {
    ADD_FAILURE() << "no window: " << program.stderr_text();
    return std::nullopt;
  }
  std::string error;
  std::optional<test::Image> image = settled_capture(xvfb.display(), window, &error);
  program.signal(SIGTERM);
  EXPECT_EQ(program.wait(20s), 0);
  if (!image) {
    ADD_FAILURE() << error;
    return std::nullopt;
  }
  return Shot{*image, program.stderr_text()};
}

TEST(ProgramWindow, DarkThemeAndChineseWithItsOwnGlyphs) {
  if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.running()) << xvfb.error();
  test::TempDir dir;
  test::write_file(dir / "settings.json", "{\"lang\": \"zh\"}\n");
  // The same Latin fonts, but no CJK font anywhere.
  test::write_file(dir / "fonts.conf",
                   "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                   "  <dir>/usr/share/fonts/truetype/dejavu</dir>\n  <dir>/usr/share/fonts/truetype/hack</dir>\n"
                   "  <cachedir>" + (dir / "fc-cache").string() + "</cachedir>\n</fontconfig>\n");

  const std::optional<Shot> real = shoot(xvfb, dir, std::nullopt);
  const std::optional<Shot> boxes = shoot(xvfb, dir, dir / "fonts.conf");
  ASSERT_TRUE(real && boxes);
  EXPECT_NE(real->errors.find("中文字型：/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc"), std::string::npos)
      << real->errors;
  EXPECT_NE(boxes->errors.find("✗ 找不到中文字型，介面上的中文會顯示成方框。"), std::string::npos) << boxes->errors;

  const test::Image& img = real->image;
  ASSERT_EQ(img.width, boxes->image.width);
  ASSERT_EQ(img.height, boxes->image.height);
  // The main panel's margins are filled with the panel colour, whatever the
  // system's theme.
  for (const auto& [x, y] : {std::pair{img.width / 2, img.height - 4}, std::pair{img.width - 10, img.height / 2}}) {
    EXPECT_EQ(img.at(x, y), (test::Pixel{0x0E, 0x0F, 0x12})) << x << "," << y;
  }
  // The top of the window holds Chinese text (menu titles, the input's
  // state): drawn with glyphs it differs from the same text without them.
  const int differing = img.differing(boxes->image, 0, 0, img.width, 100);
  if (differing < 200) {
    img.save_png(testing::TempDir() + "window-real.png");
    boxes->image.save_png(testing::TempDir() + "window-boxes.png");
  }
  EXPECT_GE(differing, 200);
}

}  // namespace
}  // namespace orvane
