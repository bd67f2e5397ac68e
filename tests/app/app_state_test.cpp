// The application state without a window: start-up, guards, project files,
// settings saves, backups, listening and teardown, with the real worker.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "app/app_rig.h"
#include "app/cue_list_edit.h"
#include "app/input_view.h"
#include "i18n/messages.h"
#include "logfile/log_file.h"
#include "platform/utf8_path.h"
#include "project/project_file.h"
#include "show/cue_list_file.h"
#include "show/data_folder.h"
#include "support/hostile_files.h"
#include "support/ltc_fixture.h"
#include "support/scoped_env.h"
#include "support/this_system.h"
#include "util/utf8.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::texts;

bool starts_with(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

class AppTest : public testing::Test {
 protected:
  void SetUp() override {
    test::set_env(test::kAppDataVariable, utf8_of(dir / "config"));
    dialogs = std::make_shared<test::ScriptedDialogs>();
  }
  void TearDown() override { app.reset(); }

  void write_settings(const Settings& s) {
    Result<std::string> text = settings_to_json(s);
    ASSERT_TRUE(text.ok());
    test::write_file(settings_path, *text);
  }
  Settings read_settings_file() {
    auto parsed = settings_from_json(test::read_file(settings_path));
    EXPECT_TRUE(parsed.ok());
    return parsed.ok() ? *parsed : Settings{};
  }
  void start(LaunchOptions launch = {}) {
    launch.settings_file = settings_path;
    AppEnvironment env;
    env.dialogs = dialogs;
    env.capture = capture;
    env.now = [this] { return clock.now; };
    app = new_app(window, std::move(launch), std::move(env));
  }
  // Started with "Main In" as LTC 1's device, and listening.
  void listen_on_main_in() {
    Settings s = default_settings();
    s.device = "Main In";
    write_settings(s);
    start();
    start_listening(*app);
    ASSERT_TRUE(is_listening(*app));
  }
  // One frame of the non-drawing steps.
  void frame() {
    frame_begin(*app);
    frame_end(*app);
  }
  fs::path wav_file(double fps = 25.0) {
    test::LtcSignalPlan plan;
    plan.fps = fps;
    plan.segments = {test::LtcSegment{1, 0, 0, 0, 50, 0.02}};
    const fs::path path = dir / "ltc.wav";
    test::write_file(path, test::wav_file_bytes(test::make_ltc_signal(plan).samples, 1, 48000,
                                                test::WavEncoding::Float32));
    return path;
  }

  test::TempDir dir;
  fs::path settings_path = dir / "settings.json";
  test::FakeWindow window;
  std::shared_ptr<test::ScriptedDialogs> dialogs;
  std::shared_ptr<test::FakeCapture> capture =
      std::make_shared<test::FakeCapture>(std::vector<test::FakeCapture::Device>{{"Main In", 2}, {"Second In", 2}});
  test::ManualClock clock;
  std::unique_ptr<AppState> app;
};

TEST_F(AppTest, StartupLinesComeInTheirOrder) {
  Settings s = default_settings();
  s.project = dir / "moved away.orvs";
  s.cues = {test::cue_at("00:00:05:00", "b"), test::cue_at("garbage", "x"), test::cue_at("00:00:01:00", "a"),
            test::cue_at("00:00:05:00", "c")};
  write_settings(s);
  test::write_file(dir / "logs", "a file where the logs folder should be");
  LaunchOptions launch;
  launch.wav_path = wav_file();
  launch.listen = true;
  start(launch);

  const auto lines = test::lines_until_marker(*app);
  ASSERT_EQ(lines.size(), 5u) << testing::PrintToString(texts(lines));
  EXPECT_TRUE(starts_with(lines[0].text, "紀錄檔開不了（不影響觸發）：")) << lines[0].text;
  EXPECT_TRUE(lines[0].is_error);
  EXPECT_EQ(lines[1].text, "就緒。在 Arena 的 Preferences → OSC 開啟 OSC Input（預設埠 7000）。");
  EXPECT_EQ(lines[2].text, "測試模式：輸入改用檔案 " + (dir / "ltc.wav").string());
  EXPECT_EQ(lines[3].text, "專案檔 " + (dir / "moved away.orvs").string() +
                               " 不見了（被移動或刪除？）。內容還在，請用「另存新檔」存一份");
  EXPECT_TRUE(lines[3].is_error);
  EXPECT_EQ(lines[4].text, "開始監聽：檔案：ltc.wav（48000 Hz，1 軌，讀第 1 軌）");

  // Cues in time order, equal times in their order, unparsable last; the
  // project path is kept; listening from the file, no device list asked for.
  std::vector<std::string> ids;
  for (const Cue& c : app->settings.cues) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "b", "c", "x"}));
  EXPECT_EQ(app->settings.project, dir / "moved away.orvs");
  EXPECT_TRUE(is_listening(*app));
  EXPECT_TRUE(app->input_devices.empty());
  EXPECT_TRUE(capture->streams().empty());
}

TEST_F(AppTest, StartupWarningAndUnsavedProjectLines) {
  test::write_file(settings_path, "{ not json");
  start();
  auto lines = test::lines_until_marker(*app);
  ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(texts(lines));
  EXPECT_EQ(lines[0].text, "就緒。在 Arena 的 Preferences → OSC 開啟 OSC Input（預設埠 7000）。");
  EXPECT_TRUE(starts_with(lines[1].text, "設定檔讀不懂")) << lines[1].text;
  app.reset();

  // A project that exists: the unsaved line only when the hash differs.
  for (bool same : {true, false}) {
    SCOPED_TRACE(same);
    Settings s = default_settings();
    s.cues = {test::cue_at("00:00:01:00", "a")};
    s.project = dir / "show.orvs";
    ASSERT_TRUE(save_project(*s.project, show_from_settings(s)).ok());
    s.savedHash = show_hash(show_from_settings(s)) + (same ? 0 : 1);
    write_settings(s);
    start();
    lines = test::lines_until_marker(*app);
    ASSERT_EQ(lines.size(), same ? 1u : 2u) << testing::PrintToString(texts(lines));
    if (!same) {
      EXPECT_EQ(lines[1].text, "上次關閉時有未儲存的變更，已保留（尚未寫進專案檔）");
    }
    app.reset();
  }
}

// A project path of the settings that names a folder, a FIFO or a device
// at start: the line says that it is no file (not that unsaved changes were
// kept), and nothing waits on it.
TEST_F(AppTest, AProjectPathThatIsNoFileSaysSoAtStart) {
  const std::vector<test::HostileFile> files = test::make_hostile_files(dir.path(), "show.orvs", 0);
  for (const test::HostileFile& f : files) {
    if (f.kind == test::HostileKind::Huge) continue;  // a file: it may hold the show
    // Windows' NUL is a name in every folder, not a thing in the file
    // system: as a project path it reads as missing.
    if (f.kind == test::HostileKind::Device && std::string(test::kSystemName) == "windows") continue;
    SCOPED_TRACE(f.what);
    Settings s = default_settings();
    s.cues = {test::cue_at("00:00:01:00", "a")};
    s.project = f.path;
    write_settings(s);
    ASSERT_TRUE(test::returns_within([&] { start(); }, files, 10s)) << "the start waited";
    const auto lines = test::lines_until_marker(*app);
    ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(texts(lines));
    EXPECT_EQ(lines[1].text, "專案檔 " + f.path.string() + " 不是檔案（是資料夾或特殊檔案）。內容還在，請用「另存新檔」存一份");
    EXPECT_TRUE(lines[1].is_error);
    EXPECT_EQ(app->settings.cues.size(), 1u);
    app.reset();
  }
}

