// The whole window, frame by frame as the program draws it, driven headless
// as an operator would: menus, the top bar, the dialogs and the Auto backups
// window, with the worker's commands read from a tap.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <thread>

#include "app/app_rig.h"
#include "app/menu_commands.h"
#include "app/updater_state.h"
#include "i18n/language_guard.h"
#include "panels/app_frame.h"
#include "platform/utf8_path.h"
#include "project/project_file.h"
#include "support/ltc_fixture.h"
#include "support/scoped_env.h"
#include "support/ui/ui_driver.h"
#include "theme/fonts.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::UiDriver;

// Builds a cue from new_cue() with only the id, the timecode and the label set; the label is empty
// unless given, and BannerNamesThePlayingCues relies on an empty label to see the banner fall back
// to the cue's time.
Cue cue(const std::string& id, const std::string& time, const std::string& label = {}) {
  Cue c = new_cue();
  c.id = id;
  c.time = time;
  c.label = label;
  return c;
}

// Each test gets its own temporary folder, a fake window, scripted dialogs, a fake capture that
// offers one device "Main In" with two channels, and a manual clock. Nothing runs until start()
// writes the settings and launches the app.
class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The app-data variable is pointed into the temporary folder, and the menu-command queue is
    // drained. That queue is reached through free functions, so commands left from an earlier test
    // would otherwise be taken in this one's first frame.
    test::set_env(test::kAppDataVariable, utf8_of(dir / "config"));
    (void)take_menu_commands();
  }
  // Order matters here: the UI driver goes first because its frame callbacks reach into app. The
  // dialogs stop holding before the app is destroyed, and commands pushed during the test are
  // drained last.
  void TearDown() override {
    ui.reset();
    dialogs->hold(false);
    app.reset();
    (void)take_menu_commands();
  }
  // Settings reach the app the way a real launch gets them, serialized to settings.json and named
  // in the launch options. A language of "zh" is written as "en"; any other language passes
  // through unchanged.
  void start(Settings s, LaunchOptions launch = {}) {
    s.lang = s.lang == "zh" ? "en" : s.lang;
    // With the REST port set to 1, deck reads find nothing listening. The deck-list job that
    // new_app starts is then dropped, so no deck list arrives behind the test's back.
    s.opts.restPort = 1;  // deck reads find nothing listening
    Result<std::string> text = settings_to_json(s);
    ASSERT_TRUE(text.ok());
    test::write_file(dir / "settings.json", *text);
    launch.settings_file = dir / "settings.json";
    AppEnvironment env;
    env.dialogs = dialogs;
    env.capture = capture;
    // The app's notion of now is the fixture's manual clock, so time only moves when a test
    // changes clock.now.
    env.now = [this] { return clock.now; };
    app = new_app(window, std::move(launch), std::move(env));
    app->deck_list_job.reset();
    // The tap is attached once the app exists, so that the worker's commands can be read and its
    // status set from the test.
    tap.emplace(*app);
    ui = std::make_unique<UiDriver>();
    // Before every frame app_frame_prepare runs, then app_frame draws. Three frames are run so the
    // window has been drawn before the test acts on it.
    ui->set_before_frame([this] { app_frame_prepare(*app); });
    ui->set_draw([this] { app_frame(*app); });
    ui->frames(3);
  }
  void start() { start(default_settings()); }
  std::vector<std::string> texts() { return ui->texts(); }
  // Matches only a whole drawn text, not a piece of one, so "Saved" does not match "● Unsaved".
  bool shows_text(const std::string& text) {
    for (const std::string& t : ui->texts()) {
      if (t == text) return true;
    }
    return false;
  }

  test::LanguageGuard language{Language::English};
  test::TempDir dir;
  test::FakeWindow window;
  // Dialogs and capture are shared pointers that start() reads at launch. A test can swap either
  // one before calling start(), as the dialog and hash-name tests do.
  std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
  std::shared_ptr<test::FakeCapture> capture =
      std::make_shared<test::FakeCapture>(std::vector<test::FakeCapture::Device>{{"Main In", 2}});
  test::ManualClock clock;
  std::unique_ptr<AppState> app;
  std::optional<test::WorkerTap> tap;
  std::unique_ptr<UiDriver> ui;
};

// ---- menus and the top bar

