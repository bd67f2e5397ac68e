// The frame loop's logic without a window: keyboard shortcuts, menu commands,
// the rules behind the main window's body, the meters and the newly playing
// cue, with a clock the test moves.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>

#include "app/app_rig.h"
#include "app/cue_list_edit.h"
#include "app/main_view.h"
#include "app/menu_commands.h"
#include "i18n/language_guard.h"
#include "platform/utf8_path.h"
#include "project/project_file.h"
#include "support/scoped_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

Cue cue(const std::string& id, const std::string& time, const std::string& label = {}) {
  Cue c = new_cue();
  c.id = id;
  c.time = time;
  c.label = label;
  return c;
}

class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::set_env(test::kAppDataVariable, utf8_of(dir / "config"));
    (void)take_menu_commands();
    dialogs->hold(true);  // a dialog stays open until the test ends
  }
  void TearDown() override {
    dialogs->hold(false);
    app.reset();
    (void)take_menu_commands();
  }
  void start(Settings s = default_settings()) {
    Result<std::string> text = settings_to_json(s);
    ASSERT_TRUE(text.ok());
    test::write_file(dir / "settings.json", *text);
    LaunchOptions launch;
    launch.settings_file = dir / "settings.json";
    AppEnvironment env;
    env.dialogs = dialogs;
    env.capture = capture;
    env.now = [this] { return clock.now; };
    app = new_app(window, std::move(launch), std::move(env));
  }

  test::LanguageGuard language{Language::TraditionalChinese};
  test::TempDir dir;
  test::FakeWindow window;
  std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
  std::shared_ptr<test::FakeCapture> capture =
      std::make_shared<test::FakeCapture>(std::vector<test::FakeCapture::Device>{{"Main In", 2}});
  test::ManualClock clock;
  std::unique_ptr<AppState> app;
};

// ---- keyboard shortcuts

enum class Effect { None, SaveAs, Save, Open, New, Undo, Redo };

const char* effect_name(Effect e) {
  switch (e) {
    case Effect::None: return "none";
    case Effect::SaveAs: return "save-as dialog";
    case Effect::Save: return "save";
    case Effect::Open: return "open dialog";
    case Effect::New: return "new project";
    case Effect::Undo: return "undo";
    case Effect::Redo: return "redo";
  }
  return "?";
}

enum class Condition { Free, DialogPending, Locked, FieldFocused, FieldLeft };

struct ShortcutCase {
  const char* keys;
  ShortcutKeys pressed;
  // What happens when nothing stands in the way, with a dialog pending,
  // under the show lock, while a text field has the focus (in the next
  // frame, once what it holds is stored), and in the frame after a field
  // was left (Enter, Esc: in the next frame too).
  Effect free, pending, locked, focused, left;
};

