#include "show/data_folder.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/entry_kind.h"
#include "platform/paths.h"
#include "platform/utf8_path.h"
#include "support/child_process.h"
#include "support/linux_only.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_link.h"
#include "support/uncopyable_file.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

using test::read_file;
using test::TempDir;
using test::TestLink;
using test::write_file;

TEST(DataFolder, WithExtensionReplacesTheLastExtension) {
  const struct {
    const char* path;
    const char* ext;
    const char* expected;
  } cases[] = {
      {"/a/settings-v2.json", "json.tmp", "/a/settings-v2.json.tmp"},
      {"/a/settings-v2.json", "json.bad", "/a/settings-v2.json.bad"},
      {"/a/ORVANE", "migrating", "/a/ORVANE.migrating"},
      {"/a/my.settings", "json.tmp", "/a/my.json.tmp"},
      {"/a/noext", "json.tmp", "/a/noext.json.tmp"},
      {"/a/.hidden", "json.tmp", "/a/.hidden.json.tmp"},
      {"/a/show.tesmr", "orvs.tmp", "/a/show.orvs.tmp"},
  };
  for (const auto& c : cases) EXPECT_EQ(with_extension(c.path, c.ext), path_from_utf8(c.expected)) << c.path;
}

TEST(DataFolder, BaseFollowsXdgConfigHomeThenHome) {
  ORVANE_LINUX_ONLY(LinuxFolders);
  const struct {
    const char* xdg;
    const char* home;
    std::optional<fs::path> expected;
  } cases[] = {
      {"/x/cfg", "/h", fs::path("/x/cfg")},
      {"", "/h", fs::path("/h/.config")},
      {"relative/cfg", "/h", fs::path("/h/.config")},
      {nullptr, "/h", fs::path("/h/.config")},
      {nullptr, "", std::nullopt},
      {"", "relative", std::nullopt},
  };
  for (const auto& c : cases) {
    test::ScopedEnv xdg("XDG_CONFIG_HOME", c.xdg);
    test::ScopedEnv home("HOME", c.home);
    EXPECT_EQ(app_data_base(), c.expected) << (c.xdg ? c.xdg : "(unset)") << " " << c.home;
  }
}

class Migration : public ::testing::Test {
 protected:
  TempDir tmp;
  fs::path fresh = tmp / "ORVANE";
  fs::path earlier = tmp / "Tessmar";

  void fill_earlier() {
    write_file(earlier / "settings-v2.json", "{\"lang\": \"en\"}");
    write_file(earlier / "settings.json", "{}");
    write_file(earlier / "backups/Gala/20240101-000000-000.orvs", "backup");
    write_file(earlier / "logs/a.log", "log");
    write_file(earlier / "other.txt", "not copied");
  }
};

TEST_F(Migration, CopiesTheThreeEntriesAndLeavesTheEarlierFolder) {
  fill_earlier();
  // A leftover of an interrupted run goes away first.
  write_file(tmp / "ORVANE.migrating/stale", "old");

  EXPECT_EQ(migrate_data_folder(fresh, earlier), fresh);
  EXPECT_EQ(read_file(fresh / "settings-v2.json"), "{\"lang\": \"en\"}");
  EXPECT_EQ(read_file(fresh / "backups/Gala/20240101-000000-000.orvs"), "backup");
  EXPECT_EQ(read_file(fresh / "logs/a.log"), "log");
  EXPECT_FALSE(fs::exists(fresh / "settings.json"));
  EXPECT_FALSE(fs::exists(fresh / "other.txt"));
  EXPECT_FALSE(fs::exists(fresh / "stale"));
  EXPECT_FALSE(fs::exists(tmp / "ORVANE.migrating"));
  // The earlier folder is unchanged.
  EXPECT_EQ(read_file(earlier / "settings-v2.json"), "{\"lang\": \"en\"}");
  EXPECT_EQ(read_file(earlier / "settings.json"), "{}");
}

