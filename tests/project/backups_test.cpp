/*
 * Tests the backup store and the recent-files list. write_backup puts each show in a folder under
 * the root named from the project's stem. It skips a show equal to the one in the folder's first
 * listed backup, and it prunes the folder to kBackupsKept while sparing the file it just wrote.
 * list_backups returns the entries in descending name order with their cue counts, and anything
 * unreadable counts no cues. push_recent and same_path keep an eight-entry list without
 * duplicates.
 */
#include "project/backups.h"

#include <gtest/gtest.h>

#include "platform/utf8_path.h"
#include "project/recent.h"
#include "support/hostile_files.h"
#include "support/linux_only.h"
#include "support/temp_dir.h"
#include "support/this_system.h"
#include "util/utf8.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// Distinct ids per cue; `host` lets two shows with the same cue count differ, and the cue count is
// what list_backups reads back.
Show show_with(std::size_t cues, const std::string& host = "127.0.0.1") {
  Show s;
  s.host = host;
  s.port = 7000;
  for (std::size_t i = 0; i < cues; ++i) {
    Cue c;
    c.id = "id-" + std::to_string(i);
    // Only the last digit of i is used, so i = 12 gives "00:00:02:00" and every time keeps the
    // same width.
    c.time = "00:00:0" + std::to_string(i % 10) + ":00";
    s.cues.push_back(c);
  }
  return s;
}

// Sorted file names, used to count what a write left in a folder.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