TEST_F(FrameTest, KeyboardShortcutsByDialogLockAndFocus) {
  const ShortcutKeys ctrl{.ctrl = true};
  auto with = [](ShortcutKeys k, auto set) {
    set(k);
    return k;
  };
  const std::vector<ShortcutCase> cases = {
      {"Ctrl+Shift+S", with(ctrl, [](auto& k) { k.shift = k.s = true; }), Effect::SaveAs, Effect::None, Effect::SaveAs,
       Effect::SaveAs, Effect::SaveAs},
      {"Ctrl+S", with(ctrl, [](auto& k) { k.s = true; }), Effect::Save, Effect::None, Effect::Save, Effect::Save,
       Effect::Save},
      {"Ctrl+O", with(ctrl, [](auto& k) { k.o = true; }), Effect::Open, Effect::None, Effect::None, Effect::Open,
       Effect::Open},
      {"Ctrl+Shift+O", with(ctrl, [](auto& k) { k.o = k.shift = true; }), Effect::Open, Effect::None, Effect::None,
       Effect::Open, Effect::Open},
      {"Ctrl+N", with(ctrl, [](auto& k) { k.n = true; }), Effect::New, Effect::None, Effect::None, Effect::New,
       Effect::New},
      {"Ctrl+Z", with(ctrl, [](auto& k) { k.z = true; }), Effect::Undo, Effect::None, Effect::None, Effect::None,
       Effect::Undo},
      {"Ctrl+Shift+Z", with(ctrl, [](auto& k) { k.z = k.shift = true; }), Effect::Redo, Effect::None, Effect::None,
       Effect::None, Effect::Redo},
      {"Ctrl+Y", with(ctrl, [](auto& k) { k.y = true; }), Effect::Redo, Effect::None, Effect::None, Effect::None,
       Effect::Redo},
      {"Ctrl+Shift+Y", with(ctrl, [](auto& k) { k.y = k.shift = true; }), Effect::Redo, Effect::None, Effect::None,
       Effect::None, Effect::Redo},
      {"S alone", ShortcutKeys{.s = true}, Effect::None, Effect::None, Effect::None, Effect::None, Effect::None},
      {"Z alone", ShortcutKeys{.z = true}, Effect::None, Effect::None, Effect::None, Effect::None, Effect::None},
  };
  const std::vector<Cue> one = {cue("a", "00:00:01:00")};
  const std::vector<Cue> two = {cue("a", "00:00:01:00"), cue("b", "00:00:02:00")};
  const fs::path project = dir / "show.orvs";
  for (const ShortcutCase& c : cases) {
    for (Condition condition : {Condition::Free, Condition::DialogPending, Condition::Locked, Condition::FieldFocused,
                                Condition::FieldLeft}) {
      const Effect expected = condition == Condition::Free            ? c.free
                              : condition == Condition::DialogPending ? c.pending
                              : condition == Condition::Locked        ? c.locked
                              : condition == Condition::FieldFocused  ? c.focused
                                                                      : c.left;
      SCOPED_TRACE(std::string(c.keys) + " / condition " + std::to_string(static_cast<int>(condition)));
      dialogs = std::make_shared<test::ScriptedDialogs>();
      dialogs->hold(true);
      start();
      // A saved project of two cues; one undo step back to one cue, and for
      // the redo keys a redo step forward again from one cue.
      const bool redo_case = c.free == Effect::Redo;
      app->settings.cues = two;
      undo_push(app->undo_history, one, "test");
      forget_undo_key(app->undo_history);
      if (redo_case) undo(*app);
      save_project_file(*app, project);
      fs::remove(project);
      const std::vector<Cue> before = app->settings.cues;
      if (condition == Condition::DialogPending) app->pending = PendingModal{PendingModal::QuitBlocked{}};
      if (condition == Condition::Locked) app->settings.locked = true;

      FrameInput input;
      input.keys = c.pressed;
      input.widget_has_focus = condition == Condition::FieldFocused || condition == Condition::FieldLeft;
      input.widget_keeps_focus = condition == Condition::FieldFocused;
      if (input.widget_has_focus) {
        // Nothing yet: the field is left in this frame's drawing first (or,
        // for a save in place, takes what it holds and keeps the keyboard),
        // and the next frame acts.
        const FrameStart pressed = frame_begin(*app, input);
        EXPECT_EQ(pressed.drop_focus || pressed.take_typed, expected != Effect::None);
        EXPECT_EQ(pressed.take_typed, expected == Effect::Save);
        EXPECT_FALSE(app->file_job.has_value());
        EXPECT_TRUE(app->settings.project.has_value());
        EXPECT_FALSE(fs::exists(project));
        EXPECT_EQ(test::ids_of(app->settings.cues), test::ids_of(before));
        EXPECT_FALSE(frame_begin(*app).drop_focus);
      } else {
        handle_shortcuts(*app, input);
      }

      Effect seen = Effect::None;
      if (app->file_job) {
        dialogs->wait_shown(1);
        seen = dialogs->kinds().at(0) == FileDialogRequest::Kind::Save ? Effect::SaveAs : Effect::Open;
      } else if (!app->settings.project) {
        seen = Effect::New;
      } else if (fs::exists(project)) {
        seen = Effect::Save;
      } else if (test::ids_of(app->settings.cues) != test::ids_of(before)) {
        seen = app->settings.cues.size() < before.size() ? Effect::Undo : Effect::Redo;
      }
      EXPECT_STREQ(effect_name(seen), effect_name(expected));
      dialogs->hold(false);
      app.reset();
    }
  }
}

