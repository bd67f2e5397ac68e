// What comes in from and goes out to the show's files, with the real worker:
// cue lists with duplicate ids, leaving the program while the settings
// cannot be saved, and project names the settings cannot keep. Read-only and
// linked files: show_file_modes_test.cpp.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <thread>

#include "app/show_files_rig.h"
#include "app/window_results.h"
#include "i18n/messages.h"
#include "platform/paths.h"
#include "platform/utf8_path.h"
#include "project/project_file.h"
#include "show/cue_list_file.h"
#include "support/this_system.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::cue_at;
using test::write_settings;
using Rig = test::ShowFilesRig;

// ---- duplicate ids

TEST(ShowFiles, DuplicateIdsAreMendedWhereverAListComesIn) {
  // "dup" and "x" twice each: the first of each keeps its id.
  const std::vector<Cue> list = {cue_at("00:00:01:00", "dup"), cue_at("00:00:02:00", "dup"),
                                 cue_at("00:00:03:00", "x"), cue_at("00:00:04:00", "x")};
  const std::string mended = "有 2 個 cue 的 id 和前面的 cue 重複，已換上新的 id";
  Show show;
  show.host = "127.0.0.1";
  show.port = 7000;
  show.cues = list;
  struct Entry {
    const char* name;
    std::function<void(Rig&, const test::TempDir&)> bring_in;  // nothing for the settings: read at start
    bool ids_kept;  // an imported list takes fresh ids whatever it holds
  };
  const Entry entries[] = {
      {"settings", nullptr, true},
      {"project",
       [&](Rig& rig, const test::TempDir& dir) {
         ASSERT_TRUE(save_project(dir / "show.orvs", show).ok());
         open_project_file(*rig.app, dir / "show.orvs");
       },
       true},
      {"backup restore",
       [&](Rig& rig, const test::TempDir& dir) {
         ASSERT_TRUE(save_project(dir / "backup.orvs", show).ok());
         restore_backup(*rig.app, BackupEntry{dir / "backup.orvs", "backup", 4});
       },
       true},
      {"cue-list import",
       [&](Rig& rig, const test::TempDir& dir) {
         test::write_file(dir / "cues.json", export_cues_json(list));
         rig.dialogs->answer(dir / "cues.json");
         start_import_cues(*rig.app);
         // The frame loop takes the dialog job's result.
         const auto deadline = std::chrono::steady_clock::now() + 10s;
         while (rig.app->file_job && std::chrono::steady_clock::now() < deadline) {
           std::this_thread::sleep_for(5ms);
           rig.frame();
         }
         ASSERT_FALSE(rig.app->file_job);
       },
       false},
  };
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.name);
    test::TempDir dir;
    Settings s = default_settings();
    if (!entry.bring_in) s.cues = list;
    write_settings(dir / "settings.json", s);
    Rig rig(dir / "settings.json");
    if (entry.bring_in) entry.bring_in(rig, dir);
    const std::vector<Cue>& cues = rig.app->settings.cues;
    ASSERT_EQ(cues.size(), 4u);
    std::set<std::string> ids;
    for (const Cue& c : cues) ids.insert(c.id);
    EXPECT_EQ(ids.size(), 4u) << "ids unique";
    const std::vector<std::string> lines = rig.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), mended), entry.ids_kept ? 1 : 0)
        << testing::PrintToString(lines);
    if (!entry.ids_kept) continue;
    EXPECT_EQ(cues[0].id, "dup");
    EXPECT_EQ(cues[2].id, "x");

    // Editing the first cue's note and deleting it touch that cue alone.
    const std::vector<Cue> before = cues;
    rig.app->settings.cues[0].label = "note";
    apply_row_commands(*rig.app, {RowCommand{RowCommand::Edit{undo_key("label", "dup")}}}, before, WorkerStatus{},
                       true);
    EXPECT_EQ(rig.app->settings.cues[1].label, "");
    delete_cue(*rig.app, "dup");
    ASSERT_EQ(cues.size(), 3u);
    EXPECT_EQ(cues[0].time, "00:00:02:00");
  }
}

// ---- settings that cannot be saved