// A second program started on a settings file that a running one uses says
// so in one start-up line and is refused nothing; once the first has ended, a
// new one is alone again.
TEST_F(AppTest, ASecondProgramOnTheSameSettingsFileSaysSo) {
  write_settings(default_settings());
  start();
  EXPECT_EQ(test::lines_until_marker(*app).size(), 1u);

  test::FakeWindow second_window;
  LaunchOptions launch;
  launch.settings_file = settings_path;
  AppEnvironment env;
  env.dialogs = dialogs;
  env.capture = capture;
  std::unique_ptr<AppState> second = new_app(second_window, std::move(launch), std::move(env));
  const auto lines = test::lines_until_marker(*second);
  ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(texts(lines));
  EXPECT_EQ(lines[1].text, "另一個執行中的 Orvane 也在用這個設定檔，兩邊的變更會互相蓋掉");
  EXPECT_TRUE(lines[1].is_error);
  // Nothing is refused: the second one saves as the first does.
  second->settings.lang = "en";
  save_settings_now(*second);
  EXPECT_FALSE(second->settings_save_failed);
  EXPECT_EQ(read_settings_file().lang, "en");
  second.reset();

  app.reset();
  start();
  EXPECT_EQ(test::lines_until_marker(*app).size(), 1u);
}

TEST_F(AppTest, LogFileHoldsSummaryAndEveryLineUpToTheEnd) {
  Settings s = default_settings();
  s.cues = {test::cue_at("00:00:01:00", "a"), test::cue_at("00:00:02:00", "b")};
  s.ltc2 = true;
  s.channel = 1;
  s.channel2 = 3;
  s.fps = FpsMode::Fps30;
  write_settings(s);
  start();
  // Sent just before the application goes away: the worker must still log
  // it before the log file is closed.
  log_status(*app, "the very last line", false);
  app.reset();

  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir / "logs")) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  const std::string text = test::read_file(files[0]);
  EXPECT_NE(text.find("專案 未命名 · 2 個 cue · Arena 127.0.0.1:7000 · 影格率 30 · 第 2 軌 · LTC 2 第 4 軌 · "
                      "切 deck 後等待 60 ms · 提早 0 格\n"),
            std::string::npos)
      << text;
  const std::size_t last = text.find("the very last line");
  const std::size_t end = text.find("── 正常結束 ──");
  ASSERT_NE(last, std::string::npos) << text;
  ASSERT_NE(end, std::string::npos) << text;
  EXPECT_LT(last, end);
  EXPECT_EQ(text.find('\n', end), text.size() - 1) << "the end line is the last line";
}

// Paths become text for the status and the log file as UTF-8 alone, on
// every system: a WAV file whose name no text spells (bytes that are not
// UTF-8 on Linux, a lone surrogate on Windows) is shown with U+FFFD in their
// place, and a missing project whose name is beyond the local code page
// keeps its name. Every line of the log file written at start is UTF-8.
TEST_F(AppTest, PathsInTheStartLinesAreUtf8WhateverTheirNames) {
  Settings s = default_settings();
  s.project = dir.path() / path_from_utf8("不見了 ü.orvs");
  write_settings(s);
  const fs::path wav = dir.path() / test::name_without_text("n", "ame.wav");
  // Where the system lets such a file be written, it is listened to as well.
  std::error_code ec;
  fs::copy_file(wav_file(), wav, ec);
  LaunchOptions launch;
  launch.wav_path = wav;
  launch.listen = true;
  start(launch);
  const std::string test_mode = tr_format_test_mode_file(utf8_of(dir.path() / path_from_utf8("n\uFFFDame.wav")));
  const std::string missing = tr_format_project_file_missing(utf8_of(dir.path() / path_from_utf8("不見了 ü.orvs")));
  const std::vector<std::string> shown = texts(test::lines_until_marker(*app));
  EXPECT_EQ(std::count(shown.begin(), shown.end(), test_mode), 1) << testing::PrintToString(shown);
  EXPECT_EQ(std::count(shown.begin(), shown.end(), missing), 1) << testing::PrintToString(shown);
  app.reset();

  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir / "logs")) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  const std::string text = test::read_file(files[0]);
  std::size_t begin = 0;
  for (std::size_t end; (end = text.find('\n', begin)) != std::string::npos; begin = end + 1) {
    const std::string_view line = std::string_view(text).substr(begin, end - begin);
    EXPECT_TRUE(is_valid_utf8(line)) << testing::PrintToString(std::string(line));
  }
  EXPECT_NE(text.find("      " + test_mode + "\n"), std::string::npos) << text;
  EXPECT_NE(text.find(" ERR  " + missing + "\n"), std::string::npos) << text;
}

// The worker's own lines at start reach the log file too, in the show's
// language: an extra Arena given by name is named there once, as in the
// status.
TEST_F(AppTest, AnExtraArenaGivenByNameIsNamedOnceAtStartInTheLogFileToo) {
  struct RestoreLanguage {
    Language saved = current_language();
    ~RestoreLanguage() { set_language(saved); }
  } restore;
  Settings s = default_settings();
  s.lang = "en";
  Target by_name;
  by_name.host = "localhost";
  s.opts.extraTargets = {by_name};
  write_settings(s);
  start();
  const std::string named = "Other Arena \"localhost\" is not an IP address: nothing is sent to it";
  const auto lines = test::lines_until_marker(*app);
  const auto is_named = [&](const LogEntry& e) { return e.text == named && e.is_error; };
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), is_named), 1) << testing::PrintToString(texts(lines));
  app.reset();

  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(dir / "logs")) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  const std::string text = test::read_file(files[0]);
  const std::size_t at = text.find(" ERR  " + named + "\n");
  ASSERT_NE(at, std::string::npos) << text;
  EXPECT_EQ(text.find(named, at + named.size()), std::string::npos) << text;
}

