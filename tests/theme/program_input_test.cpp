// The program's own application in the program's GUI host on a private X
// server, given recorded keys, characters and clicks through the host's own
// window callbacks, played two ways: with pauses (each step once the window
// has settled), and queued as while the program stalls (every step arriving
// between two frames, the clicks where the paced run found their targets).
// Either way every key counts once: an undo right after Enter or Esc, what
// is typed after Ctrl+S, undo in a field entered again, an edit that ends
// as it began, and a click into a menu, list or dialog that the click
// before it opened.

// The program's GUI host is linked into these tests where the program is
// built (not in the sanitizer builds).
#if __has_include(<imgui_impl_glfw.h>)

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/gui/app_window.h"
#include "app/gui/gui_host.h"
#include "project/project_file.h"
#include "show/settings.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"
#include "theme/host_callbacks.h"
#include "theme/ui.h"
#include "util/utf8.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// What the window system reports, as the host's callbacks take it.
struct Report {
  enum class Kind { Key, Character, Button, Move } kind = Kind::Key;
  int code = 0;  // the key, the character or the button
  bool down = false;
  ImVec2 at{0, 0};  // a move: where to, in window units
};
using Reports = std::vector<Report>;

Reports operator+(Reports a, const Reports& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
Reports down(int key) { return {{Report::Kind::Key, key, true, {}}}; }
Reports up(int key) { return {{Report::Kind::Key, key, false, {}}}; }
Reports stroke(int key) { return down(key) + up(key); }
Reports with_ctrl(int key) { return down(GLFW_KEY_LEFT_CONTROL) + stroke(key) + up(GLFW_KEY_LEFT_CONTROL); }
// Small letters and digits each with its key; any other character as an
// input method gives it, alone.
Reports typing(std::string_view text) {
  Reports out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = 1;
    const char32_t c = decode_utf8(text, i, length);
    i += length;
    int key = GLFW_KEY_UNKNOWN;
    if (c >= 'a' && c <= 'z') key = GLFW_KEY_A + static_cast<int>(c - 'a');
    if (c >= '0' && c <= '9') key = GLFW_KEY_0 + static_cast<int>(c - '0');
    if (key != GLFW_KEY_UNKNOWN) out = out + down(key);
    out.push_back({Report::Kind::Character, static_cast<int>(c), false, {}});
    if (key != GLFW_KEY_UNKNOWN) out = out + up(key);
  }
  return out;
}

// One step of an operator: a click (the left button, or the right) on the
// item whose id text ends with `target`, or keys.
struct Step {
  std::string target;
  int button = 0;
  Reports keys;
};
Step click_on(std::string target) { return Step{std::move(target), 0, {}}; }
Step right_click_on(std::string target) { return Step{std::move(target), 1, {}}; }
Step keys(Reports reports) { return Step{{}, 0, std::move(reports)}; }

enum class Pace { Paused, Stalled };

// The program's application, given the steps once its window has settled:
// one at a time, each once the window has settled again (the targets found
// then are kept in `places`), or all at once, between two frames, clicking
// where `places` has the targets. Then the window closes.
class Replay final : public GuiApp {
 public:
  Replay(std::unique_ptr<GuiApp> app, const std::vector<Step>& steps, Pace pace, std::vector<ImVec2>& places)
      : app_(std::move(app)), steps_(steps), pace_(pace), places_(places) {
    ui::set_item_recorder(&recorder_);
  }
  ~Replay() override { ui::set_item_recorder(nullptr); }

  void before_frame() override { app_->before_frame(); }
  void raw_input_hook(WindowHost& host) override { app_->raw_input_hook(host); }
  std::array<float, 4> clear_color() const override { return app_->clear_color(); }
  bool layout_settling() const override { return app_->layout_settling(); }
  bool leave_fields_before_end() override { return app_->leave_fields_before_end(); }
  void terminate() override { app_->terminate(); }

  void update(WindowHost& host) override {
    recorder_.clear();
    app_->update(host);
    host.request_repaint();
    // Enough frames for the window to fit itself, a new character's fonts,
    // and a dialog opened by a command to settle.
    constexpr int kFramesPerStep = 40;
    if (++frames_ < kFramesPerStep) return;
    frames_ = 0;
    if (next_ == steps_.size() || (pace_ == Pace::Stalled && next_ > 0)) {
      host.close();
      return;
    }
    if (pace_ == Pace::Paused) {
      places_.resize(steps_.size());
      if (!steps_[next_].target.empty()) {
        const std::optional<ImVec2> place = find(steps_[next_].target);
        if (!place) {
          ADD_FAILURE() << "no item " << steps_[next_].target << " in the window";
          host.close();
          return;
        }
        places_[next_] = *place;
      }
      play(next_++);
    } else {
      for (; next_ < steps_.size(); ++next_) play(next_);
    }
  }

