// The real program under Xvfb, typed into with a real keyboard (XTEST): a cue
// time left with Tab and saved with Ctrl+S, keys held or tapped quicker than
// a frame, is in the project and the settings file after the window's close
// button; a time still being typed when the window is closed, or when the
// system ends the program, is stored too; Ctrl+S while a field is still being
// typed in saves what was typed, or what the field kept of it, and the
// typing goes on. Keys, characters and clicks, however fast, are taken in the
// order they came, and every key after a field counts.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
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

class ProgramTyping : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
    xvfb_ = std::make_unique<test::Xvfb>();
    ASSERT_TRUE(xvfb_->running()) << xvfb_->error();
  }

  // Two cues playing a clip, in a group, the second fading in over 1.5 s;
  // one extra Arena. With `project`, saved as gig.orvs and unchanged.
  void write_show(bool project) {
    Settings s = default_settings();
    s.lang = "en";
    s.opts.restPort = 1;
    s.opts.extraTargets = {Target{true, "127.0.0.2", 7000, "B"}};
    for (const auto& [id, time] : {std::pair{"a", "00:00:10:00"}, std::pair{"b", "00:00:20:00"}}) {
      Cue c = new_cue();
      c.id = id;
      c.time = time;
      c.color = 4;
      c.action = Action::Clip;
      if (c.id == "b") c.fadeIn = 1.5f;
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
  void start_and_type(const std::string& time, bool tapped = false) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(
        test::type_into_field(xvfb_->display(), window, rows[1].left + test::kTimeFieldFromRowEdge, rows[1].middle, time, tapped));
  }

  // Starts the program on the settings written, and waits for its `count`
  // rows.
  void start(std::size_t count = 2) {
    program = std::make_unique<test::Program>(
        std::vector<std::string>{"--settings", (dir / "settings.json").string()},
        std::map<std::string, std::optional<std::string>>{{"DISPLAY", xvfb_->display()},
                                                          {"HOME", dir.path().string()},
                                                          {"XDG_CONFIG_HOME", (dir / "config").string()}});
    window = test::find_window(xvfb_->display(), "Orvane", test::kWindowAppears);
    ASSERT_FALSE(window.empty()) << program->stderr_text();
    const std::string& display = xvfb_->display();
    std::string error;
    // The first frames settle with the rows drawn.
    std::optional<test::Image> shot = test::capture_settled_window(
        display, window, 600ms, test::kDrawn, &error,
        [count](const test::Image& img) { return test::green_rows(img).size() == count; });
    ASSERT_TRUE(shot) << error;
    rows = test::green_rows(*shot);
    if (rows.size() != count) shot->save_png(testing::TempDir() + "typing-rows.png");
    ASSERT_EQ(rows.size(), count) << "rows found by their green bars";
  }

  // The lines of the log files that report a save of the project.
  int saved_lines() {
    const std::string saved = "Saved " + (dir / "gig.orvs").string();
    int n = 0;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir / "logs", ec)) {
      const std::string text = test::read_file(e.path());
      for (std::size_t at = text.find(saved); at != std::string::npos; at = text.find(saved, at + 1)) ++n;
    }
    return n;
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
  std::vector<test::RowOnScreen> rows;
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