// What GLFW names the printable keys on a few layouts: the keys are numbered
// by their US positions; a key not listed gives its US text.
using Layout = std::map<int, std::string>;
std::function<std::string(int)> layout_of(Layout differences) {
  return [differences = std::move(differences)](int key) -> std::string {
    if (auto it = differences.find(key); it != differences.end()) return it->second;
    if (key >= 'A' && key <= 'Z') return std::string(1, static_cast<char>(key - 'A' + 'a'));
    return std::string(1, static_cast<char>(key));
  };
}

// The shortcuts' letters are the letters the keyboard's layout puts on the
// keys, not the US positions the keys are numbered by; a layout without
// Latin letters keeps the US positions.
TEST(ShortcutKeysOfALayout, AreTheLettersOnTheKeys) {
  const Layout us;
  const Layout qwertz = {{'Y', "z"}, {'Z', "y"}, {';', "ö"}};
  const Layout azerty = {{'Q', "a"}, {'A', "q"}, {'W', "z"}, {'Z', "w"}, {';', "m"}, {'M', ","}};
  const Layout russian = {{'Z', "я"}, {'Y', "н"}, {'S', "ы"}, {'O', "щ"}, {'N', "т"}, {'W', "ц"}};
  struct Case {
    const char* layout;
    const Layout* keys;
    int pressed;       // the key, by its US position
    char letter;       // the shortcut letter it gives, 0 for none
  };
  const std::vector<Case> cases = {
      {"US", &us, 'Z', 'z'},          {"US", &us, 'Y', 'y'},           {"US", &us, 'S', 's'},
      {"QWERTZ", &qwertz, 'Y', 'z'},  {"QWERTZ", &qwertz, 'Z', 'y'},   {"QWERTZ", &qwertz, 'S', 's'},
      {"AZERTY", &azerty, 'W', 'z'},  {"AZERTY", &azerty, 'Z', 0},     {"AZERTY", &azerty, 'Y', 'y'},
      {"AZERTY", &azerty, 'O', 'o'},  {"Russian", &russian, 'Z', 'z'}, {"Russian", &russian, 'Y', 'y'},
      {"Russian", &russian, 'N', 'n'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.layout) + ", key " + static_cast<char>(c.pressed));
    const LetterKeys letters(layout_of(*c.keys));
    const ShortcutKeys k = shortcut_keys(true, false, letters, [&](int key) { return key == c.pressed; });
    std::string seen;
    for (const auto& [letter, on] : {std::pair{'s', k.s}, std::pair{'o', k.o}, std::pair{'n', k.n},
                                     std::pair{'z', k.z}, std::pair{'y', k.y}}) {
      if (on) seen += letter;
    }
    EXPECT_EQ(seen, c.letter ? std::string(1, c.letter) : std::string());
    EXPECT_TRUE(k.ctrl);
  }
  // The keys of the text fields' own shortcuts follow the same letters.
  EXPECT_EQ(LetterKeys(layout_of(azerty)).key('a'), 'Q');
  EXPECT_EQ(LetterKeys(layout_of(azerty)).key('m'), ';');
  EXPECT_EQ(LetterKeys(layout_of(qwertz)).key('x'), 'X');
  EXPECT_EQ(LetterKeys().key('z'), 'Z');
}

// ---- menu commands