TEST_F(MainWindowTest, FileMenuItemsPushTheirCommandsAndTheLockGreysOutTheProjectOnes) {
  Settings s = default_settings();
  s.cues = {cue("a", "00:00:01:00")};
  // The project is saved and its hash is stored as the saved hash, so the app starts with nothing
  // unsaved.
  s.project = dir / "show.orvs";
  s.recent = {dir / "show.orvs"};
  start(s);
  ASSERT_TRUE(save_project(dir / "show.orvs", show_from_settings(app->settings)).ok());
  app->settings.savedHash = show_hash(app->settings);

  // Clicking the button opens the File menu, and every project item in it is enabled while
  // unlocked.
  ui->click("File", "button");
  for (const char* item : {"New project", "Open…", "Save", "Save as…", "Auto backups…"}) {
    EXPECT_TRUE(ui->get(item, "menu-item").enabled) << item;
  }
  EXPECT_TRUE(ui->get("Open recent", "menu").enabled);
  // Auto backups opens a window of its own, checked both by its flag and by its drawn title.
  ui->click("Auto backups…", "menu-item");
  EXPECT_TRUE(app->backups_window_open);
  EXPECT_TRUE(ui->has("Auto backups"));  // the window's title

  // Under the lock the project items are greyed out and do nothing.
  app->settings.locked = true;
  // With the lock on, New project, Open and Open recent are greyed out, but Save stays enabled.
  ui->click("File", "button");
  EXPECT_FALSE(ui->get("New project", "menu-item").enabled);
  EXPECT_FALSE(ui->get("Open…", "menu-item").enabled);
  EXPECT_FALSE(ui->get("Open recent", "menu").enabled);
  EXPECT_TRUE(ui->get("Save", "menu-item").enabled);
  // A click on the greyed-out New project leaves the one cue and the project path as they were.
  ui->click("New project", "menu-item");
  EXPECT_EQ(app->settings.cues.size(), 1u);
  EXPECT_EQ(app->settings.project, dir / "show.orvs");
  // The saved file is removed, so the later exists() check proves that Save under the lock wrote
  // it again.
  fs::remove(dir / "show.orvs");
  ui->click_nowhere();  // the menu stays open after a click on a greyed-out item
  ui->click("File", "button");
  ui->click("Save", "menu-item");
  EXPECT_TRUE(fs::exists(dir / "show.orvs")) << "Save still works under the lock";

  // Help and Settings.
  ui->click("Help", "button");
  ui->click("User guide", "menu-item");
  // User guide opens the guide at its first page, index 0.
  EXPECT_EQ(app->user_guide_page, std::size_t{0});
  ui->click("Settings", "button");
  ui->click("Advanced settings…", "menu-item");
  EXPECT_TRUE(app->advanced_window_open);
}

// Only b's project file exists on disk. The menu labels each recent entry as "file name — folder
// name" and shows the full path as the tooltip.
TEST_F(MainWindowTest, RecentProjectsAndClearingThem) {
  Settings s = default_settings();
  s.recent = {dir / "a" / "show.orvs", dir / "b" / "show.orvs"};
  Show other;
  other.port = 7000;
  other.cues = {cue("x", "00:00:04:00")};
  fs::create_directories(dir / "b");
  ASSERT_TRUE(save_project(dir / "b" / "show.orvs", other).ok());
  start(s);
  ui->click("File", "button");
  // Hovering opens the submenu, and two frames let it appear before its items are looked up.
  ui->hover("Open recent", "menu");
  ui->frames(2);
  ASSERT_TRUE(ui->has("show.orvs — a", "menu-item"));
  ui->hover("show.orvs — b", "menu-item");
  EXPECT_EQ(ui->tooltip(), (dir / "b" / "show.orvs").string());
  // Opening b loads its show: the project path becomes b's and its single cue "x" replaces the
  // default cues.
  ui->click("show.orvs — b", "menu-item");
  EXPECT_EQ(app->settings.project, dir / "b" / "show.orvs");
  EXPECT_EQ(test::ids_of(app->settings.cues), std::vector<std::string>{"x"});

  ui->click("File", "button");
  ui->hover("Open recent", "menu");
  ui->frames(2);
  // Clear Menu empties the recent list. With nothing in it, Open recent is greyed out the next
  // time File opens.
  ui->click("Clear Menu", "menu-item");
  EXPECT_TRUE(app->settings.recent.empty());
  ui->click("File", "button");
  EXPECT_FALSE(ui->get("Open recent", "menu").enabled);
}