// Links and junctions in the earlier folder are neither copied nor followed,
// also one that leads back up the tree (copied through, it would copy the
// tree into itself until the path is too long). Each kind is checked where
// the system can make it.
TEST_F(Migration, LinksAndJunctionsAreNotCopiedNorFollowed) {
  fill_earlier();
  write_file(tmp / "outside/show.orvs", "x");
  const struct {
    const char* name;
    fs::path target;
    TestLink::Kind kind;
  } rows[] = {
      {"backups/link.orvs", tmp / "outside/show.orvs", TestLink::Kind::Symbolic},
      {"backups/outside", tmp / "outside", TestLink::Kind::Symbolic},
      {"backups/Gala/loop", earlier, TestLink::Kind::Symbolic},
      {"logs/junction", tmp / "outside", TestLink::Kind::Junction},
      {"logs/junction-loop", earlier / "logs", TestLink::Kind::Junction},
  };
  std::vector<std::unique_ptr<TestLink>> links;
  std::vector<std::string> made;
  for (const auto& row : rows) {
    links.push_back(std::make_unique<TestLink>(earlier / row.name, row.target, row.kind));
    if (links.back()->made()) {
      made.push_back(row.name);
    } else {
      std::cout << "[ NOTE     ] " << row.name << " not checked: " << links.back()->why_not() << "\n";
    }
  }
  if (made.empty()) GTEST_SKIP() << "this system makes none of these links";

  testing::internal::CaptureStderr();
  EXPECT_EQ(migrate_data_folder(fresh, earlier), fresh);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(read_file(fresh / "backups/Gala/20240101-000000-000.orvs"), "backup");
  EXPECT_EQ(read_file(fresh / "logs/a.log"), "log");
  for (const std::string& name : made) {
    EXPECT_EQ(entry_kind(fresh / name).value(), EntryKind::Missing) << name;
    EXPECT_EQ(entry_kind(earlier / name).value(), EntryKind::Link) << name;
  }
  EXPECT_EQ(read_file(tmp / "outside/show.orvs"), "x");
  EXPECT_FALSE(fs::exists(tmp / "ORVANE.migrating"));
}

