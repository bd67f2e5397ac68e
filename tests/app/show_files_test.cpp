// What comes in from and goes out to the show's files, with the real worker:
// cue lists with duplicate ids, read-only and linked settings and project
// files (also as an ordinary user, through setpriv), and leaving the program
// while the settings cannot be saved.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <thread>

#include "app/app_rig.h"
#include "app/cue_edits.h"
#include "app/window_results.h"
#include "i18n/messages.h"
#include "project/project_file.h"
#include "show/cue_list_file.h"
#include "support/process.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

Cue cue_at(const std::string& time, const std::string& id) {
  Cue c = new_cue();
  c.id = id;
  c.time = time;
  return c;
}

// A headless application on a settings file, with the real worker.
struct Rig {
  explicit Rig(fs::path settings) {
    LaunchOptions launch;
    launch.settings_file = std::move(settings);
    AppEnvironment env;
    env.dialogs = dialogs;
    env.capture = std::make_shared<test::FakeCapture>(std::vector<test::FakeCapture::Device>{{"In", 2}});
    env.now = [this] { return clock.now; };
    app = new_app(window, std::move(launch), std::move(env));
  }
  void frame() {
    frame_begin(*app);
    frame_end(*app);
  }
  // A settings change, saved by the frame loop after its 300 ms.
  void change_settings(std::string host) {
    app->settings.host = std::move(host);
    mark_settings_changed(*app);
    clock.advance(301ms);
    frame();
  }
  // The status lines published since the last call.
  std::vector<std::string> lines() {
    const std::vector<std::string> all = test::texts(test::lines_until_marker(*app));
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end());
    seen = all.size() + 1;  // and the marker
    return fresh;
  }
  std::size_t seen = 0;

  test::FakeWindow window;
  test::ManualClock clock;
  std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
  std::unique_ptr<AppState> app;
};

void write_settings(const fs::path& path, const Settings& s) {
  Result<std::string> text = settings_to_json(s);
  ASSERT_TRUE(text.ok());
  test::write_file(path, *text);
}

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

// ---- read-only, linked and unwritable files

// What one case left: the file at the end of the path (its content, its
// permissions, whether the path is still a link) and the status lines about
// saving, with the case's folder written as <dir>.
std::vector<std::string> file_case(const std::string& name, const fs::path& dir) {
  const fs::path settings = dir / "settings.json";
  const bool project = name.find("project") != std::string::npos;
  const fs::path target = project ? dir / "show.orvs" : settings;
  std::vector<std::string> out;
  {
    Rig rig(settings);
    if (project) {
      rig.app->settings.cues = {cue_at("00:00:01:00", "a")};
      save_project_file(*rig.app, target);
    } else {
      rig.change_settings("10.9.9.9");
    }
    for (std::string line : rig.lines()) {
      if (!line.starts_with("設定存檔失敗") && !line.starts_with("儲存失敗") && !line.starts_with("已儲存")) continue;
      for (std::size_t at; (at = line.find(dir.string())) != std::string::npos;) line.replace(at, dir.string().size(), "<dir>");
      out.push_back("line: " + line);
    }
  }
  std::error_code ec;
  out.push_back(std::string("link: ") + (fs::is_symlink(fs::symlink_status(target, ec)) ? "yes" : "no"));
  struct stat st {};
  if (::stat(target.c_str(), &st) == 0) {
    char mode[16];
    std::snprintf(mode, sizeof mode, "%04o", st.st_mode & 07777);
    out.push_back(std::string("mode: ") + mode);
  }
  if (project) {
    Result<Show> show = load_project(target);
    out.push_back("cues: " + (show ? std::to_string(show->cues.size()) : show.error()));
  } else {
    auto read = settings_from_json(test::read_file(target));
    out.push_back("host: " + (read ? read->host : read.error().text()));
  }
  return out;
}

struct FileCase {
  const char* name;
  bool as_root;  // an administrator writes any folder: the case needs an ordinary user
  std::vector<std::string> outcome;
};

const FileCase kFileCases[] = {
    {"read-only settings", true,
     {"line: 設定存檔失敗：檔案是唯讀的", "link: no", "mode: 0444", "host: 10.0.0.1"}},
    {"read-only project", true,
     {"line: 儲存失敗：寫不進 <dir>/show.orvs：檔案是唯讀的", "link: no", "mode: 0444", "cues: 0"}},
    {"settings link to a file", true, {"link: yes", "mode: 0640", "host: 10.9.9.9"}},
    {"settings link to a link", true, {"link: yes", "mode: 0640", "host: 10.9.9.9"}},
    {"project link", true, {"line: 已儲存 <dir>/show.orvs", "link: yes", "mode: 0640", "cues: 1"}},
    {"unwritable folder", false,
     {"line: 設定存檔失敗：Permission denied", "link: no", "mode: 0666", "host: 10.0.0.1"}},
};