// Names from the operator or from outside that hold "##" or "###" (where
// the toolkit's labels start a hidden id) are drawn whole, and two names
// that differ only after such marks are two items that look different:
// Arena's decks in a cue's deck cell and list, the recent projects, the
// audio devices.
TEST_F(MainWindowTest, NamesHoldingHashesAreDrawnWhole) {
  Settings s = default_settings();
  s.showInput = true;
  // The three recent paths hold "##" and "###" at different places. Only show###b.orvs is written
  // to disk, so only it can be opened.
  s.recent = {dir / "show##a.orvs", dir / "show###b.orvs", dir / "x##y###z.orvs"};
  Show other;
  Cue c = cue("c", "00:00:01:00");
  c.action = Action::Clip;
  c.deck = 11;
  c.deckName = "M##h";
  other.cues = {c};
  ASSERT_TRUE(save_project(dir / "show###b.orvs", other).ok());
  // The capture is replaced before start() so the app lists two devices whose names differ only
  // after "##".
  capture = std::make_shared<test::FakeCapture>(std::vector<test::FakeCapture::Device>{{"Mic##1", 2}, {"Mic##2", 2}});
  start(s);

  ui->click("File", "button");
  ui->hover("Open recent", "menu");
  ui->frames(2);
  // drew_whole checks that the full name, hashes included, was drawn and not cut at the hidden-id
  // mark.
  for (const char* name : {"show##a.orvs", "show###b.orvs", "x##y###z.orvs"}) {
    EXPECT_TRUE(ui->drew_whole(name)) << name;
  }
  ui->click("show###b.orvs", "menu-item");
  EXPECT_EQ(app->settings.project, dir / "show###b.orvs");

  // Arena's deck list is set directly, and entries are drawn as "deck number · name". X##1 and
  // X##2 differ only after "##" yet must be two separate items.
  app->arena_decks = {{"M##h", 11, false}, {"X##1", 1, false}, {"X##2", 2, false}, {"A###b", 3, false}};
  ui->frames(2);
  EXPECT_TRUE(ui->drew_whole("11 · M##h")) << "the deck cell";
  ui->click("##deck-c", "combo");
  for (const char* entry : {"11 · M##h", "1 · X##1", "2 · X##2", "3 · A###b"}) {
    EXPECT_TRUE(ui->drew_whole(entry)) << entry;
    EXPECT_TRUE(ui->has(entry, "item")) << entry;
  }
  // Picking an entry sets both the cue's deck name and its deck number, here 2.
  ui->click("2 · X##2", "item");
  EXPECT_EQ(app->settings.cues.at(0).deckName, "X##2");
  EXPECT_EQ(app->settings.cues.at(0).deck, 2u);

  // The device list is read beside the frames: it is in before the list opens.
  for (int i = 0; i < 1000 && app->device_list_job; ++i) {
    // The loop allows 1000 rounds of 10 ms, which is the 10 s named in the failure message. Each
    // round also runs a frame so the finished job is taken in.
    std::this_thread::sleep_for(10ms);
    ui->frames(1);
  }
  ASSERT_FALSE(app->device_list_job) << "the device list was not read within 10 s";
  ui->click("##device-1", "combo");
  std::vector<std::string> devices;
  // Device entries are picked out by "##device-" in their id text. Exactly two must be found, with
  // different labels, each starting with "Mic##" and drawn whole.
  for (const ui::RecordedItem& item : ui->items()) {
    if (item.kind == "item" && item.id_text.find("##device-") != std::string::npos) devices.push_back(item.label);
  }
  ASSERT_EQ(devices.size(), 2u);
  EXPECT_NE(devices[0], devices[1]);
  for (const std::string& device : devices) {
    EXPECT_TRUE(device.starts_with("Mic##")) << device;
    EXPECT_TRUE(ui->drew_whole(device)) << device;
  }
}

TEST_F(MainWindowTest, ToggleHidesItsPanelAndClearsTheMinimumSize) {
  start();
  ASSERT_TRUE(ui->has("##status-log"));
  // The test pretends that 870×480 was the last minimum size sent. Hiding the log must forget it
  // and send a new one that is less than 480 tall.
  app->min_size_sent = std::pair{870.0f, 480.0f};
  // The icon's recorded text is empty while its panel is shown, and "active" once it is hidden.
  EXPECT_EQ(ui->get("##toggle-log", "icon").text, "");  // not lit while shown
  ui->hover("##toggle-log", "icon");
  EXPECT_EQ(ui->tooltip(), "Hide the log at the bottom");
  const std::size_t sent_before = window.min_sizes.size();
  ui->click("##toggle-log", "icon");
  EXPECT_FALSE(app->settings.showLog);
  // The minimum size was forgotten, and the next frame sent the new one.
  ASSERT_GT(window.min_sizes.size(), sent_before);
  EXPECT_LT(window.min_sizes.back().second, 480.0f);
  // Hiding the log also counts as a settings change, which settings_dirty_at records.
  EXPECT_TRUE(app->settings_dirty_at.has_value());
  EXPECT_FALSE(ui->has("##status-log"));
  EXPECT_EQ(ui->get("##toggle-log", "icon").text, "active");
  EXPECT_EQ(ui->tooltip(), "Log hidden. Click to show");

  // The cue area takes the log's place.
  const ui::RecordedItem& area = ui->get("##cue-area", "frame");
  // The height is measured with the log hidden. Showing the log again shrinks the cue area by 2 ×
  // 8 + 55 = 71 px.
  const float tall = area.max.y - area.min.y;
  ui->click("##toggle-log", "icon");
  const ui::RecordedItem& shorter = ui->get("##cue-area", "frame");
  EXPECT_FLOAT_EQ(tall - (shorter.max.y - shorter.min.y), 2.0f * 8.0f + 55.0f);

  ui->hover("##toggle-audio-input", "icon");
  EXPECT_EQ(ui->tooltip(), "Hide audio input");
  ui->click("##toggle-audio-input", "icon");
  EXPECT_FALSE(app->settings.showInput);
  ui->click("##toggle-cue-toolbar", "icon");
  EXPECT_FALSE(app->settings.showCueTools);
  // The mouse still rests on the icon just clicked, so the tooltip read here is the cue toolbar's
  // new, hidden-state one.
  EXPECT_EQ(ui->tooltip(), "Cue toolbar hidden. Click to show");

  // The padlock and the pin.
  ui->click("##show-lock", "icon");
  EXPECT_TRUE(app->settings.locked);
  EXPECT_TRUE(shows_text("Show lock on"));
  // Under the lock the top bar shows "Show lock on" and the cue area's recorded text is "locked".
  EXPECT_EQ(ui->get("##cue-area", "frame").text, "locked");
  EXPECT_EQ(ui->tooltip(), "Show lock is on. Click to release");
  ui->click("##always-on-top", "icon");
  EXPECT_TRUE(app->settings.onTop);
  // window.on_top records each always-on-top call the app made, and the last one must be true.
  EXPECT_EQ(window.on_top.back(), true);
}