// The guard of every action: what runs at once, what asks first and what the
// show lock refuses.
TEST_F(AppTest, GuardsOfTheProjectActions) {
  enum class Outcome { Performed, Confirm, Blocked };
  struct Case {
    const char* action;
    bool locked;
    bool project;
    bool cues;
    bool saved;  // saved hash equals the show
    Outcome expected;
  };
  const Case cases[] = {
      {"quit", false, false, true, false, Outcome::Performed},
      {"quit", false, true, true, true, Outcome::Performed},
      {"quit", false, true, true, false, Outcome::Confirm},
      {"quit", false, true, false, false, Outcome::Confirm},
      {"quit", true, false, false, false, Outcome::Blocked},
      {"quit", true, true, true, true, Outcome::Blocked},
      {"install", false, false, true, false, Outcome::Performed},
      {"install", false, true, true, false, Outcome::Confirm},
      {"install", true, true, true, true, Outcome::Blocked},
      {"new", false, false, false, false, Outcome::Performed},
      {"new", false, false, true, false, Outcome::Confirm},
      {"new", false, true, true, true, Outcome::Performed},
      {"new", false, true, false, false, Outcome::Confirm},
      {"open", false, false, false, false, Outcome::Performed},
      {"open", false, true, true, false, Outcome::Confirm},
      {"open", false, true, true, true, Outcome::Performed},
      {"path", false, false, true, false, Outcome::Confirm},
      {"path", false, true, true, true, Outcome::Performed},
  };
  write_settings(default_settings());
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + (c.locked ? " locked" : "") + (c.project ? " project" : "") +
                 (c.cues ? " cues" : "") + (c.saved ? " saved" : ""));
    app->pending = PendingModal{PendingModal::DeleteCue{"some cue"}};
    app->quit_confirmed = false;
    app->close_now = false;
    app->file_job.reset();
    app->settings.locked = c.locked;
    app->settings.cues = c.cues ? std::vector<Cue>{test::cue_at("00:00:01:00", "a")} : std::vector<Cue>{};
    app->settings.project = c.project ? std::optional<fs::path>(dir / "p.orvs") : std::nullopt;
    app->settings.savedHash = show_hash(show_from_settings(app->settings)) + (c.saved ? 0 : 1);
    AppAction action;
    const std::string name = c.action;
    if (name == "quit") action.value = AppAction::Quit{};
    if (name == "install") action.value = AppAction::InstallUpdate{};
    if (name == "new") action.value = AppAction::NewProject{};
    if (name == "open") action.value = AppAction::OpenProject{};
    if (name == "path") action.value = AppAction::OpenPath{dir / "missing.orvs"};
    const std::vector<Cue> cues_before = app->settings.cues;
    request_action(*app, action);

    switch (c.expected) {
      case Outcome::Blocked:
        EXPECT_EQ(app->pending, PendingModal{PendingModal::QuitBlocked{}});
        EXPECT_FALSE(app->quit_confirmed);
        break;
      case Outcome::Confirm:
        EXPECT_EQ(app->pending, PendingModal{PendingModal::ConfirmUnsaved{action}});
        EXPECT_FALSE(app->quit_confirmed);
        EXPECT_FALSE(app->file_job.has_value());
        EXPECT_TRUE(cues_equal(app->settings.cues, cues_before, cues_before.size()));
        break;
      case Outcome::Performed:
        // Performed actions leave the dialog that was open alone.
        EXPECT_EQ(app->pending, PendingModal{PendingModal::DeleteCue{"some cue"}});
        if (name == "quit") {
          EXPECT_TRUE(app->quit_confirmed && app->close_now);
        }
        if (name == "new") {
          EXPECT_TRUE(app->settings.cues.empty());
          EXPECT_FALSE(app->settings.project.has_value());
          EXPECT_FALSE(app->settings.savedHash.has_value());
        }
        if (name == "open") {
          EXPECT_TRUE(app->file_job.has_value());
        }
        if (name == "install") {
          EXPECT_FALSE(app->quit_confirmed);  // no installer downloaded
        }
        break;
    }
  }
}

TEST_F(AppTest, OpeningACueListFileAsAProjectFails) {
  Settings s = default_settings();
  s.cues = {test::cue_at("00:00:01:00", "mine")};
  const fs::path list = dir / "cues.json";
  test::write_file(list, export_cues_json({test::cue_at("00:00:09:00", "theirs")}));
  s.recent = {dir / "other.orvs", list, dir / "." / "cues.json"};
  write_settings(s);
  start();
  const std::size_t before = test::lines_until_marker(*app).size() + 1;
  open_project_file(*app, list);
  const auto lines = test::lines_until_marker(*app);
  ASSERT_GT(lines.size(), before);
  EXPECT_TRUE(starts_with(lines[before].text, "開啟失敗：")) << lines[before].text;
  EXPECT_TRUE(lines[before].is_error);
  EXPECT_EQ(app->settings.recent, std::vector<fs::path>{dir / "other.orvs"});
  ASSERT_EQ(app->settings.cues.size(), 1u);
  EXPECT_EQ(app->settings.cues[0].id, "mine");
  EXPECT_FALSE(app->settings.project.has_value());
  EXPECT_TRUE(app->settings_dirty_at.has_value());
}

// A project opened from the dialog or the recent list that is no project
// file: refused at once, without waiting on it or reading it; the open show
// stays and the path leaves the recent list.
TEST_F(AppTest, OpeningWhatIsNoProjectFileFailsAtOnceAndLeavesTheShow) {
  const std::vector<test::HostileFile> files = test::make_hostile_files(dir.path(), "show.orvs", 5ull << 30);
  Settings s = default_settings();
  s.cues = {test::cue_at("00:00:01:00", "mine")};
  for (const test::HostileFile& f : files) s.recent.push_back(f.path);
  write_settings(s);
  start();
  for (const test::HostileFile& f : files) {
    SCOPED_TRACE(f.what);
    const std::size_t before = test::lines_until_marker(*app).size() + 1;
    ASSERT_TRUE(test::returns_within([&] { open_project_file(*app, f.path); }, files, 10s)) << "the open waited";
    const auto lines = test::lines_until_marker(*app);
    ASSERT_EQ(lines.size(), before + 1);
    const char* reason = f.kind == test::HostileKind::Folder ? "Is a directory"
                         : f.kind == test::HostileKind::Huge ? "檔案太大（5120 MB），超過 16 MB 的檔案不讀"
                                                             : "不是一般檔案";
    EXPECT_EQ(lines[before].text, "開啟失敗：讀不到 " + f.path.string() + "：" + reason);
    EXPECT_TRUE(lines[before].is_error);
    EXPECT_EQ(std::count(app->settings.recent.begin(), app->settings.recent.end(), f.path), 0);
    ASSERT_EQ(app->settings.cues.size(), 1u);
    EXPECT_EQ(app->settings.cues[0].id, "mine");
  }
  EXPECT_TRUE(app->settings.recent.empty());
}

TEST_F(AppTest, SaveAndOpenProjectRoundTrip) {
  Settings s = default_settings();
  s.cues = {test::cue_at("00:00:01:00", "a")};
  write_settings(s);
  start();
  // Save as to a name without the extension: the file gets ".orvs".
  dialogs->answer(dir / "gig");
  save_or_save_as(*app);
  test::poll_until([&] { return !app->file_job; }, [&] { frame(); });
  EXPECT_EQ(app->settings.project, dir / "gig.orvs");
  EXPECT_TRUE(fs::exists(dir / "gig.orvs"));
  EXPECT_TRUE(show_unchanged(*app));
  EXPECT_EQ(app->settings.recent.front(), dir / "gig.orvs");

  app->settings.cues.push_back(test::cue_at("00:00:02:00", "b"));
  EXPECT_FALSE(show_unchanged(*app));
  open_project_file(*app, dir / "gig.orvs");
  EXPECT_EQ(app->settings.cues.size(), 1u);
  EXPECT_TRUE(show_unchanged(*app));
}

TEST_F(AppTest, AWaitingActionRunsOnlyAfterItsOwnSave) {
  write_settings(default_settings());
  start();
  auto wait_job = [&] {
    test::poll_until([&] { return !app->file_job; }, [&] { frame(); });
  };
  // Quit waits for a save-as; a cancelled dialog abandons it.
  dialogs->answer(std::nullopt);
  save_then_perform(*app, AppAction{AppAction::Quit{}});
  wait_job();
  EXPECT_FALSE(app->after_save.has_value());
  EXPECT_FALSE(app->quit_confirmed);

  // A save that would ask for a name while another file dialog (an export)
  // is open asks nothing: the new project that waited for it is not made
  // (the status line says why), and a later save does not make it either.
  dialogs->hold(true);
  start_export_cues(*app);
  dialogs->wait_shown(2);
  save_then_perform(*app, AppAction{AppAction::NewProject{}});
  EXPECT_FALSE(app->after_save.has_value());
  dialogs->answer(std::nullopt);
  dialogs->hold(false);
  wait_job();
  EXPECT_EQ(dialogs->shown(), 2);
  save_project_file(*app, dir / "later.orvs");
  EXPECT_EQ(app->settings.project, dir / "later.orvs") << "no new project was made";

  // Quit waits for a save-as whose dialog stays open; an export asked for
  // meanwhile opens no dialog and leaves the quit waiting for the name
  // chosen, which is saved before the quit runs.
  app->settings.project.reset();
  dialogs->hold(true);
  save_then_perform(*app, AppAction{AppAction::Quit{}});
  dialogs->wait_shown(3);
  ASSERT_TRUE(app->after_save.has_value());
  start_export_cues(*app);
  EXPECT_TRUE(app->after_save.has_value());
  dialogs->answer(dir / "mine.orvs");
  dialogs->hold(false);
  wait_job();
  EXPECT_EQ(dialogs->shown(), 3);
  EXPECT_EQ(app->settings.project, dir / "mine.orvs");
  EXPECT_TRUE(app->quit_confirmed);

  // A failing save drops the waiting action.
  app->quit_confirmed = false;
  app->settings.project = dir / "no such folder" / "x.orvs";
  save_then_perform(*app, AppAction{AppAction::Quit{}});
  EXPECT_FALSE(app->quit_confirmed);
  EXPECT_FALSE(app->after_save.has_value());
}