 private:
  // The middle of the item, in window units.
  std::optional<ImVec2> find(const std::string& target) const {
    const ImGuiIO& io = ImGui::GetIO();
    int width = 0, height = 0;
    glfwGetWindowSize(host_.window(), &width, &height);
    const float units = io.DisplaySize.x > 0.0f ? static_cast<float>(width) / io.DisplaySize.x : 1.0f;
    for (const ui::RecordedItem& item : recorder_.items()) {
      if (item.id_text.ends_with(target)) return ImVec2(item.centre().x * units, item.centre().y * units);
    }
    return std::nullopt;
  }

  void play(std::size_t index) {
    const Step& step = steps_[index];
    Reports reports = step.keys;
    if (!step.target.empty()) {
      reports = {{Report::Kind::Move, 0, false, places_.at(index)},
                 {Report::Kind::Button, step.button, true, {}},
                 {Report::Kind::Button, step.button, false, {}}};
    }
    for (const Report& r : reports) {
      switch (r.kind) {
        case Report::Kind::Key:
          host_.key(r.code, r.down);
          break;
        case Report::Kind::Character:
          host_.character(static_cast<unsigned int>(r.code));
          break;
        case Report::Kind::Button:
          host_.button(r.code, r.down);
          break;
        case Report::Kind::Move:
          host_.move(r.at.x, r.at.y);
          break;
      }
    }
  }

  std::unique_ptr<GuiApp> app_;
  const std::vector<Step>& steps_;
  Pace pace_;
  std::vector<ImVec2>& places_;
  ui::ItemRecorder recorder_;
  test::HostCallbacks host_;
  int frames_ = 0;
  std::size_t next_ = 0;
};

// A show of two cues in the Chinese interface: "n1" playing a clip, number
// "1", note "first", fading in over 1.5 s; "n2" playing a column. With
// `project`, saved as gig.orvs and unchanged; with `unsaved` too, changed
// since.
Settings two_cues(const fs::path& dir, bool project, bool unsaved = false) {
  Settings s = default_settings();
  s.lang = "zh";
  s.autoUpdate = false;
  s.opts.restPort = 1;
  for (const char* id : {"n1", "n2"}) {
    Cue c = new_cue();
    c.id = id;
    c.time = id == std::string("n1") ? "00:00:10:00" : "00:00:20:00";
    s.cues.push_back(c);
  }
  s.cues[0].num = "1";
  s.cues[0].label = "first";
  s.cues[0].action = Action::Clip;
  s.cues[0].fadeIn = 1.5f;
  if (project) {
    EXPECT_TRUE(save_project(dir / "gig.orvs", show_from_settings(s)).ok());
    s.project = dir / "gig.orvs";
    s.savedHash = show_hash(s);
    if (unsaved) s.cues[1].label = "changed";
  }
  return s;
}

struct Walk {
  const char* what;
  std::function<Settings(const fs::path& dir)> show;
  std::vector<Step> steps;
  // Checks the settings file the program left, and its project file.
  std::function<void(const Settings& settings, const Show* project)> check;
};

class ProgramInput : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb_.emplace();
    ASSERT_TRUE(xvfb_->running()) << xvfb_->error();
  }

  // Each case paused, then stalled.
  void run(const std::vector<Walk>& cases) {
    test::ScopedEnv display("DISPLAY", xvfb_->display());
    test::ScopedEnv update("ORVANE_UPDATE_URL", "https://127.0.0.1:1/update.txt");
    for (const Walk& c : cases) {
      std::vector<ImVec2> places;
      for (const Pace pace : {Pace::Paused, Pace::Stalled}) {
        SCOPED_TRACE(std::string(c.what) + (pace == Pace::Paused ? ", paused" : ", stalled"));
        test::TempDir dir;
        test::ScopedEnv app_data(test::kAppDataVariable, (dir / "config").string());
        Result<std::string> text = settings_to_json(c.show(dir.path()));
        ASSERT_TRUE(text.ok());
        test::write_file(dir / "settings.json", *text);
        WindowOptions options;
        options.title = "Orvane";
        options.width = 1240;
        options.height = 840;
        const Status<std::string> ran = run_gui(options, [&](WindowHost& host) {
          LaunchOptions launch;
          launch.settings_file = dir / "settings.json";
          // No audio devices are listed: nothing here listens.
          launch.wav_path = dir / "none.wav";
          return std::make_unique<Replay>(create_app(host, std::move(launch)), c.steps, pace, places);
        });
        ASSERT_TRUE(ran.ok()) << ran.error();
        if (HasFailure()) return;
        const auto settings = settings_from_json(test::read_file(dir / "settings.json"));
        ASSERT_TRUE(settings.ok());
        const Result<Show> project = load_project(dir / "gig.orvs");
        c.check(*settings, project.ok() ? &*project : nullptr);
        if (HasFailure()) return;
      }
    }
  }

  std::optional<test::Xvfb> xvfb_;
};