TEST_F(MainWindowTest, LanguageSwitchesTheTextsAtOnceAndTheFontsInTheNextFrame) {
  start();
  EXPECT_TRUE(ui->has("File", "button"));
  ui->click("Settings", "button");
  // Opening the Settings menu lists the languages. The current one, English, records an empty text
  // here.
  ASSERT_TRUE(ui->has("日本語", "item"));
  EXPECT_EQ(ui->get("English", "item").text, "");
  // The languages in their own scripts, in their fixed order.
  std::vector<std::string> order;
  // Language items are found by "##lang-" in their id text, and their labels are collected in the
  // order drawn.
  for (const ui::RecordedItem& item : ui->items()) {
    if (item.kind == "item" && item.id_text.find("##lang-") != std::string::npos) order.push_back(item.label);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"繁體中文", "简体中文", "日本語", "한국어", "Tiếng Việt", "English"}));

  // The command is taken in the next frame, which is drawn in Japanese; the
  // fonts follow before the frame after.
  push_menu_command(MenuCommand{static_cast<std::uint8_t>(MenuCommandKind::SetLanguage), 3, 0});
  // After one frame the texts are already Japanese while the installed fonts are still English.
  // The second frame installs the Japanese fonts and stores "ja" in the settings.
  ui->frame();
  EXPECT_EQ(current_language(), Language::Japanese);
  EXPECT_TRUE(ui->has("ファイル", "button"));
  EXPECT_FALSE(ui->has("File", "button"));
  EXPECT_EQ(installed_fonts_language(), Language::English);
  ui->frame();
  EXPECT_EQ(installed_fonts_language(), Language::Japanese);
  EXPECT_EQ(app->settings.lang, "ja");

  // Through the menu (the one left open first closes).
  ui->click_nowhere();
  ui->click("設定", "button");
  ui->click("English", "item");
  EXPECT_EQ(current_language(), Language::English);
  EXPECT_TRUE(ui->has("File", "button"));
}

TEST_F(MainWindowTest, BannerNamesThePlayingCues) {
  Settings s = default_settings();
  s.cues = {cue("a", "00:00:01:00", "Intro"), cue("b", "00:00:02:00", ""), cue("c", "00:00:03:00", "Finale")};
  start(s);
  EXPECT_FALSE(ui->has("##playing-banner"));
  WorkerStatus status;
  status.playing_ids = {"a"};
  tap->set_status(status);
  ui->frame();
  // With one cue playing, the banner shows "▶" and that cue's label.
  EXPECT_EQ(ui->get("##playing-banner").text, "▶ Intro");
  // playing_ids lists b before a, yet the banner names Intro first. Cue b has no label, so it is
  // named by its time, and with two cues playing the banner is drawn in the warn colour.
  status.playing_ids = {"b", "a"};
  tap->set_status(status);
  ui->frame();
  EXPECT_EQ(ui->get("##playing-banner").text, "▶ Intro + 00:00:02:00");
  EXPECT_EQ(ui->get("##playing-banner").colour, palette::warn.u32());
}

TEST_F(MainWindowTest, TheMenuRowStandsOnOneMiddleLine) {
  Settings s = default_settings();
  s.cues = {cue("a", "00:00:01:00", "Intro")};
  start(s);
  WorkerStatus status;
  status.playing_ids = {"a"};
  tap->set_status(status);
  ui->frame();
  // The centre of every item in the menu row must lie within 0.5 px of the File button's vertical
  // centre, the banner and the padlock included.
  const float middle = ui->get("File", "button").centre().y;
  for (const char* id : {"Untitled", "● Unsaved", "Not started", "— fps", "##playing-banner", "##show-lock"}) {
    EXPECT_NEAR(ui->get(id).centre().y, middle, 0.5f) << id;
  }
}

TEST_F(MainWindowTest, StatusLogShowsWholeLinesOnly) {
  start();
  WorkerStatus status;
  for (int i = 1; i <= 6; ++i) status.log.push_front(LogEntry{"21:04:1" + std::to_string(i), "line " + std::to_string(i)});
  tap->set_status(status);
  ui->frames(3);
  const ui::RecordedItem& area = ui->get("##status-log", "frame");
  std::vector<std::string> shown;
  for (const ui::RecordedItem& item : ui->items()) {
    // Only texts that start with a log time are checked. Each must lie wholly inside the log
    // frame, allowing 0.5 px.
    if (item.kind != "text" || !item.text.starts_with("21:04:1")) continue;
    shown.push_back(item.text);
    EXPECT_GE(item.min.y, area.min.y - 0.5f) << item.text;
    EXPECT_LE(item.max.y, area.max.y + 0.5f) << item.text;
  }
  // The newest lines, at the bottom.
  ASSERT_FALSE(shown.empty());
  // A drawn line is the time, two spaces, then the message. At least three lines fit in the log.
  EXPECT_EQ(shown.back(), "21:04:16  line 6");
  EXPECT_GE(shown.size(), 3u);
}

