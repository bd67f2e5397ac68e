// The real program under Xvfb, typed into with a real keyboard (XTEST): a cue
// time left with Tab and saved with Ctrl+S, keys held or tapped quicker than
// a frame, is in the project and the settings file after the window's close
// button; a time still being typed when the window is closed, or when the
// system ends the program, is stored too.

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

// The fill of selected text.
constexpr test::Pixel kSelectionFill{0x2B, 0x5D, 0x4C};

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
  // without leaving it; the keys are held as a finger holds them, or
  // `tapped` quicker than a frame.
  // Starts the program on the settings file and waits for its window.
  void start() {
    program = std::make_unique<test::Program>(
        std::vector<std::string>{"--settings", (dir / "settings.json").string()},
        std::map<std::string, std::optional<std::string>>{{"DISPLAY", xvfb_->display()},
                                                          {"HOME", dir.path().string()},
                                                          {"XDG_CONFIG_HOME", (dir / "config").string()}});
    window = test::find_window(xvfb_->display(), "Orvane", test::kWindowAppears);
    ASSERT_FALSE(window.empty()) << program->stderr_text();
  }

  void start_and_type(const std::string& time, bool tapped = false) {
    ASSERT_NO_FATAL_FAILURE(start());
    const std::string& display = xvfb_->display();
    std::string error;
    // The first frames settle with both rows drawn.
    std::optional<test::Image> shot = test::capture_settled_window(
        display, window, 600ms, test::kDrawn, &error, [](const test::Image& img) { return test::green_rows(img).size() == 2; });
    ASSERT_TRUE(shot) << error;
    const std::vector<test::RowOnScreen> rows = test::green_rows(*shot);
    if (rows.size() != 2) shot->save_png(testing::TempDir() + "typing-rows.png");
    ASSERT_EQ(rows.size(), 2u) << "rows found by their green bars";
    // A click puts the field in edit, Ctrl+A selects its text. The caret
    // need not show at once (it blinks by the frames' clock), and Ctrl+A in
    // the very frame the field takes the keys does nothing: Ctrl+A again
    // until the text shows selected.
    const int x = rows[1].left + kTimeFieldFromRowEdge;
    ASSERT_TRUE(test::click_in_window(display, window, x, rows[1].middle));
    auto selected = [&](const test::Image& img) {
      int fill = 0;
      for (int y = rows[1].middle - 8; y <= rows[1].middle + 8; ++y) {
        for (int dx = -52; dx < 52; ++dx) fill += img.at(x + dx, y) == kSelectionFill ? 1 : 0;
      }
      return fill >= 100;
    };
    const auto select_by = std::chrono::steady_clock::now() + test::kDrawn;
    do {
      ASSERT_TRUE(tapped ? test::tap_keys(display, {"ctrl+a"}) : test::press_keys(display, {"ctrl+a"}));
      shot = test::capture_window_when(display, window, selected, 3s, &error);
    } while (!shot && std::chrono::steady_clock::now() < select_by);
    ASSERT_TRUE(shot) << "the field's text was not selected: " << error;
    ASSERT_TRUE(test::type_text(display, time));
    shot = test::capture_changed_window(display, window, *shot, 1, 1s, test::kDrawn, &error);
    ASSERT_TRUE(shot) << "the typed time was not drawn: " << error;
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

// Keys held as a finger holds them, and keys tapped quicker than a frame of
// the program (a busy machine may take longer for one frame than a finger
// holds a key): each is seen.
TEST_F(ProgramTyping, ATimeLeftWithTabAndSavedIsInTheProjectAfterTheCloseButton) {
  for (const bool tapped : {true, false}) {
    SCOPED_TRACE(tapped ? "tapped" : "held");
    const std::string time = tapped ? "00:00:40:00" : "00:00:30:00";
    write_show(true);
    ASSERT_NO_FATAL_FAILURE(start_and_type(time, tapped));
    // Tab leaves the field; Ctrl+S once the window shows it left.
    std::string error;
    const std::optional<test::Image> typed = test::capture_window(xvfb_->display(), window, &error);
    ASSERT_TRUE(typed) << error;
    ASSERT_TRUE(tapped ? test::tap_keys(xvfb_->display(), {"Tab"}) : test::press_keys(xvfb_->display(), {"Tab"}));
    ASSERT_TRUE(test::capture_changed_window(xvfb_->display(), window, *typed, 1, 1s, test::kDrawn, &error)) << error;
    ASSERT_TRUE(tapped ? test::tap_keys(xvfb_->display(), {"ctrl+s"}) : test::press_keys(xvfb_->display(), {"ctrl+s"}));
    // The save is done once the project holds the new time.
    const auto saved_by = std::chrono::steady_clock::now() + test::kDrawn;
    auto saved = [&] {
      auto project = load_project(dir / "gig.orvs");
      return project.ok() && project->cues.size() == 2 && project->cues[1].time == time;
    };
    while (!saved() && std::chrono::steady_clock::now() < saved_by) std::this_thread::sleep_for(20ms);
    ASSERT_TRUE(test::request_window_close(xvfb_->display(), window));
    ASSERT_EQ(program->wait(20s), 0) << "saved: the window closes without a question\n" << program->stderr_text();

    EXPECT_EQ(settings_file().cues.at(1).time, time);
    auto project = load_project(dir / "gig.orvs");
    ASSERT_TRUE(project.ok());
    EXPECT_EQ(project->cues.at(1).time, time);
  }
}

// An untitled show closes without a question: a time still being typed is
// stored first and kept in the settings file. The same when the system ends
// the program.
TEST_F(ProgramTyping, ATimeStillBeingTypedIsKeptWhenTheProgramEnds) {
  for (const bool by_signal : {false, true}) {
    SCOPED_TRACE(by_signal ? "SIGTERM" : "the close button");
    write_show(false);
    ASSERT_NO_FATAL_FAILURE(start_and_type(by_signal ? "00:00:40:00" : "00:00:30:00"));
    if (by_signal) {
      program->signal(SIGTERM);
    } else {
      ASSERT_TRUE(test::request_window_close(xvfb_->display(), window));
    }
    ASSERT_EQ(program->wait(20s), 0) << program->stderr_text();
    EXPECT_EQ(settings_file().cues.at(1).time, by_signal ? "00:00:40:00" : "00:00:30:00");
  }
}

// A note holding characters past U+FFFF, combining marks, right-to-left
// text and a NUL, typed at its end (a letter and an emoji) and saved: the
// project and the settings file hold exactly the note with what was typed.
TEST_F(ProgramTyping, ANoteOfEveryKindOfCharacterIsEditedAndSavedWhole) {
  const std::string settings = test::every_kind_of_character_settings((dir / "gig.orvs").string(), dir / "gig.orvs");
  test::write_file(dir / "settings.json", settings);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(test::edit_note_and_save(xvfb_->display(), window, dir / "gig.orvs", "Z🎆",
                                                   testing::TempDir() + "orvane-every-character.png"));
  ASSERT_TRUE(test::request_window_close(xvfb_->display(), window));
  ASSERT_EQ(program->wait(20s), 0) << "saved: the window closes without a question\n" << program->stderr_text();
  EXPECT_EQ(settings_file().cues.at(0).label, test::every_kind_of_character() + "Z🎆");
}

}  // namespace
}  // namespace orvane