TEST_F(AppTest, SettingsSaveIsDebouncedRetriedAndDoneAtExit) {
  write_settings(default_settings());
  start();
  frame();
  app->settings.host = "10.1.1.1";
  mark_settings_changed(*app);
  clock.advance(300ms);
  frame();
  EXPECT_EQ(read_settings_file().host, "127.0.0.1") << "exactly 300 ms does not count yet";
  EXPECT_EQ(window.timed.back(), 320ms);
  clock.advance(1ms);
  frame();
  EXPECT_EQ(read_settings_file().host, "10.1.1.1");
  EXPECT_FALSE(app->settings_dirty_at.has_value());

  // The settings file's folder is a file: one error line, retried on the
  // schedule until the folder can be made.
  const std::size_t before = test::lines_until_marker(*app).size() + 1;
  test::write_file(dir / "gone", "in the way");
  app->settings_file = dir / "gone" / "settings.json";
  app->settings.host = "10.2.2.2";
  mark_settings_changed(*app);
  for (int i = 0; i < 5; ++i) {
    clock.advance(301ms);
    frame();
  }
  auto lines = test::lines_until_marker(*app);
  ASSERT_EQ(lines.size(), before + 1) << testing::PrintToString(texts(lines));
  EXPECT_TRUE(starts_with(lines[before].text, "設定存檔失敗：")) << lines[before].text;
  EXPECT_TRUE(app->settings_dirty_at.has_value());
  fs::remove(dir / "gone");
  clock.advance(301ms);
  frame();
  EXPECT_FALSE(app->settings_dirty_at.has_value());
  settings_path = dir / "gone" / "settings.json";
  EXPECT_EQ(read_settings_file().host, "10.2.2.2");

  // A change right before closing is written by the teardown.
  app->settings.host = "10.3.3.3";
  mark_settings_changed(*app);
  app.reset();
  EXPECT_EQ(read_settings_file().host, "10.3.3.3");
}

TEST_F(AppTest, AutomaticBackupAfterAMinuteAndRetryAfterFailure) {
  Settings s = default_settings();
  s.cues = {test::cue_at("00:00:01:00", "a")};
  write_settings(s);
  start();
  frame();  // the first frame takes the show as the reference
  const fs::path folder = dir / "backups" / path_from_utf8("未命名");
  app->settings.cues.push_back(test::cue_at("00:00:02:00", "b"));
  clock.advance(60s);
  frame();
  EXPECT_FALSE(fs::exists(folder)) << "exactly 60 s does not count yet";
  clock.advance(1ms);
  frame();
  ASSERT_TRUE(fs::exists(folder));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  // The backups folder cannot be made: one error line per minute, not per frame.
  fs::remove_all(dir / "backups");
  test::write_file(dir / "backups", "in the way");
  app->settings.cues.push_back(test::cue_at("00:00:03:00", "c"));
  const std::size_t before = test::lines_until_marker(*app).size() + 1;
  clock.advance(61s);
  for (int i = 0; i < 20; ++i) {
    frame();
    clock.advance(2s);
  }
  auto lines = test::lines_until_marker(*app);
  ASSERT_EQ(lines.size(), before + 1) << testing::PrintToString(texts(lines));
  EXPECT_TRUE(starts_with(lines[before].text, "自動備份失敗：")) << lines[before].text;
  fs::remove(dir / "backups");
  clock.advance(21s);
  frame();
  EXPECT_TRUE(fs::exists(folder));
}

TEST_F(AppTest, CloseRequestAsksOnlyWhenItMust) {
  write_settings(default_settings());
  start();
  struct Case {
    bool locked;
    bool project;
    bool saved;
    std::optional<PendingModal> pending;
  };
  const Case cases[] = {
      {false, false, false, std::nullopt},
      {false, true, true, std::nullopt},
      {false, true, false, PendingModal{PendingModal::ConfirmUnsaved{AppAction{AppAction::Quit{}}}}},
      {true, false, false, PendingModal{PendingModal::QuitBlocked{}}},
  };
  for (const Case& c : cases) {
    app->settings.cues = {test::cue_at("00:00:01:00", "a")};
    app->settings.locked = c.locked;
    app->settings.project = c.project ? std::optional<fs::path>(dir / "p.orvs") : std::nullopt;
    app->settings.savedHash = show_hash(show_from_settings(app->settings)) + (c.saved ? 0 : 1);
    app->pending.reset();
    window.close_pending = true;
    const int cancels = window.cancels;
    frame();
    EXPECT_EQ(app->pending, c.pending);
    EXPECT_EQ(window.cancels, cancels + (c.pending ? 1 : 0));
    window.close_pending = false;
  }
  EXPECT_EQ(window.titles, std::vector<std::string>{"Orvane"});

  // Quitting confirmed: the window is closed at the end of the frame.
  perform_action(*app, AppAction{AppAction::Quit{}});
  frame();
  EXPECT_TRUE(window.closed);
}

TEST_F(AppTest, ShowLockAndUndo) {
  Settings s = default_settings();
  s.cues = {test::cue_at("00:00:01:00", "a")};
  write_settings(s);
  start();
  const std::vector<Cue> before = app->settings.cues;
  undo_push(app->undo_history, before, "edit");
  app->settings.cues.push_back(test::cue_at("00:00:00:10", "b"));
  app->cell_edits["a"] = "typed";
  app->pending = PendingModal{PendingModal::DeleteCue{"a"}};
  set_show_lock(*app, true);
  EXPECT_TRUE(app->cell_edits.empty());
  EXPECT_TRUE(app->drop_focus);
  EXPECT_FALSE(app->pending.has_value());
  undo(*app);
  EXPECT_EQ(app->settings.cues.size(), 2u) << "undo does nothing under the lock";
  set_show_lock(*app, false);
  undo(*app);
  ASSERT_EQ(app->settings.cues.size(), 1u);
  redo(*app);
  ASSERT_EQ(app->settings.cues.size(), 2u);
  EXPECT_EQ(app->settings.cues[0].id, "b") << "restored lists are sorted by time";
  const auto lines = test::lines_until_marker(*app);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].text, "演出鎖定：cue 表與專案已鎖住");
  EXPECT_EQ(lines[lines.size() - 1].text, "已解除演出鎖定");

  set_always_on_top(*app, true);
  EXPECT_EQ(window.on_top, std::vector<bool>{true});
  EXPECT_TRUE(app->settings_dirty_at.has_value());
}

