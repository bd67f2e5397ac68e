// The real program under Xvfb: a window opened from a menu is drawn whole by
// the frames the click itself brings, with the pointer resting where the
// menu item was: a later frame (a key press, which moves nothing) shows the
// same picture.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>

#include "app/program.h"
#include "support/screen_capture.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Where the English menus and their items stand in a window at zoom 1.
struct MenuWindow {
  const char* name;
  int menu_x;
  int item_y;
};
constexpr int kMenuY = 34;

constexpr MenuWindow kWindows[] = {
    {"Advanced settings", 106, 66},
    {"User guide", 171, 66},
    {"Software Update", 171, 90},
    {"Auto backups", 44, 203},
};

TEST(ProgramMenuWindows, AWindowFromAMenuIsWholeWithoutMovingThePointer) {
  if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.running()) << xvfb.error();
  for (const MenuWindow& w : kWindows) {
    SCOPED_TRACE(w.name);
    test::TempDir dir;
    test::write_file(dir / "settings.json", "{\"lang\": \"en\", \"autoUpdate\": false}\n");
    test::Program program({"--settings", (dir / "settings.json").string()},
                          {{"DISPLAY", xvfb.display()},
                           {"HOME", dir.path().string()},
                           {"XDG_CONFIG_HOME", (dir / "config").string()},
                           // An update check fails at once: nothing listens there.
                           {"ORVANE_UPDATE_URL", "https://127.0.0.1:1/update.txt"}});
    const std::string window = test::find_window(xvfb.display(), "Orvane", test::kWindowAppears);
    ASSERT_FALSE(window.empty()) << program.stderr_text();
    // The first frames and the device list settle.
    std::string error;
    const std::optional<test::Image> before = test::capture_settled_window(xvfb.display(), window, 1s, test::kDrawn, &error);
    ASSERT_TRUE(before) << error;
    ASSERT_TRUE(test::click_in_window(xvfb.display(), window, w.menu_x, kMenuY));
    // The menu's item once the menu shows.
    ASSERT_TRUE(test::capture_changed_window(xvfb.display(), window, *before, 2000, 600ms, test::kDrawn, &error))
        << "the menu did not open: " << error;
    ASSERT_TRUE(test::click_in_window(xvfb.display(), window, w.menu_x + 20, w.item_y));
    // Once what it shows has come in (the update check's answer) and no frame
    // has changed it for a second: no input meanwhile, so a window that
    // needs one more event to be whole shows that below.
    const std::optional<test::Image> opened =
        test::capture_changed_window(xvfb.display(), window, *before, 20000, 1s, test::kDrawn, &error);
    ASSERT_TRUE(opened) << "the window did not open: " << error;
    // More frames, the pointer where it was: the picture once they settled.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(test::press_key(xvfb.display(), window, "shift"));
    const std::optional<test::Image> later = test::capture_settled_window(xvfb.display(), window, 1s, test::kDrawn, &error);
    ASSERT_TRUE(later) << error;
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(20s), 0);

    ASSERT_EQ(opened->width, later->width);
    ASSERT_EQ(opened->height, later->height);
    // The window opened: a good part of the picture changed.
    EXPECT_GT(opened->differing(*before, 0, 0, before->width, before->height), 20000);
    const int changed = later->differing(*opened, 0, 0, opened->width, opened->height);
    if (changed != 0) {
      const std::string stem = testing::TempDir() + "menu-window-" + std::to_string(&w - kWindows);
      opened->save_png(stem + "-first.png");
      later->save_png(stem + "-later.png");
    }
    EXPECT_EQ(changed, 0) << "the window changed once more frames came";
  }
}

}  // namespace
}  // namespace orvane
