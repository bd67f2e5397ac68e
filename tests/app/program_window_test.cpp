// The real program's window under Xvfb: the dark theme on screen, and
// Chinese drawn with real glyphs, not with the replacement the window shows
// when no CJK font can be found.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/program.h"
#include "support/many_characters.h"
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
// of its window once its first frames are drawn, then ends it: with
// `close`, as the window's close button does (which its frame loop answers),
// otherwise with SIGTERM.
std::optional<Shot> shoot(const test::Xvfb& xvfb, const test::TempDir& dir, std::optional<fs::path> fontconfig,
                          bool close = false) {
  std::map<std::string, std::optional<std::string>> env = {{"DISPLAY", xvfb.display()},
                                                           {"HOME", dir.path().string()},
                                                           {"XDG_CONFIG_HOME", (dir / "config").string()}};
  if (fontconfig) env["FONTCONFIG_FILE"] = fontconfig->string();
  test::Program program({"--settings", (dir / "settings.json").string()}, env);
  const std::string window = test::find_window(xvfb.display(), "Orvane", test::kWindowAppears);
  if (window.empty()) {
    ADD_FAILURE() << "no window: " << program.stderr_text();
    return std::nullopt;
  }
  std::string error;
  std::optional<test::Image> image = settled_capture(xvfb.display(), window, &error);
  if (image && close) {
    EXPECT_TRUE(test::request_window_close(xvfb.display(), window));
  } else {
    program.signal(SIGTERM);
  }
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

// A cue note of 40,000 distinct characters. The show lives in the settings
// file, so it is there at every launch: the program starts, draws, answers
// its window's close button, and the note's first characters are drawn with their glyphs,
// as a short note of the same characters is, not as replacement boxes.
TEST(ProgramWindow, AShowOfFortyThousandDistinctCharactersStartsAndDraws) {
  if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.running()) << xvfb.error();
  test::TempDir dir;
  // No log (its lines carry the time), and the note in the first row.
  auto write_show = [&dir](const std::string& note) {
    test::write_file(dir / "settings.json",
                     "{\"lang\": \"zh\", \"showLog\": false, \"cues\": [{\"id\": \"n\", \"num\": \"1\", "
                     "\"time\": \"00:00:10:00\", \"label\": \"" + note + "\"}]}\n");
  };
  const std::string note = test::many_distinct_characters_text(40'000);
  const std::string first = test::many_distinct_characters_text(300);
  std::string boxes;
  for (int i = 0; i < 300; ++i) boxes += "\uFFFD";

  write_show(note);
  // Closed through its window: the frame loop still runs.
  const std::optional<Shot> hostile = shoot(xvfb, dir, std::nullopt, true);
  write_show(first);
  const std::optional<Shot> plain = shoot(xvfb, dir, std::nullopt);
  write_show(boxes);
  const std::optional<Shot> replaced = shoot(xvfb, dir, std::nullopt);
  ASSERT_TRUE(hostile && plain && replaced);

  const test::Image& img = hostile->image;
  ASSERT_EQ(img.width, plain->image.width);
  ASSERT_EQ(img.height, plain->image.height);
  ASSERT_EQ(img.width, replaced->image.width);
  ASSERT_EQ(img.height, replaced->image.height);
  // The cue table (the lower two thirds of the window, below the input card,
  // whose device list depends on the machine's sound server) is drawn as
  // with the short note: the row shows the same first characters, cut short
  // at the same place.
  const int table_top = img.height / 3;
  const int unlike_plain = img.differing(plain->image, 0, table_top, img.width, img.height);
  // The short note differs from boxes in its row: the comparison sees
  // glyphs.
  const int unlike_boxes = plain->image.differing(replaced->image, 0, table_top, img.width, img.height);
  if (unlike_plain > 0 || unlike_boxes < 200) {
    img.save_png(testing::TempDir() + "many-characters.png");
    plain->image.save_png(testing::TempDir() + "first-characters.png");
    replaced->image.save_png(testing::TempDir() + "replacement-boxes.png");
  }
  EXPECT_EQ(unlike_plain, 0);
  EXPECT_GE(unlike_boxes, 200);
}

}  // namespace
}  // namespace orvane