TEST_F(FrameTest, MenuCommandsUnderTheLockWhileADialogIsPendingAndWhileTyping) {
  start();
  const fs::path other = dir / "other.orvs";
  Show show;
  show.port = 7000;
  show.cues = {cue("x", "00:00:09:00")};
  ASSERT_TRUE(save_project(other, show).ok());

  struct Case {
    MenuCommand command;
    bool refused_under_lock;
    std::function<bool()> happened;
  };
  auto kind = [](MenuCommandKind k) { return MenuCommand::of(k); };
  const std::vector<Case> cases = {
      {kind(MenuCommandKind::NewProject), true, [&] { return app->settings.cues.empty(); }},
      {kind(MenuCommandKind::Open), true, [&] { return app->file_job.has_value(); }},
      {MenuCommand{static_cast<std::uint8_t>(MenuCommandKind::OpenRecent), 0, 0}, true,
       [&] { return app->settings.project == other; }},
      {kind(MenuCommandKind::ClearRecent), true, [&] { return app->settings.recent.empty(); }},
      {kind(MenuCommandKind::SaveAs), false, [&] { return app->file_job.has_value(); }},
      {kind(MenuCommandKind::AutoBackups), false, [&] { return app->backups_window_open; }},
      {kind(MenuCommandKind::AdvancedSettings), false, [&] { return app->advanced_window_open; }},
      {kind(MenuCommandKind::UserGuide), false, [&] { return app->user_guide_page == std::size_t{0}; }},
      {kind(MenuCommandKind::CheckForUpdates), false,
       [&] { return app->update_window_open && app->last_update_check == clock.now; }},
      {MenuCommand{static_cast<std::uint8_t>(MenuCommandKind::SetLanguage), 4, 0}, false,
       [&] { return current_language() == Language::Korean && app->settings.lang == "ko"; }},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    for (int condition = 0; condition < 4; ++condition) {  // free, locked, dialog pending, a field typed in
      SCOPED_TRACE("command " + std::to_string(i) + " condition " + std::to_string(condition));
      set_language(Language::TraditionalChinese);
      app->settings.cues = {cue("a", "00:00:01:00")};
      app->settings.project.reset();
      app->settings.savedHash = show_hash(app->settings);  // nothing unsaved: no question asked
      app->settings.recent = {other};
      app->settings.locked = condition == 1;
      app->pending.reset();
      if (condition == 2) app->pending = PendingModal{PendingModal::QuitBlocked{}};
      app->file_job.reset();
      app->backups_window_open = app->advanced_window_open = app->update_window_open = false;
      app->user_guide_page.reset();
      app->last_update_check.reset();
      app->settings_dirty_at.reset();

      push_menu_command(cases[i].command);
      if (condition == 3) {
        // It waits one frame, in which the field is left.
        FrameInput typing;
        typing.widget_has_focus = true;
        EXPECT_TRUE(frame_begin(*app, typing).drop_focus);
        EXPECT_FALSE(cases[i].happened());
        EXPECT_FALSE(frame_begin(*app).drop_focus);
      } else {
        dispatch_menu_commands(*app);
      }
      const bool expected = condition == 0 || condition == 3 || (condition == 1 && !cases[i].refused_under_lock);
      EXPECT_EQ(cases[i].happened(), expected);
      EXPECT_TRUE(take_menu_commands().empty()) << "a command is never kept for later";
      EXPECT_TRUE(app->after_leaving.empty());
    }
  }
}

TEST_F(FrameTest, MenuCommandEdgeCases) {
  start();
  // A command that opens a dialog drops the ones after it in the same frame.
  app->settings.cues = {cue("a", "00:00:01:00")};
  app->settings.project = dir / "show.orvs";  // never saved: a new project asks first
  push_menu_command(MenuCommand::of(MenuCommandKind::NewProject));
  push_menu_command(MenuCommand::of(MenuCommandKind::AutoBackups));
  dispatch_menu_commands(*app);
  ASSERT_TRUE(app->pending.has_value());
  EXPECT_FALSE(app->backups_window_open);
  app->pending.reset();
  dispatch_menu_commands(*app);
  EXPECT_FALSE(app->backups_window_open) << "dropped, not kept";

  // An open-recent index beyond the list does nothing.
  app->settings.recent = {dir / "a.orvs"};
  push_menu_command(MenuCommand{static_cast<std::uint8_t>(MenuCommandKind::OpenRecent), 0, 1});
  dispatch_menu_commands(*app);
  EXPECT_EQ(app->settings.recent.size(), 1u);
  EXPECT_FALSE(app->pending.has_value());

  // The language already in use changes nothing, not even the save stamp.
  set_language(Language::English);
  app->settings.lang = "en";
  app->settings_dirty_at.reset();
  push_menu_command(MenuCommand{static_cast<std::uint8_t>(MenuCommandKind::SetLanguage), 1, 0});
  dispatch_menu_commands(*app);
  EXPECT_FALSE(app->settings_dirty_at.has_value());
  // A stored value beyond the last language stands for the first one.
  push_menu_command(MenuCommand{static_cast<std::uint8_t>(MenuCommandKind::SetLanguage), 9, 0});
  dispatch_menu_commands(*app);
  EXPECT_EQ(current_language(), Language::TraditionalChinese);
  EXPECT_EQ(app->settings.lang, "zh");
  EXPECT_TRUE(app->settings_dirty_at.has_value());

  // The user guide keeps the page it shows.
  app->user_guide_page = 5;
  push_menu_command(MenuCommand::of(MenuCommandKind::UserGuide));
  dispatch_menu_commands(*app);
  EXPECT_EQ(app->user_guide_page, std::size_t{5});
}