// Only the last extension is cut ("Gala.final.orvs" gives "Gala.final"), and a dot-file keeps its
// whole name (".orvs"). A stem that is empty, "." or ".." ("..orvs", "...orvs", "/shows/") falls
// back to "專案" so the folder stays inside the root.
TEST(Backups, FolderNames) {
  const struct {
    std::optional<fs::path> project;
    std::string expected;
  } cases[] = {
      {std::nullopt, "未命名"},
      {fs::path("/shows/Gala.final.orvs"), "Gala.final"},
      {fs::path("/shows/Gala.tesmr"), "Gala"},
      {fs::path("/shows/noext"), "noext"},
      {fs::path("/shows/.orvs"), ".orvs"},
      {fs::path("/shows/...orvs"), "專案"},
      {fs::path("/shows/..orvs"), "專案"},
      {fs::path("/shows/.."), "專案"},
      {fs::path("/shows/."), "專案"},
      {fs::path("/shows/"), "專案"},
      {fs::path("/"), "專案"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(backup_folder_name(c.project), c.expected) << (c.project ? c.project->string() : "(none)");
  }
  EXPECT_EQ(backup_folder_path("/root/backups", fs::path("/a/Gala.orvs")), fs::path("/root/backups/Gala"));
}

// Each such stem is expected to show as U+FFFD alone, so the folder name is still text.
TEST(Backups, FolderNameOfANameThatIsNoText) {
  for (const fs::path& name : test::names_without_text()) {
    fs::path file = name;
    file += ".orvs";
    EXPECT_EQ(backup_folder_name(path_from_utf8("/shows") / file), "\xEF\xBF\xBD") << utf8_of(name);
  }
}

// A name shaped "YYYYMMDD-HHMMSS" with an optional "-mmm" becomes "MM/DD HH:MM:SS" from bytes 4–7
// and 9–14: "20240506-190542" gives "05/06 19:05:42". Fewer than 15 bytes, no '-' at byte 8, or a
// cut at byte 4, 6, 8, 9, 11, 13 or 15 that falls inside a UTF-8 character leaves the name
// unchanged. Letters pass through, and a two-byte "é" at bytes 9–10 fills the hour field whole.
TEST(Backups, Labels) {
  const struct {
    std::string name;
    std::string expected;
  } cases[] = {
      {"20240506-190542-250", "05/06 19:05:42"},
      {"20240506-190542", "05/06 19:05:42"},
      {"20240506-19054", "20240506-19054"},  // 14 bytes: too short
      {"gala", "gala"},
      {"abcdefgh-ijklmnop", "ef/gh ij:kl:mn"},
      {"abcdefghXijklmnop", "abcdefghXijklmnop"},
      {"ab台cde-hijklmnop", "ab台cde-hijklmnop"},     // byte 4 is inside a character
      {"abcdefgh-ij台lmnop", "abcdefgh-ij台lmnop"},   // byte 13 is inside a character
      {"abcdefgh-ijklm台", "abcdefgh-ijklm台"},       // byte 15 is inside a character
      {"abcdefgh-ijklmn台", "ef/gh ij:kl:mn"},         // byte 15 starts one
      {"abcdefgh-éklmnop", "ef/gh é:kl:mn"},          // whole characters may be shown
  };
  for (const auto& c : cases) {
    const std::string label = backup_label(c.name);
    EXPECT_EQ(label, c.expected) << c.name;
    EXPECT_TRUE(is_valid_utf8(label)) << c.name;
  }
}

// A written name is "YYYYMMDD-HHMMSS-mmm.orvs", 24 bytes with dashes at bytes 8 and 15.
TEST(Backups, SkipsAnUnchangedShowAndWritesAChangedOne) {
  TempDir tmp;
  const fs::path root = tmp / "backups";
  const fs::path project = "/shows/Gala.orvs";
  auto first = write_backup(root, project, show_with(3));
  ASSERT_TRUE(first.ok()) << first.error();
  EXPECT_EQ(first->kind, BackupOutcome::Kind::Written);
  EXPECT_EQ(first->path.parent_path(), root / "Gala");
  EXPECT_EQ(first->path.filename().string().size(), std::string("20240506-190542-250.orvs").size());
  EXPECT_EQ(first->path.filename().string()[8], '-');
  EXPECT_EQ(first->path.filename().string()[15], '-');

  auto same = write_backup(root, project, show_with(3));
  ASSERT_TRUE(same.ok());
  EXPECT_EQ(same->kind, BackupOutcome::Kind::Skipped);
  EXPECT_EQ(names_in(root / "Gala").size(), 1u);

  // Two different shows in a row, within the same millisecond or not: both
  // written, the second under a later name.
  auto changed = write_backup(root, project, show_with(4));
  // Written right after `changed`, possibly in the same millisecond, yet its name must still sort
  // later; otherwise list order would no longer follow write order.
  auto back = write_backup(root, project, show_with(3));
  ASSERT_TRUE(changed.ok());
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(changed->kind, BackupOutcome::Kind::Written);
  EXPECT_EQ(back->kind, BackupOutcome::Kind::Written);
  EXPECT_GT(back->path.filename(), changed->path.filename());
  EXPECT_GT(changed->path.filename(), first->path.filename());

  // Descending name order puts the latest write first.
  const auto listed = list_backups(root, project);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].path, back->path);
  EXPECT_EQ(listed[0].cue_count, 3u);
  EXPECT_EQ(listed[1].cue_count, 4u);
  EXPECT_EQ(listed[0].name, back->path.stem().string());

  // Another project with the same file name shares the folder and its check.
  auto shared = write_backup(root, fs::path("/elsewhere/Gala.orvs"), show_with(3));
  ASSERT_TRUE(shared.ok());
  EXPECT_EQ(shared->kind, BackupOutcome::Kind::Skipped);
}

TEST(Backups, KeepsTheNewestTwenty) {
  TempDir tmp;
  const fs::path root = tmp / "backups";
  const fs::path folder = root / path_from_utf8("未命名");
  const std::string old_show = serialize_project(show_with(1, "10.0.0.1"));
  // Seconds 00 to 19, so names sort in time order and 000000 is the oldest.
  for (int i = 0; i < 20; ++i) {
    const std::string seconds = (i < 10 ? "0" : "") + std::to_string(i);
    write_file(folder / ("20200101-0000" + seconds + "-000.orvs"), old_show);
  }
  write_file(folder / "notes.txt", "kept");
  // A folder whose name looks like the oldest backup.
  write_file(folder / "20190101-000000-000.orvs" / "inner", "a folder named like a backup");

  auto r = write_backup(root, std::nullopt, show_with(2));
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->kind, BackupOutcome::Kind::Written);
  const auto listed = list_backups(root, std::nullopt);
  // Twenty old files, the new one and the folder are 22 entries. Pruning to twenty takes 000000
  // and the folder, but the folder survives, leaving 19 + 1 + 1.
  EXPECT_EQ(listed.size(), 21u);  // the folder cannot be deleted as a file
  EXPECT_FALSE(fs::exists(folder / "20200101-000000-000.orvs"));
  EXPECT_TRUE(fs::exists(folder / "20200101-000001-000.orvs"));
  EXPECT_TRUE(fs::exists(r->path));
  EXPECT_EQ(read_file(folder / "notes.txt"), "kept");
  EXPECT_EQ(listed[0].path, r->path);
  EXPECT_EQ(listed.back().cue_count, 0u);  // the folder is listed with no cues
}