// Ctrl+S while a field that takes its value once it is left is still being
// typed in: the top bar says the typed text is not saved yet; then the field
// takes what it holds as leaving it would, so the project file holds what
// was typed, the top bar says "Saved" and the log names the file. A port
// that is no number is refused as leaving the field refuses it: the file
// keeps the port it had, and so does the field once left.
TEST_F(ProgramTyping, CtrlSWhileTypingSavesWhatWasTyped) {
  write_show(true);
  ASSERT_NO_FATAL_FAILURE(start());
  const std::string& display = xvfb_->display();
  std::string error;
  ASSERT_TRUE(test::capture_window_when(display, window, test::shows_saved, test::kDrawn, &error)) << error;

  struct Case {
    const char* field;
    bool advanced;  // in the Advanced settings window
    int x;
    int y;
    std::string typed;
    std::function<std::string(const Show&)> value;
    std::string kept;  // what the file holds then; another text than `typed` when refused
  };
  auto fade = [](const Show& s) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(s.cues.at(1).fadeIn));
    return std::string(text);
  };
  auto port = [](const Show& s) { return std::to_string(s.port); };
  auto extra_port = [](const Show& s) { return std::to_string(s.opts.extraTargets.at(0).port); };
  const std::vector<Case> cases = {
      {"cue time", false, rows[1].left + test::kTimeFieldFromRowEdge, rows[1].middle, "00:00:30:00",
       [](const Show& s) { return s.cues.at(1).time; }, "00:00:30:00"},
      {"fade in", false, rows[1].left + test::kFadeInFromRowEdge, rows[1].middle, "2.5", fade, "2.5"},
      {"Arena IP", false, 598, 204, "127.0.0.9", [](const Show& s) { return s.host; }, "127.0.0.9"},
      {"OSC port", false, 711, 204, "7100", port, "7100"},
      {"OSC port, no number", false, 711, 204, "7-1", port, "7100"},
      {"extra Arena port", true, 634, 681, "7200", extra_port, "7200"},
  };
  bool advanced_open = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    if (c.advanced && !advanced_open) {
      // Settings, then Advanced settings…
      for (const auto& [x, y] : {std::pair{106, 33}, std::pair{146, 66}}) {
        const std::optional<test::Image> before = test::capture_window(display, window, &error);
        ASSERT_TRUE(before) << error;
        ASSERT_TRUE(test::click_in_window(display, window, x, y));
        ASSERT_TRUE(test::capture_changed_window(display, window, *before, 1, 600ms, test::kDrawn, &error)) << error;
      }
      advanced_open = true;
    }
    // A field that refuses the text is to show what it showed before, the
    // pointer elsewhere.
    const bool refused = c.kept != c.typed;
    std::optional<test::Image> before;
    if (refused) {
      // The field of the case before still has the keyboard: left first.
      ASSERT_TRUE(test::press_keys(display, {"Return"}));
      ASSERT_TRUE(test::move_pointer_in_window(display, window, 1230, 830));
      before = test::capture_settled_window(display, window, 300ms, test::kDrawn, &error);
      ASSERT_TRUE(before) << error;
    }
    const int saves = saved_lines();
    ASSERT_NO_FATAL_FAILURE(test::type_into_field(display, window, c.x, c.y, c.typed));
    EXPECT_TRUE(test::capture_window_when(display, window, test::shows_unsaved, test::kDrawn, &error))
        << "typed, not yet saved: " << error;
    ASSERT_TRUE(test::press_keys(display, {"ctrl+s"}));
    const auto saved_by = std::chrono::steady_clock::now() + test::kDrawn;
    while (saved_lines() == saves && std::chrono::steady_clock::now() < saved_by) std::this_thread::sleep_for(20ms);
    ASSERT_GT(saved_lines(), saves) << "no save was logged";
    const Result<Show> file = load_project(dir / "gig.orvs");
    ASSERT_TRUE(file.ok());
    EXPECT_EQ(c.value(*file), c.kept) << "in the project file";
    EXPECT_TRUE(test::capture_window_when(display, window, test::shows_saved, test::kDrawn, &error)) << error;
    if (refused) {
      // The field keeps the keyboard after Ctrl+S: once left, it shows what
      // it had.
      ASSERT_TRUE(test::press_keys(display, {"Return"}));
      ASSERT_TRUE(test::move_pointer_in_window(display, window, 1230, 830));
      const std::optional<test::Image> after = test::capture_settled_window(display, window, 300ms, test::kDrawn, &error);
      ASSERT_TRUE(after) << error;
      EXPECT_EQ(after->differing(*before, c.x - 34, c.y - 12, c.x + 34, c.y + 12), 0) << "the field shows what it had";
    }
    if (HasFailure()) {
      if (auto shot = test::capture_window(display, window, &error)) shot->save_png(testing::TempDir() + "ctrl-s-typing.png");
      return;
    }
  }
  // All of it saved: the window closes without a question.
  ASSERT_TRUE(test::request_window_close(display, window));
  ASSERT_EQ(program->wait(20s), 0) << program->stderr_text();
}

// Keys, characters and clicks are taken in the order they came, however
// fast: what is typed before a click goes to the field that had the
// keyboard; a click that leaves a time field whose new time moves the row
// acts on the row it was aimed at.
TEST_F(ProgramTyping, InputIsTakenInTheOrderItCame) {
  test::write_file(dir / "settings.json", test::two_cue_settings());
  ASSERT_NO_FATAL_FAILURE(start());
  test::walk_input_order(xvfb_->display(), window, dir / "settings.json", testing::TempDir(), "orvane-input-order");
  ASSERT_TRUE(test::request_window_close(xvfb_->display(), window));
  ASSERT_EQ(program->wait(20s), 0) << program->stderr_text();
}

// Every key after a field counts, however quick: an undo right after
// Enter, typing after Ctrl+S, undo in a note entered again, an edit that
// ends as it began, and a click on a dialog's button right after the click
// that opened it.
TEST_F(ProgramTyping, EveryKeyAfterAFieldCounts) {
  test::write_file(dir / "settings.json", test::three_cue_settings((dir / "gig.orvs").string(), dir / "gig.orvs"));
  ASSERT_NO_FATAL_FAILURE(start(3));
  test::walk_every_key_counts(xvfb_->display(), window, dir / "settings.json", dir / "gig.orvs", testing::TempDir(),
                              "orvane-every-key");
  program->signal(SIGTERM);
  ASSERT_EQ(program->wait(20s), 0) << program->stderr_text();
}

// A note holding characters past U+FFFF, combining marks, right-to-left
// text and a NUL, typed at its end (a letter and an emoji) and saved: the
// project and the settings file hold exactly the note with what was typed.
TEST_F(ProgramTyping, ANoteOfEveryKindOfCharacterIsEditedAndSavedWhole) {
  const std::string settings = test::every_kind_of_character_settings((dir / "gig.orvs").string(), dir / "gig.orvs");
  test::write_file(dir / "settings.json", settings);
  ASSERT_NO_FATAL_FAILURE(start(1));
  ASSERT_NO_FATAL_FAILURE(test::edit_note_and_save(xvfb_->display(), window, dir / "gig.orvs", "Z🎆",
                                                   testing::TempDir() + "orvane-every-character.png"));
  ASSERT_TRUE(test::request_window_close(xvfb_->display(), window));
  ASSERT_EQ(program->wait(20s), 0) << "saved: the window closes without a question\n" << program->stderr_text();
  EXPECT_EQ(settings_file().cues.at(0).label, test::every_kind_of_character() + "Z🎆");
}

}  // namespace
}  // namespace orvane