TEST(RecentDisplayName, SharedFileNamesShowTheirFolder) {
  const std::vector<fs::path> recent = {"/shows/a/show.orvs", "/shows/b/show.orvs", "/x/gig.orvs", "/top.orvs",
                                        "/y/top.orvs"};
  EXPECT_EQ(recent_display_name(recent[0], recent), "show.orvs — a");
  EXPECT_EQ(recent_display_name(recent[1], recent), "show.orvs — b");
  EXPECT_EQ(recent_display_name(recent[2], recent), "gig.orvs");
  // Shared, but the root has no folder name to add.
  EXPECT_EQ(recent_display_name(recent[3], recent), "top.orvs");
  EXPECT_EQ(recent_display_name(recent[4], recent), "top.orvs — y");
  // Entries without a file name count as equal.
  const std::vector<fs::path> roots = {"/", "/"};
  EXPECT_EQ(recent_display_name(roots[0], roots), "");
}

// ---- the body's rules

TEST(MainView, ReadoutSizeAndPlaces) {
  const float w72 = 400.0f;  // width of "00:00:00:00" at 72 pt
  EXPECT_FLOAT_EQ(readout_size(400.0f, 1, w72), 36.0f);   // narrow
  EXPECT_FLOAT_EQ(readout_size(3000.0f, 1, w72), 72.0f);  // wide
  EXPECT_FLOAT_EQ(readout_size(276.0f + 300.0f, 1, w72), 54.0f);
  // Two inputs: (W − 280) × 72 / (2 × w72).
  EXPECT_FLOAT_EQ(readout_size(280.0f + 720.0f, 2, w72), 64.8f);
  EXPECT_FLOAT_EQ(readout_size(600.0f, 2, w72), 36.0f);

  TransportInput in;
  in.left = 22.0f;
  in.top = 60.0f;
  in.right = 1218.0f;
  in.count = 2;
  in.size = 50.0f;
  in.text_height = 60.0f;
  in.text_widths = {300.0f, 280.0f};
  in.auto_label_width = 80.0f;
  in.auto_state_width = 110.0f;
  const TransportLayout two = transport_layout(in);
  EXPECT_FLOAT_EQ(two.height, 88.0f);
  ASSERT_EQ(two.readouts.size(), 2u);
  EXPECT_FLOAT_EQ(two.readouts[0].x, 22.0f);
  EXPECT_FLOAT_EQ(two.readouts[0].width, 360.0f);
  // Readout 2 ends where the auto-trigger block begins: N = right − (110 + 12 + 46) − 30.
  const float n = 1218.0f - (110.0f + 12.0f + 46.0f) - 30.0f;
  EXPECT_FLOAT_EQ(two.readouts[1].x, n - 280.0f);
  EXPECT_FLOAT_EQ(two.readouts[1].width, 360.0f);
  EXPECT_FLOAT_EQ(two.text_shift, 3.0f);  // 50 × 0.058 rounded
  ASSERT_TRUE(two.divider);
  EXPECT_FLOAT_EQ(two.divider_x, std::round((22.0f + 300.0f + n - 280.0f) / 2.0f));
  EXPECT_FLOAT_EQ(two.divider_bottom, 60.0f + 88.0f - 0.18f * 60.0f);
  EXPECT_FLOAT_EQ(two.divider_top, two.divider_bottom - 0.73f * 50.0f);
  EXPECT_FLOAT_EQ(two.switch_left, 1218.0f - 240.0f);
  // 0.18 × 60 − 4 = 6.8, rounded to 1/32 point: 6.8125.
  EXPECT_FLOAT_EQ(two.switch_top, 60.0f + 88.0f - 6.8125f - 40.0f);

  in.count = 1;
  in.text_widths = {300.0f};
  const TransportLayout one = transport_layout(in);
  EXPECT_FLOAT_EQ(one.height, 60.0f);
  EXPECT_EQ(one.readouts.size(), 1u);
  EXPECT_FALSE(one.divider);
}