TEST_F(MainWindowTest, TitleSaveStateAndReadouts) {
  start();
  EXPECT_TRUE(shows_text("Untitled"));
  EXPECT_FALSE(shows_text("● Unsaved"));
  // An open menu does not move the title.
  const float title_x = ui->get("Untitled", "text").min.x;
  ui->click("Help", "button");
  EXPECT_TRUE(ui->has("User guide", "menu-item"));
  EXPECT_FLOAT_EQ(ui->get("Untitled", "text").min.x, title_x);
  ui->click_nowhere();
  app->settings.cues = {cue("a", "00:00:01:00")};
  // Changing the cues and marking the settings changed turns the save state to "● Unsaved" on the
  // next frame.
  mark_settings_changed(*app);
  ui->frame();
  EXPECT_TRUE(shows_text("● Unsaved"));
  // Saving to Gala.orvs renames the title "Gala" and turns the save state to "Saved".
  save_project_file(*app, dir / "Gala.orvs");
  ui->frame();
  EXPECT_TRUE(shows_text("Gala"));
  EXPECT_TRUE(shows_text("Saved"));
  // Not listening: the readout is idle, whatever timecode is known.
  WorkerStatus status;
  // The worker reports input 1 as receiving with a known timecode. The app is not listening, so
  // the readout still shows dashes in the idle colour.
  status.inputs[0].timecode = Timecode{1, 2, 3, 4};
  status.inputs[0].state = LtcState::Receiving;
  tap->set_status(status);
  ui->frame();
  const ui::RecordedItem& readout = ui->get("##readout-1", "text");
  EXPECT_EQ(readout.text, "--:--:--:--");
  EXPECT_EQ(readout.colour, palette::idle.u32());
  EXPECT_FALSE(ui->has("##readout-2"));
  // The second readout is drawn only once ltc2 is on.
  app->settings.ltc2 = true;
  ui->frame();
  EXPECT_TRUE(ui->has("##readout-2"));
}

// ---- the dialogs

enum class Answer { StillOpen, Dismissed, NotSaved, SaveStarted, Released, Deleted };

// Answers are compared by name, so a failing case prints words rather than enum numbers.
const char* answer_name(Answer a) {
  switch (a) {
    case Answer::StillOpen: return "still open";
    case Answer::Dismissed: return "dismissed";
    case Answer::NotSaved: return "don't save";
    case Answer::SaveStarted: return "save";
    case Answer::Released: return "lock released";
    case Answer::Deleted: return "deleted";
  }
  return "?";
}

TEST_F(MainWindowTest, EveryDialogAnswersItsButtonsAndKeys) {
  enum class Kind { QuitUnsaved, NewUnsaved, QuitBlocked, DeleteCue };
  enum class Act { Button, Enter, Escape, Backdrop };
  struct Case {
    Kind kind;
    Act act;
    const char* button;
    Answer expected;
  };
  // Each row gives one dialog, one way of answering it and the outcome expected. Enter leaves the
  // quit-unsaved dialog open but deletes in the delete dialog, and clicking the backdrop dismisses
  // every dialog tried.
  const std::vector<Case> cases = {
      {Kind::QuitUnsaved, Act::Button, "Cancel", Answer::Dismissed},
      {Kind::QuitUnsaved, Act::Button, "Not now", Answer::NotSaved},
      {Kind::QuitUnsaved, Act::Button, "Save", Answer::SaveStarted},
      {Kind::QuitUnsaved, Act::Enter, nullptr, Answer::StillOpen},
      {Kind::QuitUnsaved, Act::Escape, nullptr, Answer::Dismissed},
      {Kind::QuitUnsaved, Act::Backdrop, nullptr, Answer::Dismissed},
      {Kind::NewUnsaved, Act::Button, "Don't save", Answer::NotSaved},
      {Kind::NewUnsaved, Act::Button, "Save", Answer::SaveStarted},
      {Kind::NewUnsaved, Act::Escape, nullptr, Answer::Dismissed},
      {Kind::QuitBlocked, Act::Button, "Release lock", Answer::Released},
      {Kind::QuitBlocked, Act::Button, "OK", Answer::Dismissed},
      {Kind::QuitBlocked, Act::Enter, nullptr, Answer::Dismissed},
      {Kind::QuitBlocked, Act::Escape, nullptr, Answer::Dismissed},
      {Kind::QuitBlocked, Act::Backdrop, nullptr, Answer::Dismissed},
      {Kind::DeleteCue, Act::Button, "Cancel", Answer::Dismissed},
      {Kind::DeleteCue, Act::Button, "Delete", Answer::Deleted},
      {Kind::DeleteCue, Act::Enter, nullptr, Answer::Deleted},
      {Kind::DeleteCue, Act::Escape, nullptr, Answer::Dismissed},
      {Kind::DeleteCue, Act::Backdrop, nullptr, Answer::Dismissed},
  };
  for (const Case& c : cases) {
    // The trace gives the enum numbers of the kind and act, plus the button's label.
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " + std::to_string(static_cast<int>(c.act)) + " " +
                 (c.button ? c.button : ""));
    // A fresh holding dialogs object is made before start(), which hands the current pointer to
    // the new app.
    dialogs = std::make_shared<test::ScriptedDialogs>();
    dialogs->hold(true);
    Settings s = default_settings();
    // Every case starts with two cues, so a deletion shows as one left and a new project as none.
    // Only the quit-blocked case starts locked.
    s.cues = {cue("a", "00:00:01:00"), cue("b", "00:00:02:00")};
    s.locked = c.kind == Kind::QuitBlocked;
    start(s);
    // The dialog is opened by setting the pending modal directly, and three frames let it appear
    // before the act.
    switch (c.kind) {
      case Kind::QuitUnsaved:
        app->pending = PendingModal{PendingModal::ConfirmUnsaved{AppAction{AppAction::Quit{}}}};
        break;
      case Kind::NewUnsaved:
        app->pending = PendingModal{PendingModal::ConfirmUnsaved{AppAction{AppAction::NewProject{}}}};
        break;
      case Kind::QuitBlocked:
        app->pending = PendingModal{PendingModal::QuitBlocked{}};
        break;
      case Kind::DeleteCue:
        app->pending = PendingModal{PendingModal::DeleteCue{"a"}};
        break;
    }
    ui->frames(3);
    switch (c.act) {
      case Act::Button:
        ui->click(c.button, "button");
        break;
      case Act::Enter:
        ui->key(GLFW_KEY_ENTER);
        break;
      case Act::Escape:
        ui->key(GLFW_KEY_ESCAPE);
        break;
      case Act::Backdrop:
        // This point, near the left edge, is taken as outside the dialog, so a click there is a
        // click on the backdrop.
        ui->click_at(ImVec2(4.0f, 420.0f));
        break;
    }
    // The checks run in this order because each one looks only for its own trace. A dialog still
    // pending means still open. A confirmed quit, or a new project that emptied the cues, means
    // not saved. A pending after-save means save started. An unlocked quit-blocked case means
    // released, and one cue left means deleted.
    Answer seen = Answer::Dismissed;
    if (app->pending) {
      seen = Answer::StillOpen;
    } else if (app->quit_confirmed || (c.kind == Kind::NewUnsaved && app->settings.cues.empty())) {
      seen = Answer::NotSaved;
    } else if (app->after_save) {
      seen = Answer::SaveStarted;
    } else if (c.kind == Kind::QuitBlocked && !app->settings.locked) {
      seen = Answer::Released;
    } else if (app->settings.cues.size() == 1) {
      seen = Answer::Deleted;
    }
    EXPECT_EQ(answer_name(seen), answer_name(c.expected));
    // Each case's driver and app are torn down in TearDown's order before the next case starts.
    ui.reset();
    dialogs->hold(false);
    app.reset();
  }
}