// A staging folder that a failed or interrupted run left behind, however
// deep (a copy through a looping link went on until the path was too long)
// and with read-only files in it, goes at the next start, which migrates.
// Links in it are removed, not followed.
TEST_F(Migration, TheNextStartClearsALeftoverStagingFolderAndMigrates) {
  fill_earlier();
  const fs::path staging = tmp / "ORVANE.migrating";
  fs::path deep = staging / "backups";
  for (int level = 0; level < 80; ++level) deep /= "l";
  write_file(deep / "20240101-000000-000.orvs", "stale");
  write_file(staging / "settings-v2.json", "{\"lang\": \"ja\"}");
  fs::permissions(staging / "settings-v2.json", fs::perms::owner_read, fs::perm_options::replace);
  write_file(tmp / "outside/keep.orvs", "keep");
  TestLink link(staging / "logs-link", tmp / "outside");
  if (!link.made()) std::cout << "[ NOTE     ] no link in the leftover: " << link.why_not() << "\n";
  if (link.made() && link.by_linux_side()) {
    // Wine cannot remove a Unix link to a folder: the attempt ends without
    // following it, and the next start, once it has gone, migrates.
    testing::internal::CaptureStderr();
    EXPECT_EQ(migrate_data_folder(fresh, earlier), earlier);
    EXPECT_NE(testing::internal::GetCapturedStderr().find(":File exists\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(staging / "backups"));
    EXPECT_EQ(read_file(tmp / "outside/keep.orvs"), "keep");
    EXPECT_FALSE(fs::exists(fresh));
    link.remove();
  }

  testing::internal::CaptureStderr();
  EXPECT_EQ(migrate_data_folder(fresh, earlier), fresh);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(read_file(fresh / "settings-v2.json"), "{\"lang\": \"en\"}");
  EXPECT_EQ(read_file(fresh / "backups/Gala/20240101-000000-000.orvs"), "backup");
  EXPECT_FALSE(fs::exists(fresh / "backups/l"));
  EXPECT_EQ(entry_kind(fresh / "logs-link").value(), EntryKind::Missing);
  EXPECT_EQ(entry_kind(staging).value(), EntryKind::Missing);
  EXPECT_EQ(read_file(tmp / "outside/keep.orvs"), "keep");
}

TEST_F(Migration, NothingHappensWhenTheNewFolderExistsOrTheEarlierIsNoFolder) {
  fill_earlier();
  write_file(fresh, "a file");
  EXPECT_EQ(migrate_data_folder(fresh, earlier), fresh);
  EXPECT_EQ(read_file(fresh), "a file");
  fs::remove(fresh);
  fs::create_directory(fresh);
  EXPECT_EQ(migrate_data_folder(fresh, earlier), fresh);
  EXPECT_TRUE(fs::is_empty(fresh));

  TempDir other;
  EXPECT_EQ(migrate_data_folder(other / "ORVANE", other / "missing"), other / "ORVANE");
  write_file(other / "Tessmar", "file");
  EXPECT_EQ(migrate_data_folder(other / "ORVANE", other / "Tessmar"), other / "ORVANE");
  EXPECT_FALSE(fs::exists(other / "ORVANE"));
}

TEST_F(Migration, OnlySettingsJsonGivesAnEmptyNewFolder) {
  write_file(earlier / "settings.json", "{}");
  EXPECT_EQ(migrate_data_folder(fresh, earlier), fresh);
  EXPECT_TRUE(fs::is_directory(fresh));
  EXPECT_TRUE(fs::is_empty(fresh));
}

TEST_F(Migration, FailureMidWayFallsBackAndIsRetriedLater) {
  fill_earlier();
  // A file that cannot be read: the copy fails after other files.
  test::UncopyableFile blocked(earlier / "logs" / "blocked");
  ASSERT_TRUE(blocked.ok());
  testing::internal::CaptureStderr();
  EXPECT_EQ(migrate_data_folder(fresh, earlier), earlier);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("資料夾搬移失敗,沿用 " + utf8_of(earlier) + ":", 0), 0u) << err;
  EXPECT_EQ(err.back(), '\n');
  EXPECT_FALSE(fs::exists(fresh));
  EXPECT_FALSE(fs::exists(tmp / "ORVANE.migrating"));

  blocked.release();
  EXPECT_EQ(migrate_data_folder(fresh, earlier), fresh);
  EXPECT_EQ(read_file(fresh / "logs/a.log"), "log");
}

// The data folder as the process decides it, from the system's variable for
// the application-data base (APPDATA on Windows, XDG_CONFIG_HOME on Linux,
// with the home folder emptied so that Linux has no fallback) and what lies
// under it. A failed migration uses the earlier folder and is retried on the
// next decision.
TEST(DataFolderInit, TableOverTheBaseAndTheFoldersUnderIt) {
  enum class Base { Unset, Empty, Relative, Folder };
  enum class Earlier { Absent, Present, Unreadable };
  enum class Expect { None, Fresh, Earlier };
  const struct Row {
    const char* name;
    Base base;
    bool fresh_present;
    Earlier earlier;
    Expect expect;
    bool migrated;  // the earlier data is now in the new folder
  } rows[] = {
      {"base unset", Base::Unset, false, Earlier::Present, Expect::None, false},
      {"base empty", Base::Empty, false, Earlier::Present, Expect::None, false},
      {"base relative", Base::Relative, false, Earlier::Present, Expect::None, false},
      {"neither folder", Base::Folder, false, Earlier::Absent, Expect::Fresh, false},
      {"new folder only", Base::Folder, true, Earlier::Absent, Expect::Fresh, false},
      {"both folders", Base::Folder, true, Earlier::Present, Expect::Fresh, false},
      {"earlier folder only", Base::Folder, false, Earlier::Present, Expect::Fresh, true},
      {"migration fails", Base::Folder, false, Earlier::Unreadable, Expect::Earlier, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TempDir tmp;
    // A space and Chinese in the base, as in a user's name.
    const fs::path base = tmp.path() / path_from_utf8("Ann 演出");
    const fs::path fresh = base / "ORVANE";
    const fs::path earlier = base / "Tessmar";
    std::string value;
    if (row.base == Base::Empty) value = "";
    if (row.base == Base::Relative) value = "relative";
    if (row.base == Base::Folder) value = utf8_of(base);
    test::ScopedEnv home(test::kHomeVariable, "");
    test::ScopedEnv env(test::kAppDataVariable, row.base == Base::Unset ? nullptr : value.c_str());

    fs::create_directories(base);
    if (row.fresh_present) write_file(fresh / "settings-v2.json", "{\"lang\": \"de\"}");
    std::optional<test::UncopyableFile> blocked;
    if (row.earlier != Earlier::Absent) {
      write_file(earlier / "settings-v2.json", "{\"lang\": \"en\"}");
      write_file(earlier / "backups/Gala/20240101-000000-000.orvs", "backup");
      write_file(earlier / "logs/a.log", "log");
    }
    if (row.earlier == Earlier::Unreadable) {
      blocked.emplace(earlier / "logs" / "blocked");
      ASSERT_TRUE(blocked->ok());
    }

    testing::internal::CaptureStderr();
    const std::optional<fs::path> chosen = init_data_folder();
    const std::string err = testing::internal::GetCapturedStderr();
    switch (row.expect) {
      case Expect::None:
        EXPECT_EQ(chosen, std::nullopt);
        break;
      case Expect::Fresh:
        EXPECT_EQ(chosen, fresh);
        break;
      case Expect::Earlier:
        EXPECT_EQ(chosen, earlier);
        break;
    }
    EXPECT_EQ(err.empty(), row.expect != Expect::Earlier) << err;
    EXPECT_FALSE(fs::exists(base / "ORVANE.migrating"));
    // Nothing lands in the working folder.
    EXPECT_FALSE(fs::exists("ORVANE"));
    EXPECT_FALSE(fs::exists("relative"));
    if (row.fresh_present) {
      EXPECT_EQ(read_file(fresh / "settings-v2.json"), "{\"lang\": \"de\"}");
      EXPECT_FALSE(fs::exists(fresh / "backups"));
    } else {
      EXPECT_EQ(fs::exists(fresh), row.migrated);
    }
    if (row.migrated) {
      EXPECT_EQ(read_file(fresh / "settings-v2.json"), "{\"lang\": \"en\"}");
      EXPECT_EQ(read_file(fresh / "backups/Gala/20240101-000000-000.orvs"), "backup");
      EXPECT_EQ(read_file(fresh / "logs/a.log"), "log");
    }
    // The earlier folder is never changed.
    if (row.earlier != Earlier::Absent) {
      EXPECT_EQ(read_file(earlier / "settings-v2.json"), "{\"lang\": \"en\"}");
    }

    if (row.earlier == Earlier::Unreadable) {
      // The next decision tries again, and succeeds once the file can be read.
      blocked->release();
      EXPECT_EQ(init_data_folder(), fresh);
      EXPECT_EQ(read_file(fresh / "logs/a.log"), "log");
      EXPECT_EQ(read_file(fresh / "settings-v2.json"), "{\"lang\": \"en\"}");
      EXPECT_FALSE(fs::exists(base / "ORVANE.migrating"));
    }
  }
}

// Whole-process behaviour: the data folder under the configured base, the
// migration at first use, and saving without any data folder. The data
// folder is decided once per process, so each case runs in a child process
// of its own; a child's exit status 0 means every check in it held.

// args: the base folder.
ORVANE_CHILD_BODY(FirstUseMigrates) {
  const fs::path base = path_from_utf8(args.at(0));
  test::set_env(test::kAppDataVariable, args.at(0));
  if (data_folder() != base / "ORVANE") return 1;
  if (settings_path() != base / "ORVANE" / "settings-v2.json") return 2;
  auto loaded = load_settings(std::nullopt);
  if (loaded.settings.host != "10.1.1.1" || loaded.message) return 3;
  loaded.settings.host = "10.2.2.2";
  if (!save_settings(loaded.settings, std::nullopt).ok()) return 4;
  return 0;
}

ORVANE_CHILD_BODY(NoBase) {
  test::unset_env(test::kAppDataVariable);
  test::set_env("HOME", "");
  if (data_folder()) return 1;
  auto loaded = load_settings(std::nullopt);
  if (loaded.message || loaded.settings.host != "127.0.0.1") return 2;
  auto saved = save_settings(default_settings(), std::nullopt);
  if (saved.ok() || saved.error() != "找不到使用者資料夾") return 3;
  return 0;
}

// args: the base folder, the settings file given on the command line.
ORVANE_CHILD_BODY(SettingsFileGiven) {
  test::set_env(test::kAppDataVariable, args.at(0));
  const fs::path file = path_from_utf8(args.at(1));
  auto loaded = load_settings(file);
  if (loaded.message) return 1;
  if (!save_settings(loaded.settings, file).ok()) return 2;
  return fs::exists(path_from_utf8(args.at(0)) / "ORVANE") ? 3 : 0;
}

TEST(DataFolderProcess, FirstUseMigratesUnderTheBase) {
  TempDir tmp;
  write_file(tmp / "Tessmar/settings-v2.json", "{\"host\": \"10.1.1.1\"}");
  EXPECT_EQ(test::run_child("FirstUseMigrates", {utf8_of(tmp.path())}), 0);
  EXPECT_NE(read_file(tmp / "ORVANE/settings-v2.json").find("\"host\": \"10.2.2.2\""), std::string::npos);
  EXPECT_EQ(read_file(tmp / "Tessmar/settings-v2.json"), "{\"host\": \"10.1.1.1\"}");
}

TEST(DataFolderProcess, NoBaseMeansNoDataFolder) { EXPECT_EQ(test::run_child("NoBase"), 0); }

TEST(DataFolderProcess, SettingsGivenOnTheCommandLineMigrateNothing) {
  TempDir tmp;
  write_file(tmp / "Tessmar/settings-v2.json", "{}");
  EXPECT_EQ(test::run_child("SettingsFileGiven", {utf8_of(tmp.path()), utf8_of(tmp / "elsewhere" / "s.json")}), 0);
  EXPECT_TRUE(fs::exists(tmp / "elsewhere/s.json"));
}

}  // namespace
}  // namespace orvane