TEST_F(FrameTest, SaveStateAndTitle) {
  start();
  struct Case {
    bool project;
    bool cues;
    int saved;  // 0 none, 1 equal, 2 another
    SaveState expected;
  };
  const Case cases[] = {
      {false, false, 0, SaveState::None},   {false, true, 0, SaveState::Unsaved}, {false, true, 1, SaveState::None},
      {true, false, 0, SaveState::Unsaved}, {true, true, 1, SaveState::Saved},    {true, true, 2, SaveState::Unsaved},
      {true, false, 1, SaveState::Saved},
  };
  for (const Case& c : cases) {
    app->settings.project = c.project ? std::optional<fs::path>(dir / "Gala Night.orvs") : std::nullopt;
    app->settings.cues = c.cues ? std::vector<Cue>{cue("a", "00:00:01:00")} : std::vector<Cue>{};
    app->settings.savedHash.reset();
    if (c.saved == 1) app->settings.savedHash = show_hash(app->settings);
    if (c.saved == 2) app->settings.savedHash = show_hash(app->settings) + 1;
    EXPECT_EQ(save_state(*app), c.expected) << c.project << c.cues << c.saved;
    EXPECT_EQ(project_title(*app), c.project ? "Gala Night" : "未命名");
    // Text typed into a field, not yet its value: a project is not saved.
    const SaveState typing = c.project ? SaveState::Unsaved : c.expected;
    EXPECT_EQ(save_state(*app, true), typing) << c.project << c.cues << c.saved;
  }
}

TEST_F(FrameTest, PlayingBannerAndCueAreaHeight) {
  start();
  app->settings.cues = {cue("a", "00:00:01:00", "Intro"), cue("b", "00:00:02:00", ""), cue("c", "00:00:03:00", "X")};
  WorkerStatus status;
  EXPECT_TRUE(playing_banner(*app, status).empty());
  status.playing_ids = {"b", "a"};  // the banner follows the cue list's order
  EXPECT_EQ(playing_banner(*app, status), (std::vector<std::string>{"Intro", "00:00:02:00"}));

  EXPECT_FLOAT_EQ(cue_area_height(600.0f, true, 8.0f), 600.0f - 71.0f);
  EXPECT_FLOAT_EQ(cue_area_height(600.0f, false, 8.0f), 600.0f);
  EXPECT_FLOAT_EQ(cue_area_height(200.0f, true, 8.0f), 160.0f);
}

// Whatever the room, the banner shows every playing cue or ends in "…",
// also where the cut falls right after a whole cue name or inside a " + ".
TEST(PlayingBanner, NamesEveryCueOrEndsInAnEllipsis) {
  // One point per character.
  const auto measure = [](std::string_view s) {
    float w = 0.0f;
    for (std::size_t i = 0; i < s.size(); ++i) w += (static_cast<unsigned char>(s[i]) & 0xC0) != 0x80 ? 1.0f : 0.0f;
    return w;
  };
  const std::vector<std::string> four = {"Column with three ends", "B", "第三幕", "00:00:04:00"};
  const std::string whole = "▶ Column with three ends + B + 第三幕 + 00:00:04:00";
  struct Case {
    float room;
    std::vector<BannerSpan> spans;
  };
  const Case cases[] = {
      {48.0f, {{"▶ ", false}, {"Column with three ends", false}, {" + ", true}, {"B", false}, {" + ", true},
               {"第三幕", false}, {" + ", true}, {"00:00:04:00", false}}},
      {25.0f, {{"▶ ", false}, {"Column with three ends", false}, {"…", false}}},
      {27.0f, {{"▶ ", false}, {"Column with three ends", false}, {" +", true}, {"…", false}}},
      {12.0f, {{"▶ ", false}, {"Column wi", false}, {"…", false}}},
      {3.0f, {{"▶ ", false}, {"…", false}}},
      {2.9f, {}},
  };
  for (const Case& c : cases) {
    const FittedBanner b = fit_playing_banner(four, c.room, measure);
    EXPECT_EQ(b.whole, whole);
    EXPECT_EQ(b.spans, c.spans) << c.room;
    EXPECT_EQ(b.cut, !c.spans.empty() && c.spans.back().text == "…") << c.room;
  }
  for (float room = 0.0f; room <= 50.0f; room += 0.5f) {
    const FittedBanner b = fit_playing_banner(four, room, measure);
    std::string shown;
    for (const BannerSpan& span : b.spans) shown += span.text;
    EXPECT_LE(measure(shown), room);
    if (b.spans.empty() || shown == whole) continue;
    ASSERT_TRUE(b.cut) << room;
    ASSERT_TRUE(shown.ends_with("…")) << room << ": " << shown;
    EXPECT_TRUE(whole.starts_with(shown.substr(0, shown.size() - std::string_view("…").size()))) << room;
  }
  EXPECT_TRUE(fit_playing_banner({}, 100.0f, measure).spans.empty());
}