TEST_F(MainWindowTest, DialogTextsFollowTheWaitingAction) {
  Settings s = default_settings();
  s.cues = {cue("a", "00:00:01:00", "Opening")};
  start(s);
  // A waiting update install asks with "Not now", and the text says the changes are kept on this
  // computer. Opening a path asks with "Don't save" instead.
  app->pending = PendingModal{PendingModal::ConfirmUnsaved{AppAction{AppAction::InstallUpdate{}}}};
  ui->frames(3);
  EXPECT_TRUE(shows_text("“Untitled” has unsaved changes"));
  EXPECT_TRUE(shows_text("If you don't save, the changes stay on this computer and will be here next time; they "
                         "just aren't written to the project file."));
  EXPECT_TRUE(ui->has("Not now", "button"));
  app->pending = PendingModal{PendingModal::ConfirmUnsaved{AppAction{AppAction::OpenPath{dir / "x.orvs"}}}};
  ui->frames(3);
  EXPECT_TRUE(ui->has("Don't save", "button"));
  EXPECT_FALSE(ui->has("Not now", "button"));
  // The delete dialog of a cue that is gone shows once and closes itself.
  app->pending = PendingModal{PendingModal::DeleteCue{"gone"}};
  ui->frame();
  EXPECT_FALSE(app->pending.has_value());
  ui->frames(2);
  EXPECT_FALSE(ui->has("Delete", "button"));
}

TEST_F(MainWindowTest, DeleteRemovesTheCueAndUndoBringsItBack) {
  Settings s = default_settings();
  s.cues = {cue("a", "00:00:01:00"), cue("b", "00:00:02:00")};
  start(s);
  app->pending = PendingModal{PendingModal::DeleteCue{"a"}};
  ui->frames(3);
  EXPECT_TRUE(shows_text("Delete this cue?"));
  EXPECT_TRUE(shows_text("You can undo with Ctrl+Z"));
  ui->click("Delete", "button");
  EXPECT_EQ(test::ids_of(app->settings.cues), std::vector<std::string>{"b"});
  // Ctrl+Z brings back cue a before b, and Ctrl+Shift+Z deletes it again.
  ui->key(GLFW_KEY_Z, test::Mods{.ctrl = true});
  EXPECT_EQ(test::ids_of(app->settings.cues), (std::vector<std::string>{"a", "b"}));
  ui->key(GLFW_KEY_Z, test::Mods{.ctrl = true, .shift = true});
  EXPECT_EQ(test::ids_of(app->settings.cues), std::vector<std::string>{"b"});
}