// Interleaved float samples of LTC: one signal per channel, each starting at
// its own time.
std::vector<float> interleave(const std::vector<std::vector<float>>& channels) {
  std::size_t n = 0;
  for (const auto& c : channels) n = std::max(n, c.size());
  std::vector<float> out(n * channels.size(), 0.0f);
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t ch = 0; ch < channels.size(); ++ch) {
      if (i < channels[ch].size()) out[i * channels.size() + ch] = channels[ch][i];
    }
  }
  return out;
}

std::vector<float> ltc_samples(int hours) {
  test::LtcSignalPlan plan;
  plan.fps = 25.0;
  plan.segments = {test::LtcSegment{hours, 0, 0, 0, 12, 0.02}};
  return test::make_ltc_signal(plan).samples;
}

// Feeds the samples to a stream in 10 ms buffers.
void feed(const test::FakeCapture::Built& stream, const std::vector<float>& samples, std::size_t channels) {
  const std::size_t block = 480 * channels;
  for (std::size_t i = 0; i < samples.size(); i += block) {
    stream.data(samples.data() + i, std::min(block, samples.size() - i));
  }
}

// The hours of each input's last timecode once the worker has taken it.
std::array<std::optional<std::uint32_t>, 2> wait_hours(AppState& app, std::size_t inputs) {
  std::array<std::optional<std::uint32_t>, 2> hours;
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (std::chrono::steady_clock::now() < deadline) {
    const WorkerStatus status = app.worker->status->snapshot();
    for (std::size_t i = 0; i < 2; ++i) {
      hours[i] = status.inputs[i].timecode ? std::optional<std::uint32_t>(status.inputs[i].timecode->hours) : std::nullopt;
    }
    if (hours[0] && (inputs < 2 || hours[1])) break;
    std::this_thread::sleep_for(5ms);
  }
  return hours;
}

// Waits until the worker's last timecode of LTC 1 (and, when given, of LTC 2)
// has these hours: a timecode that replaces the one it holds.
bool hours_come(AppState& app, std::uint32_t ltc1, std::optional<std::uint32_t> ltc2 = std::nullopt) {
  return test::poll_until(
      [&] {
        const WorkerStatus status = app.worker->status->snapshot();
        const auto& one = status.inputs[0].timecode;
        const auto& two = status.inputs[1].timecode;
        return one && one->hours == ltc1 && (!ltc2 || (two && two->hours == *ltc2));
      },
      [] {});
}

TEST_F(AppTest, ListeningOnOneDeviceSharedOrTwoDevices) {
  struct Case {
    const char* name;
    bool ltc2;
    std::string device;
    std::string device2;
    std::vector<std::string> streams;
    std::string message;
  };
  const Case cases[] = {
      {"one device", false, "", "", {"Main In"}, "開始監聽：系統預設（Main In）（48000 Hz，2 軌，讀第 2 軌）"},
      {"same device twice", true, "Main In", "Main In", {"Main In"},
       "開始監聽：Main In（48000 Hz，2 軌，讀第 2 軌）；LTC 2 讀第 1 軌"},
      {"two devices", true, "Main In", "Second In", {"Main In", "Second In"},
       "開始監聽：Main In（48000 Hz，2 軌，讀第 2 軌）；LTC 2：Second In 第 1 軌"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    capture->clear();
    Settings s = default_settings();
    s.device = c.device;
    s.channel = 1;
    s.ltc2 = c.ltc2;
    s.device2 = c.device2;
    s.channel2 = 0;
    write_settings(s);
    LaunchOptions launch;
    launch.listen = true;
    start(launch);
    ASSERT_EQ(app->input_devices.size(), 2u) << "the device list is read before listening starts";
    const auto lines = test::lines_until_marker(*app);
    EXPECT_EQ(lines.back().text, c.message);
    const auto streams = capture->streams();
    std::vector<std::string> names;
    for (const auto& st : streams) names.push_back(st.device);
    EXPECT_EQ(names, c.streams);
    EXPECT_EQ(input_channel_count(*app), 2u);

    // LTC 1 reads channel 2 of the first stream; LTC 2 reads channel 1 of its own stream.
    if (streams.size() == 1) {
      feed(streams[0], interleave({ltc_samples(2), ltc_samples(1)}), 2);
    } else {
      feed(streams[0], interleave({ltc_samples(3), ltc_samples(1)}), 2);
      feed(streams[1], interleave({ltc_samples(2), ltc_samples(4)}), 2);
    }
    const auto hours = wait_hours(*app, c.ltc2 ? 2 : 1);
    EXPECT_EQ(hours[0], 1u);
    if (c.ltc2) {
      EXPECT_EQ(hours[1], 2u);
    }
    EXPECT_GT(app->ltc_stats[0]->counts().frames_decoded, 0u);

    stop_listening(*app);
    EXPECT_FALSE(is_listening(*app));
    EXPECT_EQ(test::lines_until_marker(*app).back().text, "已停止監聽");
    app.reset();
  }
}

TEST_F(AppTest, ListeningFailuresAndTheWavInput) {
  Settings s = default_settings();
  s.device = "Main In";
  s.ltc2 = true;
  s.device2 = "Unplugged";
  write_settings(s);
  start();
  start_listening(*app);
  auto lines = test::lines_until_marker(*app);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_TRUE(starts_with(lines[lines.size() - 2].text, "LTC 2 開啟音訊失敗：")) << lines[lines.size() - 2].text;
  EXPECT_EQ(lines.back().text, "開始監聽：Main In（48000 Hz，2 軌，讀第 1 軌）");
  EXPECT_TRUE(is_listening(*app));
  EXPECT_FALSE(app->ltc_inputs[1].has_value());

  // The first device is gone: listening stops with one error line.
  app->settings.device = "Unplugged";
  restart_listening(*app);
  EXPECT_FALSE(is_listening(*app));
  EXPECT_TRUE(app->restart_status.has_value());
  lines = test::lines_until_marker(*app);
  EXPECT_TRUE(starts_with(lines.back().text, "開啟音訊失敗：")) << lines.back().text;
  app.reset();

  // A WAV file replaces the device for both inputs.
  LaunchOptions launch;
  launch.wav_path = wav_file();
  start(launch);
  const std::size_t streams_before = capture->streams().size();
  app->settings.ltc2 = true;
  app->settings.channel2 = 0;
  start_listening(*app);
  EXPECT_EQ(capture->streams().size(), streams_before);
  EXPECT_EQ(input_channel_count(*app), 1u);
  EXPECT_EQ(test::lines_until_marker(*app).back().text,
            "開始監聽：檔案：ltc.wav（48000 Hz，1 軌，讀第 1 軌）；LTC 2 讀第 1 軌");
  const auto hours = wait_hours(*app, 2);
  EXPECT_EQ(hours[0], 1u);
  EXPECT_EQ(hours[1], 1u);
}

// Waits until a published line has this text; the lines up to it.
std::vector<LogEntry> wait_for_line(AppState& app, const std::string& text) {
  const auto deadline = std::chrono::steady_clock::now() + test::kJobWait;
  std::vector<LogEntry> lines = test::status_lines(app);
  while (std::none_of(lines.begin(), lines.end(), [&](const LogEntry& e) { return e.text == text; }) &&
         std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
    lines = test::status_lines(app);
  }
  return lines;
}

bool has_line(const std::vector<LogEntry>& lines, const std::string& text) {
  return std::any_of(lines.begin(), lines.end(), [&](const LogEntry& e) { return e.text == text; });
}

// An input whose stream stops by itself is said, as an error naming it and
// under its row, and listening goes on: its device is opened again once it
// is listed again, without a new start, so the timecode that comes then is
// a return (the loss action ran once, the recovery action runs).
TEST_F(AppTest, AnInputThatStopsIsSaidAndTakenUpAgainOnceItsDeviceIsBack) {
  ASSERT_NO_FATAL_FAILURE(listen_on_main_in());
  feed(capture->streams().back(), interleave({ltc_samples(1), {}}), 2);
  ASSERT_EQ(wait_hours(*app, 1)[0], 1u);

  capture->set_devices({{"Second In", 2}});
  capture->streams().back().error("device unplugged");
  frame();
  const std::string stopped =
      "音訊輸入「Main In」停了：device unplugged。請檢查裝置、線材和音訊服務；裝置回來就會自動重新開啟";
  std::vector<LogEntry> lines = wait_for_line(*app, stopped);
  ASSERT_TRUE(has_line(lines, stopped)) << testing::PrintToString(texts(lines));
  for (const LogEntry& e : lines) {
    if (e.text == stopped) {
      EXPECT_TRUE(e.is_error);
    }
  }
  EXPECT_TRUE(is_listening(*app)) << "listening goes on";
  EXPECT_FALSE(app->ltc_inputs[0].has_value());
  const std::optional<ReceptionDiagnosis> said =
      reception_diagnosis(*app, app->worker->status->snapshot(), 0, is_listening(*app));
  ASSERT_TRUE(said.has_value());
  EXPECT_EQ(said->text, "音訊輸入停了：裝置回來就會自動重新開啟");
  EXPECT_TRUE(said->lost);
  ASSERT_TRUE(has_line(wait_for_line(*app, "LTC 中斷"), "LTC 中斷"));

  // While the device is not listed, it is not opened.
  const std::size_t built = capture->streams().size();
  for (int i = 0; i < 30; ++i) {
    frame();
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(capture->streams().size(), built);
  EXPECT_FALSE(app->ltc_inputs[0].has_value());

  capture->set_devices({{"Main In", 2}, {"Second In", 2}});
  ASSERT_TRUE(test::poll_until([&] { return app->ltc_inputs[0].has_value(); }, [&] { frame(); }));
  EXPECT_EQ(capture->streams().size(), built + 1);
  EXPECT_EQ(capture->streams_alive(), 1) << "the stopped stream was released";
  EXPECT_EQ(reception_diagnosis(*app, app->worker->status->snapshot(), 0, true)->text.find("音訊輸入停了"),
            std::string::npos);
  feed(capture->streams().back(), interleave({ltc_samples(2), {}}), 2);
  lines = wait_for_line(*app, "LTC 恢復");
  EXPECT_TRUE(has_line(lines, "LTC 恢復")) << testing::PrintToString(texts(lines));
  EXPECT_TRUE(has_line(lines, "音訊輸入「Main In」回來了，繼續監聽"));
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const LogEntry& e) { return starts_with(e.text, "開始監聽"); }),
            1)
      << "taken up again without a new start";
  const std::vector<std::string> said_lines = texts(lines);
  EXPECT_EQ(std::count(said_lines.begin(), said_lines.end(), "LTC 中斷"), 1);
  EXPECT_EQ(wait_hours(*app, 1)[0], 2u);

  // Stopping while an input is down gives its reopening up.
  capture->streams().back().error("gone again");
  frame();
  EXPECT_TRUE(app->sources_down[0].has_value());
  stop_listening(*app);
  EXPECT_FALSE(is_listening(*app));
  EXPECT_FALSE(app->sources_down[0].has_value());
  ASSERT_TRUE(test::poll_until([&] { return capture->streams_alive() == 0; }, [] {}));
}

