// The real program under Xvfb: the window's close button goes through the
// show lock and the unsaved-changes question, answered with clicks; SIGTERM
// from the system ends it without any question.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>

#include "app/program.h"
#include "project/backups.h"
#include "project/project_file.h"
#include "show/settings.h"
#include "support/screen_capture.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr test::Pixel kAccent{0x7C, 0xF2, 0xC8};

struct Running {
  std::unique_ptr<test::Program> program;
  std::string window;
};

class ProgramDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
    xvfb_ = std::make_unique<test::Xvfb>();
    ASSERT_TRUE(xvfb().running()) << xvfb().error();
  }

  // A show of two cues in a project whose file holds one: unsaved changes.
  void write_show(bool locked) {
    Settings s = test::unsaved_show(dir / "Gala.orvs");
    s.locked = locked;
    Result<std::string> text = settings_to_json(s);
    ASSERT_TRUE(text.ok());
    test::write_file(dir / "settings.json", *text);
  }

  Running run() {
    Running r;
    r.program = std::make_unique<test::Program>(
        std::vector<std::string>{"--settings", (dir / "settings.json").string()},
        std::map<std::string, std::optional<std::string>>{{"DISPLAY", xvfb().display()},
                                                          {"HOME", dir.path().string()},
                                                          {"XDG_CONFIG_HOME", (dir / "config").string()}});
    r.window = test::find_window(xvfb().display(), "Orvane", test::kWindowAppears);
    if (r.window.empty()) ADD_FAILURE() << "no window: " << r.program->stderr_text();
    return r;
  }

  // The picture of the window once its frames have settled with `drawn`
  // true of it (the main window: its panel at the left edge).
  std::optional<test::Image> shot(const Running& r, const std::function<bool(const test::Image&)>& drawn = main_window) {
    std::string error;
    std::optional<test::Image> image = test::capture_settled_window(xvfb().display(), r.window, 600ms, test::kDrawn, &error, drawn);
    if (!image) ADD_FAILURE() << error;
    return image;
  }
  static bool main_window(const test::Image& img) { return img.at(8, img.height / 2) == test::kPanel; }

  // The left edge and vertical middle of the dialog's primary button (the
  // one filled with the accent colour); the button left of it starts 8
  // points further left and is at least 96 wide.
  static std::optional<std::pair<int, int>> primary_button(const test::Image& img) {
    int left = img.width, top = img.height, bottom = -1;
    for (int y = 0; y < img.height; ++y) {
      for (int x = 0; x < img.width; ++x) {
        if (!(img.at(x, y) == kAccent)) continue;
        left = std::min(left, x);
        top = std::min(top, y);
        bottom = std::max(bottom, y);
      }
    }
    if (bottom < 0) return std::nullopt;
    return std::pair{left, (top + bottom) / 2};
  }

  std::string last_log_line() {
    std::string last;
    for (const auto& e : fs::directory_iterator(dir / "logs")) {
      std::istringstream in(test::read_file(e.path()));
      for (std::string line; std::getline(in, line);) {
        if (!line.empty()) last = line;
      }
    }
    return last;
  }

  test::Xvfb& xvfb() { return *xvfb_; }

  std::unique_ptr<test::Xvfb> xvfb_;
  test::TempDir dir;
};

TEST_F(ProgramDialogs, CloseUnderTheLockAsksThenReleaseLockAndCloseQuits) {
  write_show(true);
  Running r = run();
  ASSERT_FALSE(r.window.empty());
  const std::optional<test::Image> before = shot(r);
  ASSERT_TRUE(before);
  ASSERT_EQ(before->at(8, before->height / 2), test::kPanel);

  ASSERT_TRUE(test::request_window_close(xvfb().display(), r.window));
  const std::optional<test::Image> asked = shot(r, [](const test::Image& img) { return primary_button(img).has_value(); });
  EXPECT_FALSE(r.program->wait(0ms).has_value()) << "the lock keeps the window open";
  ASSERT_TRUE(asked);
  // The backdrop darkens the whole window outside the dialog: the panel's
  // colour under black at 170 of 255.
  const test::Pixel dimmed = asked->at(8, asked->height / 2);
  EXPECT_LE(dimmed.r, 6);
  EXPECT_LE(dimmed.g, 6);
  EXPECT_LE(dimmed.b, 7);
  EXPECT_GE(dimmed.b, 4);
  const std::optional<std::pair<int, int>> ok = primary_button(*asked);
  ASSERT_TRUE(ok) << "no OK button drawn";
  if (HasFailure()) asked->save_png(::testing::TempDir() + "quit-blocked.png");

  // "Release lock" stands left of "OK".
  ASSERT_TRUE(test::click_in_window(xvfb().display(), r.window, ok->first - 8 - 24, ok->second));
  const std::optional<test::Image> released = shot(r);
  ASSERT_TRUE(released);
  EXPECT_EQ(released->at(8, released->height / 2), test::kPanel) << "the dialog is gone";
  // Closing now asks about the unsaved changes instead.
  ASSERT_TRUE(test::request_window_close(xvfb().display(), r.window));
  const std::optional<test::Image> unsaved = shot(r, [](const test::Image& img) { return primary_button(img).has_value(); });
  ASSERT_TRUE(unsaved);
  const std::optional<std::pair<int, int>> save = primary_button(*unsaved);
  ASSERT_TRUE(save) << "no Save button drawn";
  // "Not now" stands left of "Save".
  ASSERT_TRUE(test::click_in_window(xvfb().display(), r.window, save->first - 8 - 24, save->second));
  EXPECT_EQ(r.program->wait(20s), 0) << r.program->stderr_text();
  const auto settings = settings_from_json(test::read_file(dir / "settings.json"));
  ASSERT_TRUE(settings.ok());
  EXPECT_FALSE(settings->locked);
  EXPECT_EQ(settings->cues.size(), 2u) << "not saved, but kept on this computer";
  EXPECT_NE(last_log_line().find("── 正常結束 ──"), std::string::npos);
}

TEST_F(ProgramDialogs, SigtermEndsAShowUnderTheLockWithUnsavedChangesWithoutAsking) {
  write_show(true);
  Running r = run();
  ASSERT_FALSE(r.window.empty());
  const std::optional<test::Image> before = shot(r);
  ASSERT_TRUE(before);
  // A settings change still waiting for its deferred save: hide the log
  // (the third button from the right of the top bar), and end the program
  // once the window shows it hidden.
  ASSERT_TRUE(test::click_in_window(xvfb().display(), r.window, 1240 - 22 - 2 * 34 - 15, 16 + 18));
  std::string error;
  ASSERT_TRUE(test::capture_changed_window(xvfb().display(), r.window, *before, 2000, 600ms, test::kDrawn, &error))
      << "the log was not hidden: " << error;
  r.program->signal(SIGTERM);
  ASSERT_EQ(r.program->wait(20s), 0) << r.program->stderr_text();

  const auto settings = settings_from_json(test::read_file(dir / "settings.json"));
  ASSERT_TRUE(settings.ok());
  EXPECT_TRUE(settings->locked);
  EXPECT_FALSE(settings->showLog) << "the pending change was saved";
  const auto backups = list_backups(dir / "backups", dir / "Gala.orvs");
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].cue_count, 2u);
  EXPECT_NE(last_log_line().find("── 正常結束 ──"), std::string::npos) << last_log_line();
}

}  // namespace
}  // namespace orvane
