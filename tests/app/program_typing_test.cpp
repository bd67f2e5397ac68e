// The real program under Xvfb, typed into with a real keyboard (XTEST): a cue
// time left with Tab and saved with Ctrl+S is in the project and the settings
// file after the window's close button; a time still being typed when the
// window is closed, or when the system ends the program, is stored too.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/program.h"
#include "project/project_file.h"
#include "show/settings.h"
#include "support/screen_capture.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// From a row's left edge to the middle of its time field: the row's inner
// margin and outline, the colour dot, number and ▶ slots with their spacing,
// half the time slot.
constexpr int kTimeFieldFromRowEdge = 11 + 28 + 6 + 44 + 6 + 30 + 6 + 52;

class ProgramTyping : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
    xvfb_ = std::make_unique<test::Xvfb>();
    ASSERT_TRUE(xvfb_->running()) << xvfb_->error();
  }

  // Two cues in a group; with `project`, saved as gig.orvs and unchanged.
  void write_show(bool project) {
    Settings s = default_settings();
    s.lang = "en";
    s.opts.restPort = 1;
    for (const auto& [id, time] : {std::pair{"a", "00:00:10:00"}, std::pair{"b", "00:00:20:00"}}) {
      Cue c = new_cue();
      c.id = id;
      c.time = time;
      c.color = 4;
      s.cues.push_back(c);
    }
    if (project) {
      ASSERT_TRUE(save_project(dir / "gig.orvs", show_from_settings(s)).ok());
      s.project = dir / "gig.orvs";
      s.savedHash = show_hash(s);
    }
    Result<std::string> text = settings_to_json(s);
    ASSERT_TRUE(text.ok());
    test::write_file(dir / "settings.json", *text);
  }

  // Starts the program and types `time` into the second cue's time field,
  // without leaving it.
  void start_and_type(const std::string& time) {
    program = std::make_unique<test::Program>(
        std::vector<std::string>{"--settings", (dir / "settings.json").string()},
        std::map<std::string, std::optional<std::string>>{{"DISPLAY", xvfb_->display()},
                                                          {"HOME", dir.path().string()},
                                                          {"XDG_CONFIG_HOME", (dir / "config").string()}});
    window = test::find_window(xvfb_->display(), "Orvane", test::kWindowAppears);
    ASSERT_FALSE(window.empty()) << program->stderr_text();
    std::this_thread::sleep_for(800ms);  // the first frames settle
    std::string error;
    std::optional<test::Image> shot = test::capture_window(xvfb_->display(), window, &error);
    ASSERT_TRUE(shot) << error;
    const std::vector<test::RowOnScreen> rows = test::green_rows(*shot);
    if (rows.size() != 2) shot->save_png(testing::TempDir() + "typing-rows.png");
    ASSERT_EQ(rows.size(), 2u) << "rows found by their green bars";
    ASSERT_TRUE(test::click_in_window(xvfb_->display(), window, rows[1].left + kTimeFieldFromRowEdge, rows[1].middle));
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(test::press_keys(xvfb_->display(), {"ctrl+a"}));
    ASSERT_TRUE(test::type_text(xvfb_->display(), time));
    std::this_thread::sleep_for(200ms);
  }

  Settings settings_file() {
    auto s = settings_from_json(test::read_file(dir / "settings.json"));
    EXPECT_TRUE(s.ok());
    return s.ok() ? *s : Settings{};
  }

  std::unique_ptr<test::Xvfb> xvfb_;
  test::TempDir dir;
  std::unique_ptr<test::Program> program;
  std::string window;
};

TEST_F(ProgramTyping, ATimeLeftWithTabAndSavedIsInTheProjectAfterTheCloseButton) {
  write_show(true);
  start_and_type("00:00:30:00");
  ASSERT_TRUE(test::press_keys(xvfb_->display(), {"Tab"}));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(test::press_keys(xvfb_->display(), {"ctrl+s"}));
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(test::request_window_close(xvfb_->display(), window));
  ASSERT_EQ(program->wait(20s), 0) << "saved: the window closes without a question\n" << program->stderr_text();

  EXPECT_EQ(settings_file().cues.at(1).time, "00:00:30:00");
  auto project = load_project(dir / "gig.orvs");
  ASSERT_TRUE(project.ok());
  EXPECT_EQ(project->cues.at(1).time, "00:00:30:00");
}

// An untitled show closes without a question: a time still being typed is
// stored first and kept in the settings file. The same when the system ends
// the program.
TEST_F(ProgramTyping, ATimeStillBeingTypedIsKeptWhenTheProgramEnds) {
  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "SIGTERM" : "the close button");
    write_show(false);
    start_and_type(by_signal ? "00:00:40:00" : "00:00:30:00");
    if (by_signal) {
      program->signal(SIGTERM);
    } else {
      ASSERT_TRUE(test::request_window_close(xvfb_->display(), window));
    }
    ASSERT_EQ(program->wait(20s), 0) << program->stderr_text();
    EXPECT_EQ(settings_file().cues.at(1).time, by_signal ? "00:00:40:00" : "00:00:30:00");
  }
}

}  // namespace
}  // namespace orvane