// A sound service that does not answer holds up neither a stop nor a
// change: each waits a bounded time, goes on and says so. A change made
// while listening keeps listening, and its new choice is opened by itself
// once the service answers; what the service finishes late for the change
// is released, never taken.
TEST_F(AppTest, AStopOrAChangeGoesOnWhenTheAudioServiceDoesNotAnswer) {
  ASSERT_NO_FATAL_FAILURE(listen_on_main_in());
  test::lines_until_marker(*app);

  capture->hang();
  stop_listening(*app);
  EXPECT_FALSE(is_listening(*app));
  std::vector<LogEntry> lines = test::lines_until_marker(*app);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2].text, "音訊服務 2 秒內沒有回應：音訊輸入「Main In」的串流留給它處理");
  EXPECT_TRUE(lines[lines.size() - 2].is_error);
  EXPECT_EQ(lines.back().text, "已停止監聽");
  capture->answer();
  ASSERT_TRUE(test::poll_until([&] { return capture->streams_alive() == 0; }, [] {}));

  start_listening(*app);
  ASSERT_TRUE(is_listening(*app));
  test::lines_until_marker(*app);
  const std::size_t built = capture->streams().size();
  capture->hang();
  app->settings.channel = 1;
  input_choice_changed(*app);
  EXPECT_TRUE(is_listening(*app));
  lines = test::lines_until_marker(*app);
  EXPECT_EQ(lines.back().text, tr_format_audio_input_not_yet(1, "Main In", "音訊服務 2 秒內沒有回應"));
  EXPECT_TRUE(lines.back().is_error);
  capture->answer();
  // The stream the service opens late, and the one it replaced, are
  // released; the new choice is opened anew and taken up.
  ASSERT_TRUE(test::poll_until([&] { return app->ltc_inputs[0].has_value(); }, [&] { frame(); }));
  ASSERT_TRUE(test::poll_until([&] { return capture->streams().size() == built + 2 && capture->streams_alive() == 1; },
                               [&] { frame(); }));
  EXPECT_TRUE(has_line(test::lines_until_marker(*app), "音訊輸入「Main In」回來了，繼續監聽"));
  EXPECT_EQ(app->settings.channel, 1u);
}

// The system default is one input with one name: the pickers, the start,
// the stop, the change it cannot open yet and the return all name it as
// "System default (device)".
TEST_F(AppTest, TheSystemDefaultHasOneNameInEveryLineAndList) {
  write_settings(default_settings());
  LaunchOptions launch;
  launch.listen = true;
  start(launch);
  ASSERT_TRUE(is_listening(*app));
  const std::string name = "系統預設（Main In）";
  // Once the lists, read again as listening starts, have come in.
  const auto listed = [&] {
    return test::poll_until([&] { return app->frame_count >= 3 && !app->device_list_job; }, [&] { frame(); });
  };
  ASSERT_TRUE(listed());
  EXPECT_EQ(device_closed_text(*app, ""), name);
  EXPECT_EQ(system_default_entry_text(*app), name);
  EXPECT_EQ(test::lines_until_marker(*app).back().text, "開始監聽：" + name + "（48000 Hz，2 軌，讀第 1 軌）");

  capture->set_devices({});
  capture->streams().back().error("gone");
  frame();
  app->settings.channel = 1;
  input_choice_changed(*app);
  EXPECT_TRUE(is_listening(*app));
  capture->set_devices({{"Main In", 2}, {"Second In", 2}});
  ASSERT_TRUE(test::poll_until([&] { return app->ltc_inputs[0].has_value(); }, [&] { frame(); }));
  const std::vector<std::string> said = texts(test::lines_until_marker(*app));
  for (const std::string& line :
       {tr_format_audio_input_stopped(1, name, "gone"), tr_format_audio_input_not_yet(1, name, "找不到預設輸入裝置"),
        tr_format_audio_input_back(1, name)}) {
    EXPECT_EQ(std::count(said.begin(), said.end(), line), 1) << line << "\n" << testing::PrintToString(said);
  }
  ASSERT_TRUE(listed());
  EXPECT_EQ(device_closed_text(*app, ""), name);
}