// On a German keyboard Ctrl with the key that reads Z undoes (GLFW numbers
// it Y, by its US position); on a French one Ctrl with the key that reads A
// selects a field's text.
TEST_F(MainWindowTest, ShortcutsFollowTheKeyboardLayout) {
  // Builds a layout: each listed key reads as its given character, other letters read as their
  // lower case, and any other key as its own character.
  auto layout = [](std::map<int, std::string> differences) {
    return [differences = std::move(differences)](int key) -> std::string {
      if (auto it = differences.find(key); it != differences.end()) return it->second;
      return std::string(1, static_cast<char>(key >= 'A' && key <= 'Z' ? key - 'A' + 'a' : key));
    };
  };
  // On scope exit the layout goes back to the default, even when an ASSERT returns early.
  struct UsLayoutAfterwards {
    ~UsLayoutAfterwards() { set_keyboard_layout(nullptr); }
  } us_afterwards;
  Settings s = default_settings();
  s.cues = {cue("a", "00:00:01:00"), cue("b", "00:00:02:00")};
  start(s);
  app->pending = PendingModal{PendingModal::DeleteCue{"a"}};
  ui->frames(3);
  ui->click("Delete", "button");
  ASSERT_EQ(test::ids_of(app->settings.cues), std::vector<std::string>{"b"});

  // On the German layout GLFW's Y reads "z" and Z reads "y". Ctrl on GLFW Z is taken as redo, and
  // with nothing to redo the cues stay as they are.
  set_keyboard_layout(layout({{'Y', "z"}, {'Z', "y"}}));
  ui->key(GLFW_KEY_Z, test::Mods{.ctrl = true});
  EXPECT_EQ(test::ids_of(app->settings.cues), std::vector<std::string>{"b"}) << "the key that reads Y redoes";
  ui->key(GLFW_KEY_Y, test::Mods{.ctrl = true});
  EXPECT_EQ(test::ids_of(app->settings.cues), (std::vector<std::string>{"a", "b"})) << "the key that reads Z undoes";

  // On the French layout GLFW's Q reads "a". Ctrl on it selects all of the typed "abc", and typing
  // "x" replaces the selection, leaving the label "x".
  set_keyboard_layout(layout({{'Q', "a"}, {'A', "q"}, {'W', "z"}, {'Z', "w"}}));
  ui->click("##label-a", "input");
  ui->type("abc");
  ui->key(GLFW_KEY_Q, test::Mods{.ctrl = true});
  ui->type("x");
  ui->key(GLFW_KEY_ENTER);
  EXPECT_EQ(app->settings.cues.at(0).label, "x");
}

TEST_F(MainWindowTest, ClosingUnderTheLockAsksThenReleaseLockLetsItClose) {
  Settings s = default_settings();
  s.locked = true;
  start(s);
  // A close request under the lock is cancelled once and opens the quit-blocked dialog.
  window.close_pending = true;
  ui->frames(3);
  EXPECT_EQ(window.cancels, 1);
  ASSERT_TRUE(app->pending.has_value());
  EXPECT_TRUE(shows_text("Show lock is on: can't quit"));
  ui->click("Release lock", "button");
  EXPECT_FALSE(app->settings.locked);
  EXPECT_FALSE(app->pending.has_value());
  // Closing again: nothing stands in the way.
  window.close_pending = true;
  ui->frames(2);
  EXPECT_EQ(window.cancels, 1);
  EXPECT_FALSE(app->pending.has_value());
}

// ---- frames until the layout settles

// Runs frames as the program's host does once input has stopped: one more
// frame for each frame that asked for one. Returns how many ran.
int frames_until_idle(test::FakeWindow& window, UiDriver& ui, int limit) {
  // The returned count includes the frame that asked for nothing more. If frames 1 and 2 each ask
  // and frame 3 does not, it returns 3; if every frame asks, it returns limit.
  int frames = 0;
  for (; frames < limit; ++frames) {
    const int asked = window.repaints;
    ui.frame();
    if (window.repaints == asked) return frames + 1;
  }
  return frames;
}

// Where every item stands in the last frame.
std::vector<std::string> layout_of(const UiDriver& ui) {
  // One string for each item, with its kind, its id text and both corners. Two such lists compare
  // equal only if no item moved, appeared or went away.
  std::vector<std::string> out;
  for (const ui::RecordedItem& item : ui.items()) {
    out.push_back(item.kind + " " + item.id_text + " " + std::to_string(item.min.x) + "," + std::to_string(item.min.y) +
                  " " + std::to_string(item.max.x) + "," + std::to_string(item.max.y));
  }
  return out;
}