const Cue& cue_of(const Settings& s, std::string_view id) {
  for (const Cue& c : s.cues) {
    if (c.id == id) return c;
  }
  static const Cue none{};
  ADD_FAILURE() << "no cue " << id;
  return none;
}

// Undo and redo pressed right after Enter or Esc left the field act once:
// after a character the fonts did not have yet (drawing it first takes a
// while), three Ctrl+Z with Ctrl held, and Ctrl+Y after Esc.
TEST_F(ProgramInput, UndoAndRedoRightAfterAFieldIsLeftActOnce) {
  auto no_project = [](const fs::path& dir) { return two_cues(dir, false); };
  const std::vector<Walk> cases = {
      {"a new character, Enter, Ctrl+Z",
       no_project,
       {click_on("##label-n1"), keys(stroke(GLFW_KEY_END) + typing("龘") + stroke(GLFW_KEY_ENTER) + with_ctrl(GLFW_KEY_Z))},
       [](const Settings& s, const Show*) { EXPECT_EQ(cue_of(s, "n1").label, "first"); }},
      {"three edits, three Ctrl+Z with Ctrl held",
       no_project,
       {click_on("##label-n1"), keys(stroke(GLFW_KEY_END) + typing("a") + stroke(GLFW_KEY_ENTER)), click_on("##label-n1"),
        keys(stroke(GLFW_KEY_END) + typing("b") + stroke(GLFW_KEY_ENTER)), click_on("##label-n1"),
        keys(stroke(GLFW_KEY_END) + typing("c") + stroke(GLFW_KEY_ENTER) + down(GLFW_KEY_LEFT_CONTROL) + stroke(GLFW_KEY_Z) +
             stroke(GLFW_KEY_Z) + stroke(GLFW_KEY_Z) + up(GLFW_KEY_LEFT_CONTROL))},
       [](const Settings& s, const Show*) { EXPECT_EQ(cue_of(s, "n1").label, "first"); }},
      {"an edit undone, the field entered and left with Esc, Ctrl+Y",
       no_project,
       {click_on("##label-n1"), keys(stroke(GLFW_KEY_END) + typing("x") + stroke(GLFW_KEY_ENTER)), keys(with_ctrl(GLFW_KEY_Z)),
        click_on("##label-n1"), keys(stroke(GLFW_KEY_ESCAPE) + with_ctrl(GLFW_KEY_Y))},
       [](const Settings& s, const Show*) { EXPECT_EQ(cue_of(s, "n1").label, "firstx"); }},
  };
  run(cases);
}

// Ctrl+S while typing saves what was typed and leaves the field the
// keyboard: what is typed next goes on in it, in a note (stored as it is
// typed) and in the port (stored once the field is left).
TEST_F(ProgramInput, CtrlSWhileTypingSavesAndTheTypingGoesOn) {
  const std::vector<Walk> cases = {
      {"a note and the port, each saved halfway",
       [](const fs::path& dir) { return two_cues(dir, true); },
       {click_on("##label-n1"),
        keys(stroke(GLFW_KEY_END) + typing("abc") + with_ctrl(GLFW_KEY_S) + typing("def") + stroke(GLFW_KEY_ENTER)),
        click_on("##osc-port"), keys(with_ctrl(GLFW_KEY_A) + typing("71") + with_ctrl(GLFW_KEY_S) + typing("00") + stroke(GLFW_KEY_ENTER))},
       [](const Settings& s, const Show* project) {
         EXPECT_EQ(cue_of(s, "n1").label, "firstabcdef");
         EXPECT_EQ(s.port, 7100);
         ASSERT_NE(project, nullptr);
         EXPECT_EQ(project->cues.at(0).label, "firstabcdef");
         EXPECT_EQ(project->port, 71) << "saved as typed then";
       }},
  };
  run(cases);
}