// Backups whose names sort after the new one (a clock set back, the hour
// repeated when daylight saving ends, backups copied from another machine)
// must not push the backup just written out of the twenty kept.
TEST(Backups, TheBackupJustWrittenIsNeverPruned) {
  TempDir tmp;
  const fs::path root = tmp / "backups";
  const fs::path folder = root / "Show";
  const std::string old_show = serialize_project(show_with(1, "10.0.0.1"));
  for (int i = 0; i < 20; ++i) {
    const std::string seconds = (i < 10 ? "0" : "") + std::to_string(i);
    // Dated far ahead, so every old name sorts after the new one.
    write_file(folder / ("29991231-2359" + seconds + "-000.orvs"), old_show);
  }
  auto r = write_backup(root, fs::path("/p/Show.orvs"), show_with(2));
  ASSERT_TRUE(r.ok()) << r.error();
  ASSERT_EQ(r->kind, BackupOutcome::Kind::Written);
  EXPECT_TRUE(fs::exists(r->path));
  const auto listed = list_backups(root, fs::path("/p/Show.orvs"));
  // 21 files pruned to 20: the new file is spared, so the lowest-named of the others, 235900, is
  // removed instead.
  ASSERT_EQ(listed.size(), 20u);
  EXPECT_EQ(listed.back().path, r->path);
  EXPECT_EQ(listed.back().cue_count, 2u);
  // The oldest of the others made room for it.
  EXPECT_FALSE(fs::exists(folder / "29991231-235900-000.orvs"));
  EXPECT_TRUE(fs::exists(folder / "29991231-235901-000.orvs"));
}

TEST(Backups, ALetteredNameCountsAsNewest) {
  TempDir tmp;
  const fs::path root = tmp / "backups";
  fs::create_directories(root / "Show");
  // A lettered name sorts after every digit-led one, so "manual" is listed first and its show
  // becomes the one a write compares against.
  ASSERT_TRUE(save_project(root / "Show" / "manual.orvs", show_with(5)).ok());
  // A ".tesmr" file is listed too; "{" does not parse, so it counts no cues.
  write_file(root / "Show" / "broken.tesmr", "{");
  auto listed = list_backups(root, fs::path("/p/Show.orvs"));
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0].name, "manual");
  EXPECT_EQ(listed[0].cue_count, 5u);
  EXPECT_EQ(listed[1].name, "broken");
  EXPECT_EQ(listed[1].cue_count, 0u);

  auto r = write_backup(root, fs::path("/p/Show.orvs"), show_with(5));
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->kind, BackupOutcome::Kind::Skipped);
  // A project with no folder yet lists nothing.
  EXPECT_TRUE(list_backups(root, fs::path("/p/Nothing.orvs")).empty());
}

// A project named "...orvs" has the stem "..": its backups must not go to the
// folder above the backups root, where pruning would delete the operator's files.
TEST(Backups, DotDotStemStaysInsideTheRoot) {
  TempDir tmp;
  const fs::path root = tmp / "shows" / "backups";
  for (int i = 0; i < 25; ++i) write_file(tmp / "shows" / ("show" + std::to_string(i) + ".orvs"), "mine");
  for (int i = 0; i < 22; ++i) {
    // Each round has a different cue count, so all 22 are written and pruning runs on every round
    // past the limit.
    auto r = write_backup(root, tmp / "shows" / "...orvs", show_with(static_cast<std::size_t>(i + 1)));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->path.parent_path(), root / path_from_utf8("專案"));
  }
  for (int i = 0; i < 25; ++i) EXPECT_EQ(read_file(tmp / "shows" / ("show" + std::to_string(i) + ".orvs")), "mine");
  EXPECT_EQ(list_backups(root, tmp / "shows" / "...orvs").size(), kBackupsKept);
}