// LTC 2 on a device of its own: its lines, and the line under its row, are
// the lines of LTC 1 with "LTC 2 · " before them; a stop that the audio
// service holds up says each stream it leaves, once, by its own input.
TEST_F(AppTest, EachInputsLinesArePrefixedAlike) {
  Settings s = default_settings();
  s.device = "Main In";
  s.ltc2 = true;
  s.device2 = "Second In";
  write_settings(s);
  start();
  start_listening(*app);
  ASSERT_TRUE(app->ltc_inputs[1].has_value());
  for (std::size_t stream : {0u, 1u}) capture->streams()[stream].error("gone");
  frame();
  const WorkerStatus status = app->worker->status->snapshot();
  const std::string row = "音訊輸入停了：裝置回來就會自動重新開啟";
  EXPECT_EQ(reception_diagnosis(*app, status, 0, true)->text, row);
  EXPECT_EQ(reception_diagnosis(*app, status, 1, true)->text, "LTC 2 · " + row);
  std::vector<std::string> said = texts(test::lines_until_marker(*app));
  for (const std::string& line :
       {tr_format_audio_input_stopped(1, "Main In", "gone"), tr_format_audio_input_stopped(2, "Second In", "gone")}) {
    EXPECT_EQ(std::count(said.begin(), said.end(), line), 1) << line << "\n" << testing::PrintToString(said);
  }
  ASSERT_TRUE(test::poll_until([&] { return app->ltc_inputs[0] && app->ltc_inputs[1]; }, [&] { frame(); }));

  capture->hold_releases();
  stop_listening(*app);
  said = texts(test::lines_until_marker(*app));
  ASSERT_GE(said.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(said.end() - 3, said.end()),
            (std::vector<std::string>{"音訊服務 2 秒內沒有回應：音訊輸入「Main In」的串流留給它處理",
                                      "LTC 2 · 音訊服務 2 秒內沒有回應：音訊輸入「Second In」的串流留給它處理",
                                      "已停止監聽"}));
  capture->let_go();
}

// The waits for an audio service that does not answer do not add up: once
// one has run out (a change waited 2 s for it), the program's end waits for
// it no more, so that a quit asked for during that wait ends within it.
TEST_F(AppTest, AQuitAfterAWaitForTheAudioServiceDoesNotWaitAgain) {
  ASSERT_NO_FATAL_FAILURE(listen_on_main_in());
  capture->hang();
  capture->streams().back().error("server held");
  frame();
  const std::string left = "音訊服務 2 秒內沒有回應：音訊輸入「Main In」的舊串流留給它處理，監聽繼續";
  ASSERT_TRUE(has_line(wait_for_line(*app, left), left));

  const auto changed_at = std::chrono::steady_clock::now();
  app->settings.channel = 1;
  input_choice_changed(*app);
  EXPECT_TRUE(is_listening(*app));
  app.reset();
  const auto took = std::chrono::steady_clock::now() - changed_at;
  capture->answer();
  // One bounded wait (2 s), and a margin for a loaded machine; two took 4 s.
  EXPECT_LT(took, 3500ms);
  EXPECT_GE(took, 2000ms) << "the change waited its bound";
}

std::size_t count_of(const std::vector<LogEntry>& lines, const std::string& text) {
  return static_cast<std::size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const LogEntry& e) { return e.text == text; }));
}

// A change made while an input is stopped (its device gone, or the audio
// service not answering) keeps listening on: the new choice, which cannot be
// opened yet, is said with what to do about it, and is opened by itself once
// it can be; the timecode that comes then is a return, with no new start.
TEST_F(AppTest, AChangeWhileAnInputIsStoppedIsOpenedOnceItCanBe) {
  const std::string what_to_do = "。請檢查裝置、線材和音訊服務，或改選別的輸入；能開的時候會自動開啟";
  struct Case {
    const char* name;
    bool hang;  // the service stops answering, where otherwise the device goes
    std::function<void(AppState&)> change;
    std::string said;
    // Where the timecode comes from once the new choice is open.
    std::string device;
    std::vector<std::vector<float>> channels;
    std::size_t inputs;
  };
  const Case cases[] = {
      {"the channel", false,
       [](AppState& a) {
         a.settings.channel = 1;
         input_choice_changed(a);
       },
       "音訊輸入「Main In」還開不了：找不到輸入裝置「Main In」（拔掉了？）" + what_to_do, "Main In",
       {{}, ltc_samples(2)}, 1},
      {"the device", false,
       [](AppState& a) {
         a.settings.device = "USB In";
         ltc1_device_chosen(a);
       },
       "音訊輸入「USB In」還開不了：找不到輸入裝置「USB In」（拔掉了？）" + what_to_do, "USB In",
       {ltc_samples(2), {}}, 1},
      {"LTC 2 ticked", false,
       [](AppState& a) {
         a.settings.ltc2 = true;
         a.settings.device2 = "Main In";
         a.settings.channel2 = 1;
         input_choice_changed(a);
       },
       "音訊輸入「Main In」還開不了：找不到輸入裝置「Main In」（拔掉了？）" + what_to_do, "Main In",
       {ltc_samples(2), ltc_samples(3)}, 2},
      {"the channel, the service not answering", true,
       [](AppState& a) {
         a.settings.channel = 1;
         input_choice_changed(a);
       },
       "音訊輸入「Main In」還開不了：音訊服務 2 秒內沒有回應" + what_to_do, "Main In", {{}, ltc_samples(2)}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    capture->clear();
    capture->set_devices({{"Main In", 2}, {"Second In", 2}});
    ASSERT_NO_FATAL_FAILURE(listen_on_main_in());
    feed(capture->streams().back(), interleave({ltc_samples(1), {}}), 2);
    ASSERT_EQ(wait_hours(*app, 1)[0], 1u);
    if (c.hang) {
      capture->hang();
    } else {
      capture->set_devices({{"Second In", 2}});
    }
    capture->streams().back().error("gone");
    frame();
    ASSERT_TRUE(has_line(wait_for_line(*app, "LTC 中斷"), "LTC 中斷"));

    c.change(*app);
    EXPECT_TRUE(is_listening(*app)) << "listening goes on";
    std::vector<LogEntry> lines = test::lines_until_marker(*app);
    const auto line = std::find_if(lines.begin(), lines.end(), [&](const LogEntry& e) { return e.text == c.said; });
    ASSERT_NE(line, lines.end()) << testing::PrintToString(texts(lines));
    EXPECT_TRUE(line->is_error);
    const std::optional<ReceptionDiagnosis> said =
        reception_diagnosis(*app, app->worker->status->snapshot(), 0, is_listening(*app));
    ASSERT_TRUE(said.has_value());
    EXPECT_EQ(said->text, "音訊輸入停了：裝置回來就會自動重新開啟");

    const std::size_t built = capture->streams().size();
    if (c.hang) {
      capture->answer();
    } else {
      capture->set_devices({{"Main In", 2}, {"Second In", 2}, {"USB In", 2}});
    }
    ASSERT_TRUE(test::poll_until([&] { return app->ltc_inputs[0].has_value(); }, [&] { frame(); }));
    EXPECT_EQ(app->ltc_inputs[0]->name, c.device);
    // Those the jobs given up by the change opened late were released unused.
    const auto streams = capture->streams();
    for (std::size_t i = built; i < streams.size(); ++i) feed(streams[i], interleave(c.channels), 2);
    EXPECT_TRUE(hours_come(*app, 2, c.inputs == 2 ? std::optional<std::uint32_t>(3) : std::nullopt));
    lines = wait_for_line(*app, "LTC 恢復");
    EXPECT_TRUE(has_line(lines, "LTC 恢復")) << testing::PrintToString(texts(lines));
    EXPECT_TRUE(has_line(lines, "音訊輸入「" + c.device + "」回來了，繼續監聽"));
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const LogEntry& e) { return starts_with(e.text, "開始監聽"); }),
              1)
        << "no new start";
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const LogEntry& e) { return starts_with(e.text, "開啟音訊失敗"); }),
              0);
    app.reset();
  }
}