// Lays out one case's files in `dir`; `owner` (when given) owns what the user
// may write.
void prepare_file_case(const std::string& name, const fs::path& dir, std::optional<uid_t> owner) {
  Settings s = default_settings();
  s.host = "10.0.0.1";
  const fs::path settings = dir / "settings.json";
  fs::create_directories(dir);
  auto give = [&](const fs::path& p) {
    if (owner) {
      ASSERT_EQ(::lchown(p.c_str(), *owner, *owner), 0) << p;
    }
  };
  give(dir);
  if (name == "read-only settings") {
    write_settings(settings, s);
    fs::permissions(settings, fs::perms(0444));
  } else if (name == "read-only project" || name == "project link") {
    write_settings(settings, s);
    give(settings);
    const fs::path real = name == "project link" ? dir / "elsewhere" / "real.orvs" : dir / "show.orvs";
    fs::create_directories(real.parent_path());
    give(real.parent_path());
    ASSERT_TRUE(save_project(real, Show{FpsMode::Auto, "127.0.0.1", 7000, {}, {}}).ok());
    give(real);
    fs::permissions(real, fs::perms(name == "project link" ? 0640 : 0444));
    if (name == "project link") fs::create_symlink("elsewhere/real.orvs", dir / "show.orvs");
  } else if (name == "settings link to a file" || name == "settings link to a link") {
    const fs::path real = dir / "real" / "settings-real.json";
    fs::create_directories(real.parent_path());
    give(real.parent_path());
    write_settings(real, s);
    give(real);
    fs::permissions(real, fs::perms(0640));
    if (name == "settings link to a file") {
      fs::create_symlink(real, settings);
    } else {
      fs::create_directories(dir / "links");
      give(dir / "links");
      fs::create_symlink("../real/settings-real.json", dir / "links" / "middle.json");
      fs::create_symlink("links/middle.json", settings);
    }
  } else if (name == "unwritable folder") {
    const fs::path folder = dir;
    write_settings(settings, s);
    give(settings);
    fs::permissions(settings, fs::perms(0666));
    // The folder stays the administrator's and closed to writing; the logs
    // and backups beside the settings cannot be made either.
    if (::geteuid() == 0) {
      ASSERT_EQ(::chown(folder.c_str(), 0, 0), 0);
    }
    fs::permissions(folder, fs::perms(0555));
  }
}

// Run by the test below as an ordinary user, in a process of its own.
TEST(ShowFiles, FileCaseAsAnotherUser) {
  const char* name = std::getenv("ORVANE_FILE_CASE");
  const char* dir = std::getenv("ORVANE_FILE_CASE_DIR");
  if (!name || !dir) GTEST_SKIP() << "run by ReadOnlyLinkedAndUnwritableFiles";
  std::ofstream out(fs::path(dir).parent_path() / "outcome.txt");
  for (const std::string& line : file_case(name, dir)) out << line << "\n";
}

TEST(ShowFiles, ReadOnlyLinkedAndUnwritableFiles) {
  const bool root = ::geteuid() == 0;
  for (const FileCase& c : kFileCases) {
    SCOPED_TRACE(c.name);
    if (c.as_root || !root) {
      test::TempDir dir;
      prepare_file_case(c.name, dir / "case", std::nullopt);
      EXPECT_EQ(file_case(c.name, dir / "case"), c.outcome);
    }
    if (!root) continue;
    // The same as an ordinary user, who owns the files the case lets them
    // write: a file or folder closed to them is refused by the system.
    constexpr uid_t kNobody = 65534;
    test::TempDir dir;
    fs::permissions(dir.path(), fs::perms(0777));
    prepare_file_case(c.name, dir / "case", kNobody);
    setenv("ORVANE_FILE_CASE", c.name, 1);
    setenv("ORVANE_FILE_CASE_DIR", (dir / "case").c_str(), 1);
    const int status = test::run_command({"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
                                          fs::read_symlink("/proc/self/exe").string(),
                                          "--gtest_filter=ShowFiles.FileCaseAsAnotherUser"},
                                         true);
    unsetenv("ORVANE_FILE_CASE");
    unsetenv("ORVANE_FILE_CASE_DIR");
    ASSERT_EQ(status, 0) << "the case as another user did not run";
    std::vector<std::string> outcome;
    std::ifstream in(dir / "outcome.txt");
    for (std::string line; std::getline(in, line);) outcome.push_back(line);
    EXPECT_EQ(outcome, c.outcome) << "as another user";
    // Let the temporary folder be removed.
    std::error_code ec;
    fs::permissions(dir / "case", fs::perms(0755), ec);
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

}  // namespace
}  // namespace orvane