TEST(ShowFiles, LeavingWithSettingsThatCannotBeSavedAsksFirst) {
  test::TempDir dir;
  write_settings(dir / "settings.json", default_settings());
  Rig rig(dir / "settings.json");
  rig.app->settings.cues = {cue_at("00:00:01:00", "a")};
  rig.frame();
  // An untitled show whose settings are saved quits without asking.
  rig.window.close_pending = true;
  rig.change_settings("10.1.1.1");
  EXPECT_EQ(rig.window.cancels, 0);
  EXPECT_FALSE(rig.app->pending);

  // The settings file turns read-only: every change that cannot be saved
  // says so, its retries do not.
  rig.window.close_pending = false;
  fs::permissions(dir / "settings.json", fs::perms(0444));
  rig.lines();
  rig.change_settings("10.2.2.2");
  for (int i = 0; i < 3; ++i) {
    rig.clock.advance(301ms);
    rig.frame();
  }
  rig.change_settings("10.3.3.3");
  const std::string failed = "設定存檔失敗：檔案是唯讀的";
  EXPECT_EQ(rig.lines(), (std::vector<std::string>{failed, failed}));
  EXPECT_TRUE(rig.app->settings_save_failed);

  // The window's close and the menu's quit ask as for unsaved project changes.
  rig.window.close_pending = true;
  rig.frame();
  EXPECT_EQ(rig.window.cancels, 1);
  const PendingModal asked{PendingModal::ConfirmUnsaved{AppAction{AppAction::Quit{}}}};
  EXPECT_EQ(rig.app->pending, asked);
  rig.app->pending.reset();
  request_action(*rig.app, AppAction{AppAction::Quit{}});
  EXPECT_EQ(rig.app->pending, asked);
  EXPECT_FALSE(rig.app->quit_confirmed);

  // Writable again: saved at the next try, and leaving asks no more.
  rig.app->pending.reset();
  fs::permissions(dir / "settings.json", fs::perms(0644));
  rig.clock.advance(301ms);
  rig.frame();
  EXPECT_FALSE(rig.app->settings_save_failed);
  request_action(*rig.app, AppAction{AppAction::Quit{}});
  EXPECT_TRUE(rig.app->quit_confirmed);
  auto read = settings_from_json(test::read_file(dir / "settings.json"));
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(read->host, "10.3.3.3");
}

// ---- project names the settings cannot keep

// Runs frames until the file-dialog job has reported.
void finish_file_job(Rig& rig) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (rig.app->file_job && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
    rig.frame();
  }
  ASSERT_FALSE(rig.app->file_job);
}

// A project file whose name no text spells (not UTF-8 on Linux, a lone
// surrogate on Windows) is refused where it would enter the settings, with a
// message that names it and says to rename it: opened from the dialog or
// from the recent list, or chosen in Save as. The open show stays, and so
// do the project and the recent list; the settings stay savable, also after
// a new project.
TEST(ShowFiles, AProjectNameTheSettingsCannotKeepIsRefused) {
  test::TempDir dir;
  // A show under such a name, where the system lets one be written.
  const fs::path odd = dir.path() / test::name_without_text("show", ".orvs");
  Show elsewhere;
  elsewhere.host = "10.9.9.9";
  elsewhere.port = 7000;
  elsewhere.cues = {cue_at("00:00:09:00", "elsewhere")};
  (void)save_project(odd, elsewhere);
  const fs::path fresh_odd = dir.path() / test::name_without_text("new", ".orvs");
  const std::string refused_open = tr_format_open_failed(tr_format_name_not_storable(utf8_of(odd)));
  const std::string refused_save = tr_format_save_failed(tr_format_name_not_storable(utf8_of(fresh_odd)));
  ASSERT_NE(refused_open.find("請改個檔名再試"), std::string::npos) << refused_open;

  const struct Entry {
    const char* name;
    std::function<void(Rig&)> act;
    const std::string& line;
  } entries[] = {
      {"open",
       [&](Rig& rig) {
         rig.dialogs->answer(odd);
         perform_action(*rig.app, AppAction{AppAction::OpenProject{}});
         finish_file_job(rig);
       },
       refused_open},
      {"recent", [&](Rig& rig) { perform_action(*rig.app, AppAction{AppAction::OpenPath{odd}}); }, refused_open},
      {"save as, the extension added",
       [&](Rig& rig) {
         rig.dialogs->answer(dir.path() / test::name_without_text("new", ""));
         save_as_dialog(*rig.app);
         finish_file_job(rig);
       },
       refused_save},
  };
  for (const Entry& entry : entries) {
    SCOPED_TRACE(entry.name);
    const fs::path settings_file = dir / "settings.json";
    Settings s = default_settings();
    s.cues = {cue_at("00:00:01:00", "a")};
    s.project = dir / "current.orvs";
    s.recent = {dir / "current.orvs"};
    ASSERT_TRUE(save_project(dir / "current.orvs", show_from_settings(s)).ok());
    s.savedHash = show_hash(show_from_settings(s));
    write_settings(settings_file, s);
    Rig rig(settings_file);
    rig.frame();
    rig.lines();

    entry.act(rig);
    EXPECT_EQ(rig.lines(), std::vector<std::string>{entry.line});
    EXPECT_EQ(rig.app->settings.project, dir / "current.orvs");
    EXPECT_EQ(rig.app->settings.recent, std::vector<fs::path>{dir / "current.orvs"});
    ASSERT_EQ(rig.app->settings.cues.size(), 1u);
    EXPECT_EQ(rig.app->settings.cues[0].id, "a");
    EXPECT_FALSE(fs::exists(fresh_odd));

    // Later changes are saved, also after a new project.
    rig.change_settings("10.2.2.2");
    perform_action(*rig.app, AppAction{AppAction::NewProject{}});
    rig.change_settings("10.3.3.3");
    EXPECT_FALSE(rig.app->settings_save_failed);
    for (const std::string& line : rig.lines()) EXPECT_EQ(line.find("設定存檔失敗"), std::string::npos) << line;
    auto read = settings_from_json(test::read_file(settings_file));
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read->host, "10.3.3.3");
    EXPECT_EQ(read->recent, std::vector<fs::path>{dir / "current.orvs"});
  }
}

}  // namespace
}  // namespace orvane