// A FIFO, a folder or a device among the backups, even as the newest one:
// listing and writing go on without waiting on them (the backup at the end
// of the program among them), and they count no cues.
TEST(Backups, WhatIsNoBackupFileIsNeitherWaitedOnNorRead) {
  TempDir tmp;
  const fs::path root = tmp / "backups";
  const fs::path folder = root / "Show";
  fs::create_directories(folder);
  ASSERT_TRUE(save_project(folder / "20240101-000000-000.orvs", show_with(2)).ok());
  std::vector<test::HostileFile> hostile;
  // The FIFO is added only where the system can make one, and listed.size() counts it only then.
  if (test::make_fifo(folder / "29991231-235959-999.orvs")) {
    hostile.push_back({test::HostileKind::Fifo, "FIFO", folder / "29991231-235959-999.orvs"});
  }
  fs::create_directory(folder / "29991231-235959-998.orvs");
  write_file(folder / "29991231-235959-997.orvs", "");
  // A 5 GiB file: reading it as a backup would not finish within the deadline.
  fs::resize_file(folder / "29991231-235959-997.orvs", 5ull << 30);

  std::vector<BackupEntry> listed;
  Result<BackupOutcome> written = fail(std::string("not run"));
  ASSERT_TRUE(test::returns_within(
      [&] {
        listed = list_backups(root, fs::path("/p/Show.orvs"));
        written = write_backup(root, fs::path("/p/Show.orvs"), show_with(3));
      },
      hostile, std::chrono::seconds(10)))
      << "a backup was waited on";
  // The saved backup, the folder and the large file, plus the FIFO if made.
  ASSERT_EQ(listed.size(), hostile.size() + 3);
  for (const BackupEntry& e : listed) EXPECT_EQ(e.cue_count, e.name == "20240101-000000-000" ? 2u : 0u) << e.name;
  ASSERT_TRUE(written.ok()) << written.error();
  EXPECT_EQ(written->kind, BackupOutcome::Kind::Written);
  EXPECT_EQ(load_project(written->path)->cues.size(), 3u);
}

TEST(Backups, FolderThatCannotBeCreated) {
  TempDir tmp;
  // A plain file sits where the root folder must be created, so the write must fail with a
  // message.
  write_file(tmp / "backups", "a file where the root should be");
  auto r = write_backup(tmp / "backups", std::nullopt, show_with(1));
  ASSERT_FALSE(r.ok());
  EXPECT_FALSE(r.error().empty());
}

TEST(Recent, PushMovesToFrontAndKeepsEight) {
  std::vector<fs::path> recent;
  for (int i = 0; i < 8; ++i) push_recent(recent, "/shows/" + std::to_string(i) + ".orvs");
  EXPECT_EQ(recent.front(), fs::path("/shows/7.orvs"));
  // Same file after dropping the empty component and the inner ".": the old entry goes and the new
  // spelling takes the front, so the list stays at 8.
  push_recent(recent, "/shows//./3.orvs");  // the same file, written differently
  ASSERT_EQ(recent.size(), 8u);
  EXPECT_EQ(recent[0], fs::path("/shows//./3.orvs"));
  EXPECT_EQ(std::count_if(recent.begin(), recent.end(), [](const fs::path& p) { return same_path(p, "/shows/3.orvs"); }),
            1);
  push_recent(recent, "/shows/new.orvs");
  ASSERT_EQ(recent.size(), 8u);
  // The ninth distinct path drops the oldest, "0".
  EXPECT_EQ(std::find(recent.begin(), recent.end(), fs::path("/shows/0.orvs")), recent.end());
  push_recent(recent, "/shows/NEW.orvs");  // letter case matters
  EXPECT_EQ(recent[0], fs::path("/shows/NEW.orvs"));
  EXPECT_EQ(recent[1], fs::path("/shows/new.orvs"));

  // A trailing slash and inner "." components are ignored, while a leading "." and ".." are kept,
  // so "/a/../b" is not "/b".
  EXPECT_TRUE(same_path("a/b/", "a/b"));
  EXPECT_FALSE(same_path("/a/b", "a/b"));
  EXPECT_FALSE(same_path("./a", "a"));
  EXPECT_TRUE(same_path("./a/./b", "./a/b"));
  EXPECT_FALSE(same_path("/a/../b", "/b"));
}

}  // namespace
}  // namespace orvane