TEST_F(MainWindowTest, AWindowFromAMenuAsksForFramesUntilItIsWholeThenStaysIdle) {
  // The update check fails at once: nothing listens there.
  test::ScopedEnv update_url("ORVANE_UPDATE_URL", "https://127.0.0.1:1/update.txt");
  start();
  for (MenuCommandKind kind : {MenuCommandKind::AdvancedSettings, MenuCommandKind::CheckForUpdates,
                               MenuCommandKind::UserGuide, MenuCommandKind::AutoBackups}) {
    SCOPED_TRACE(static_cast<int>(kind));
    // Each window is opened as a menu click would open it, through the command queue.
    push_menu_command(MenuCommand::of(kind));
    // The frame of the click, then only the frames the window asks for.
    const int asked = window.repaints;
    ui->frame();
    if (kind == MenuCommandKind::CheckForUpdates) {
      // The check's result changes the window: it is taken in first.
      const auto deadline = std::chrono::steady_clock::now() + 10s;
      // The update check's result changes the window, so the test waits up to 10 s for the check
      // to end before counting frames.
      while (update_check_running(app->updater) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
      }
    }
    const int frames = frames_until_idle(window, *ui, 40);
    EXPECT_GT(window.repaints, asked) << "a new window asks for the frames that lay it out";
    EXPECT_LT(frames, 40) << "and stops asking";
    // The layout taken when the frames stop must match the layout after five more frames.
    const std::vector<std::string> settled = layout_of(*ui);
    ui->frames(5);
    EXPECT_EQ(layout_of(*ui), settled) << "the window was whole when the frames stopped";
    // Every window flag is cleared whichever kind was opened, and the frames settle before the
    // next kind is opened.
    app->advanced_window_open = app->update_window_open = app->backups_window_open = false;
    app->user_guide_page.reset();
    frames_until_idle(window, *ui, 40);
  }
  // Nothing changes: no frame asks for the next one.
  const int asked = window.repaints;
  ui->frames(3);
  EXPECT_EQ(window.repaints, asked);
}

// ---- Auto backups

TEST_F(MainWindowTest, RestoreFromTheBackupsWindow) {
  test::LtcSignalPlan plan;
  // An LTC signal is written as a WAV file and named at launch with listening on, so the app is
  // listening from the start.
  test::write_file(dir / "ltc.wav",
                   test::wav_file_bytes(test::make_ltc_signal(plan).samples, 1, 48000, test::WavEncoding::Float32));
  Settings s = default_settings();
  s.cues = {cue("now", "00:00:01:00")};
  s.fps = FpsMode::Fps25;
  s.project = dir / "Gala.orvs";
  LaunchOptions launch;
  launch.wav_path = dir / "ltc.wav";
  launch.listen = true;
  start(s, launch);
  ASSERT_TRUE(is_listening(*app));
  Show backup;
  backup.fps = FpsMode::Fps30;
  backup.port = 7000;
  backup.cues = {cue("old", "00:00:05:00")};
  fs::create_directories(dir / "backups" / "Gala");
  // The backup is saved in the backups folder named after the project, with fps 30 and a single
  // cue "old". The listing shows a time taken from its file name and a count of 1 cue.
  ASSERT_TRUE(save_project(dir / "backups" / "Gala" / "20240506-190542-250.orvs", backup).ok());

  push_menu_command(MenuCommand::of(MenuCommandKind::AutoBackups));
  ui->frames(3);
  EXPECT_TRUE(shows_text("Backups of “Gala”, newest first"));
  EXPECT_TRUE(shows_text("05/06 19:05:42"));
  EXPECT_TRUE(shows_text("1 cues"));
  EXPECT_TRUE(ui->has("Refresh", "button"));
  EXPECT_TRUE(ui->has("Open backup folder", "button"));

  // Under the lock Restore is greyed out.
  app->settings.locked = true;
  ui->frame();
  // Under the lock Restore is greyed out, and clicking it leaves the current cue "now" in place.
  EXPECT_FALSE(ui->get("Restore", "button").enabled);
  ui->click("Restore", "button");
  EXPECT_EQ(test::ids_of(app->settings.cues), std::vector<std::string>{"now"});
  app->settings.locked = false;
  ui->frame();

  // Earlier worker commands are drained, so the commands read after Restore are only the ones it
  // caused.
  tap->take();
  ui->click("Restore", "button");
  EXPECT_EQ(test::ids_of(app->settings.cues), std::vector<std::string>{"old"});
  EXPECT_EQ(app->settings.fps, FpsMode::Fps30);
  std::vector<WorkerCommand> sent = tap->take();
  bool listening_again = false;
  for (WorkerCommand& c : sent) {
    // Any SetListening command with on set counts, because the change from 25 to 30 fps restarts
    // listening.
    if (auto* l = c.get_if<WorkerCommand::SetListening>()) listening_again = listening_again || l->on;
  }
  EXPECT_TRUE(listening_again) << "a new frame rate restarts listening";
  // The show that was replaced is now a backup too.
  EXPECT_EQ(app->backup_list.size(), 2u);
  // Undo brings back the cue list, while the frame rate stays at the backup's 30 fps.
  ui->key(GLFW_KEY_Z, test::Mods{.ctrl = true});
  EXPECT_EQ(test::ids_of(app->settings.cues), std::vector<std::string>{"now"});
  EXPECT_EQ(app->settings.fps, FpsMode::Fps30);

  // The close button closes the window.
  ui->click("##close###backups", "button");
  EXPECT_FALSE(app->backups_window_open);
}

TEST_F(MainWindowTest, NoBackupsYet) {
  start();
  push_menu_command(MenuCommand::of(MenuCommandKind::AutoBackups));
  ui->frames(3);
  // With an untitled show and no backup files, the window names the show "Untitled" and says there
  // are no backups yet.
  EXPECT_TRUE(shows_text("Backups of “Untitled”, newest first"));
  EXPECT_TRUE(shows_text("No backups yet."));
}

}  // namespace
}  // namespace orvane