// ---- meters and the newly playing cue

TEST_F(FrameTest, MeterHoldsItsPeakThenDecays) {
  start();
  app->ltc_stats[0]->raise_peak(0.5f);
  update_meters(*app);
  EXPECT_FLOAT_EQ(app->meter_level[0], 0.5f);
  clock.advance(120ms);  // exactly 120 ms does not count yet
  update_meters(*app);
  EXPECT_FLOAT_EQ(app->meter_level[0], 0.5f);
  clock.advance(1ms);
  update_meters(*app);
  EXPECT_FLOAT_EQ(app->meter_level[0], 0.425f);
  update_meters(*app);
  EXPECT_FLOAT_EQ(app->meter_level[0], 0.36125f);
  // A smaller peak than the decayed level keeps the level.
  app->ltc_stats[0]->raise_peak(0.1f);
  update_meters(*app);
  EXPECT_FLOAT_EQ(app->meter_level[0], 0.36125f * 0.85f);
  EXPECT_EQ(app->meter_peak_at[0], clock.now);
  EXPECT_FLOAT_EQ(app->meter_level[1], 0.0f);
}

TEST_F(FrameTest, ScrollsToTheNewlyPlayingCue) {
  start();
  app->settings.cues = {cue("a", "00:00:01:00"), cue("b", "00:00:02:00"), cue("c", "00:00:03:00")};
  WorkerStatus status;
  // Two cues start in the same frame: the one higher in the list.
  status.playing_ids = {"c", "b"};
  note_newly_playing(*app, status);
  EXPECT_EQ(app->scroll_to_cue, "b");
  app->scroll_to_cue.reset();
  note_newly_playing(*app, status);
  EXPECT_FALSE(app->scroll_to_cue.has_value()) << "nothing new";
  // One starts later: that one, though others play above it.
  status.playing_ids = {"c", "b", "a"};
  note_newly_playing(*app, status);
  EXPECT_EQ(app->scroll_to_cue, "a");
  app->scroll_to_cue.reset();
  // A cue that stops gives nothing to scroll to.
  status.playing_ids = {"a"};
  note_newly_playing(*app, status);
  EXPECT_FALSE(app->scroll_to_cue.has_value());
  EXPECT_EQ(app->prev_playing_ids, status.playing_ids);
}

// ---- close, termination and the redraw of dialog jobs

TEST_F(FrameTest, TerminationBacksUpAChangedShowWithoutAsking) {
  Settings s = default_settings();
  s.locked = true;
  s.project = dir / "show.orvs";
  s.cues = {cue("a", "00:00:01:00")};
  start(s);
  app->settings.cues.push_back(cue("b", "00:00:02:00"));
  mark_settings_changed(*app);
  prepare_for_termination(*app);
  EXPECT_FALSE(app->pending.has_value());
  EXPECT_FALSE(app->settings_dirty_at.has_value()) << "the pending change is saved";
  const auto backups = list_backups(dir / "backups", app->settings.project);
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].cue_count, 2u);
}

TEST_F(FrameTest, DialogJobsAskForAFrameWhenTheyEnd) {
  start();
  dialogs->hold(false);
  dialogs->answer(std::nullopt);
  const int before = window.thread_repaints->load();
  save_as_dialog(*app);
  dialogs->wait_shown(1);
  test::poll_until([&] { return window.thread_repaints->load() != before; }, [] {});
  EXPECT_GT(window.thread_repaints->load(), before);
}

}  // namespace
}  // namespace orvane