// A stream that the audio service never lets go (its stop waits for good) is
// left behind once the bounded wait has passed, and said once: the input it
// fed is opened again, and a change goes on as ever meanwhile.
TEST_F(AppTest, AStreamThatNeverLetsGoIsLeftBehindAndListeningGoesOn) {
  ASSERT_NO_FATAL_FAILURE(listen_on_main_in());
  feed(capture->streams().back(), interleave({ltc_samples(1), {}}), 2);
  ASSERT_EQ(wait_hours(*app, 1)[0], 1u);
  const std::string left = "音訊服務 2 秒內沒有回應：音訊輸入「Main In」的舊串流留給它處理，監聽繼續";

  capture->hold_releases();
  capture->streams().back().error("server restarted");
  frame();
  ASSERT_TRUE(test::poll_until([&] { return app->ltc_inputs[0].has_value(); }, [&] { frame(); }));
  feed(capture->streams().back(), interleave({ltc_samples(2), {}}), 2);
  EXPECT_TRUE(hours_come(*app, 2));
  std::vector<LogEntry> lines = wait_for_line(*app, "LTC 恢復");
  EXPECT_TRUE(has_line(lines, "音訊輸入「Main In」回來了，繼續監聽")) << testing::PrintToString(texts(lines));
  EXPECT_EQ(count_of(lines, left), 1u);

  // The stream a change replaces does not let go either: the change is made.
  app->settings.channel = 1;
  input_choice_changed(*app);
  EXPECT_TRUE(is_listening(*app));
  lines = test::lines_until_marker(*app);
  EXPECT_EQ(lines.back().text, "開始監聽：Main In（48000 Hz，2 軌，讀第 2 軌）");
  feed(capture->streams().back(), interleave({{}, ltc_samples(3)}), 2);
  EXPECT_TRUE(hours_come(*app, 3));
  EXPECT_TRUE(test::poll_until([&] { return count_of(test::status_lines(*app), left) == 2; }, [] {}))
      << "once for each stream left behind";

  // The program's end waits for the releases still running, a bounded time.
  std::thread later([&] {
    std::this_thread::sleep_for(300ms);
    capture->let_go();
  });
  app.reset();
  EXPECT_EQ(capture->streams_alive(), 0);
  later.join();
}

// What the audio service opens after the window gave up waiting for it is
// released unused: it feeds neither the level meter nor the worker.
TEST_F(AppTest, ASourceOpenedAfterTheWindowGaveUpFeedsNoMeter) {
  Settings s = default_settings();
  s.device = "Main In";
  write_settings(s);
  start();
  capture->hang();
  start_listening(*app);
  EXPECT_FALSE(is_listening(*app));
  EXPECT_EQ(test::lines_until_marker(*app).back().text, "開啟音訊失敗：音訊服務 2 秒內沒有回應");

  capture->hold_releases();
  capture->answer();
  ASSERT_TRUE(test::poll_until([&] { return capture->streams().size() == 1; }, [] {}));
  for (int i = 0; i < 10; ++i) {
    feed(capture->streams().back(), interleave({ltc_samples(1), ltc_samples(1)}), 2);
    frame();
  }
  EXPECT_EQ(app->meter_level[0], 0.0f);
  EXPECT_EQ(app->ltc_stats[0]->peek_peak(), 0.0f);
  EXPECT_EQ(app->worker->status->snapshot().inputs[0].timecode, std::nullopt);
  capture->let_go();
  EXPECT_TRUE(test::poll_until([&] { return capture->streams_alive() == 0; }, [] {}));
}

// The working folder for as long as this lives.
class WorkingFolder {
 public:
  explicit WorkingFolder(const fs::path& folder) : before_(fs::current_path()) { fs::current_path(folder); }
  ~WorkingFolder() { fs::current_path(before_); }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  fs::path before_;
};

// A settings file named without a folder is in the working folder, and its
// logs and backups go beside it there, as for any other settings path.
TEST_F(AppTest, ASettingsFileNamedWithoutAFolderKeepsItsLogsAndBackupsBesideIt) {
  write_settings(default_settings());
  {
    WorkingFolder here(dir.path());
    LaunchOptions launch;
    launch.settings_file = "settings.json";
    app = new_app(window, std::move(launch));
  }
  ASSERT_TRUE(logs_folder(*app).has_value());
  ASSERT_TRUE(backups_root(*app).has_value());
  EXPECT_EQ(logs_folder(*app)->filename(), "logs");
  EXPECT_EQ(backups_root(*app)->filename(), "backups");
  std::error_code ec;
  EXPECT_TRUE(fs::equivalent(logs_folder(*app)->parent_path(), dir.path(), ec)) << *logs_folder(*app);
  EXPECT_TRUE(fs::equivalent(backups_root(*app)->parent_path(), dir.path(), ec)) << *backups_root(*app);
  std::vector<fs::path> logs;
  for (const auto& e : fs::directory_iterator(dir / "logs", ec)) logs.push_back(e.path());
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(test::read_file(logs[0]).rfind("Orvane ", 0), 0u);
}

TEST_F(AppTest, FramePrepareHandsOverTheShownTextsAndTheShowOnlyAfterAChange) {
  Settings s = default_settings();
  s.cues = {test::cue_at("00:00:01:00", "a")};
  s.cues[0].label = "開場 Intro";
  s.cues[0].deckName = "Déck";
  write_settings(s);
  start();
  std::vector<std::string> seen;
  auto note = [&](std::string_view text) { seen.emplace_back(text); };
  auto saw = [&](const std::string& text) { return std::find(seen.begin(), seen.end(), text) != seen.end(); };

  log_status(*app, "狀態 line", false);
  test::wait_lines(*app, 2);
  frame_prepare(*app, note);
  EXPECT_TRUE(saw("開場 Intro"));
  EXPECT_TRUE(saw("Déck"));
  EXPECT_TRUE(saw("狀態 line"));
  frame();  // the frame uses the copy taken before it

  seen.clear();
  frame_prepare(*app, note);
  EXPECT_FALSE(saw("開場 Intro"));  // nothing changed: the cues are not walked again
  EXPECT_TRUE(saw("狀態 line"));    // the log is
  frame();

  app->settings.cues[0].label = "終場";
  mark_settings_changed(*app);
  seen.clear();
  frame_prepare(*app, note);
  EXPECT_TRUE(saw("終場"));
  frame();
}

TEST_F(AppTest, FontsFollowTheLanguageFromTheNextFrame) {
  const Language saved = current_language();
  start();
  set_language(Language::TraditionalChinese);
  EXPECT_FALSE(fonts_language_changed(*app));
  set_language(Language::Japanese);
  EXPECT_TRUE(fonts_language_changed(*app));
  EXPECT_EQ(app->fonts_language, Language::Japanese);
  EXPECT_FALSE(fonts_language_changed(*app));
  set_language(static_cast<Language>(9));  // reads as Traditional Chinese
  EXPECT_TRUE(fonts_language_changed(*app));
  EXPECT_EQ(app->fonts_language, Language::TraditionalChinese);
  set_language(saved);
}

}  // namespace
}  // namespace orvane