// Undo in a field entered again goes back no further than this edit
// began: a note whose control character was deleted in the edit before
// never gets the stand-in the field showed for it.
TEST_F(ProgramInput, UndoInAFieldEnteredAgainStopsWhereTheEditBegan) {
  using namespace std::string_literals;
  std::vector<Walk> cases;
  for (const auto& [what, control] : {std::pair{"a tab", "\t"s}, std::pair{"a NUL", "\0"s}, std::pair{"an ESC", "\x1B"s}}) {
    cases.push_back(Walk{what,
                         [control](const fs::path& dir) {
                           Settings s = two_cues(dir, false);
                           s.cues[0].label = "a" + control + "b";
                           return s;
                         },
                         {click_on("##label-n1"), keys(stroke(GLFW_KEY_END) + stroke(GLFW_KEY_LEFT) + stroke(GLFW_KEY_BACKSPACE) +
                                                    stroke(GLFW_KEY_ENTER)),
                          click_on("##label-n1"),
                          keys(with_ctrl(GLFW_KEY_Z) + with_ctrl(GLFW_KEY_Z) + with_ctrl(GLFW_KEY_Z) + with_ctrl(GLFW_KEY_Z) +
                               with_ctrl(GLFW_KEY_Z) + with_ctrl(GLFW_KEY_Z) + stroke(GLFW_KEY_ENTER))},
                         [](const Settings& s, const Show*) { EXPECT_EQ(cue_of(s, "n1").label, "ab"); }});
  }
  run(cases);
}

// An edit of the note or the number that ends as it began leaves no undo
// step: one Ctrl+Z then undoes the number typed before it.
TEST_F(ProgramInput, AnEditThatEndsAsItBeganLeavesNoUndoStep) {
  std::vector<Walk> cases;
  const std::vector<std::pair<const char*, Reports>> ways = {
      {"x, Esc", typing("x") + stroke(GLFW_KEY_ESCAPE)},
      {"x, Backspace, Enter", typing("x") + stroke(GLFW_KEY_BACKSPACE) + stroke(GLFW_KEY_ENTER)},
      {"x, undone in the field, Enter", typing("x") + with_ctrl(GLFW_KEY_Z) + stroke(GLFW_KEY_ENTER)},
  };
  for (const auto& [what, edit] : ways) {
    cases.push_back(Walk{what, [](const fs::path& dir) { return two_cues(dir, false); },
                         {click_on("##num-n1"), keys(with_ctrl(GLFW_KEY_A) + typing("7") + stroke(GLFW_KEY_ENTER)),
                          click_on("##label-n1"), keys(stroke(GLFW_KEY_END) + edit), keys(with_ctrl(GLFW_KEY_Z))},
                         [](const Settings& s, const Show*) {
                           EXPECT_EQ(cue_of(s, "n1").num, "1") << "the number typed is undone";
                           EXPECT_EQ(cue_of(s, "n1").label, "first");
                         }});
  }
  run(cases);
}

// A click into a menu, list, menu of a field or dialog that the click
// before it opened acts on what is drawn where it lands, however soon it
// comes.
TEST_F(ProgramInput, AClickIntoWhatTheClickBeforeOpenedActs) {
  auto saved = [](const fs::path& dir) { return two_cues(dir, true); };
  const std::vector<Walk> cases = {
      {"New project, Don't save",
       [](const fs::path& dir) { return two_cues(dir, true, true); },
       {click_on("##file-menu"), click_on("##new-project"), click_on("##dialog-dont-save")},
       [](const Settings& s, const Show*) {
         EXPECT_TRUE(s.cues.empty()) << "a new project";
         EXPECT_FALSE(s.project.has_value());
       }},
      {"×, Delete", saved, {click_on("##del-n1"), click_on("##dialog-delete")},
       [](const Settings& s, const Show*) {
         ASSERT_EQ(s.cues.size(), 1u);
         EXPECT_EQ(s.cues[0].id, "n2");
       }},
      {"the action list, Play clip", saved, {click_on("##act-n2"), click_on("##act-item-1")},
       [](const Settings& s, const Show*) { EXPECT_EQ(cue_of(s, "n2").action, Action::Clip); }},
      {"the fade's menu, Fade in → 0", saved, {right_click_on("##fade0-n1"), click_on("##fade-reset-one")},
       [](const Settings& s, const Show*) { EXPECT_EQ(cue_of(s, "n1").fadeIn, 0.0f); }},
  };
  run(cases);
}

}  // namespace
}  // namespace orvane

#endif
