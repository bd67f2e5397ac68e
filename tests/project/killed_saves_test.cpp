// A project saved over and over, each save followed by its automatic backup,
// by a child process that is killed at random moments: the project file and
// every backup must read back whole.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/utf8_path.h"
#include "project/backups.h"
#include "project/project_file.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

// The two shows the child writes in turn: one cue, or 150.
Show version(bool many) {
  Show s;
  s.host = "127.0.0.1";
  s.port = 7000;
  const int cues = many ? 150 : 1;
  for (int i = 0; i < cues; ++i) {
    Cue c = new_cue();
    c.label = std::string(static_cast<std::size_t>(i % 50), 'x');
    s.cues.push_back(c);
  }
  return s;
}

// args: the project file, the backups root, the file to create once the
// first save and backup are done.
ORVANE_CHILD_BODY(SavesAndBacksUpOverAndOver) {
  const fs::path project = path_from_utf8(args.at(0));
  const fs::path root = path_from_utf8(args.at(1));
  const Show shows[] = {version(false), version(true)};
  for (int i = 0;; ++i) {
    (void)save_project(project, shows[i % 2]);
    (void)write_backup(root, project, shows[i % 2]);
    if (i == 0) std::ofstream(path_from_utf8(args.at(2)), std::ios::binary).put('s');
  }
}

TEST(KilledSaves, TheProjectAndEveryBackupReadBackWhole) {
  test::TempDir tmp;
  const fs::path project = tmp / "shows" / "Gala.orvs";
  const fs::path root = tmp / "backups";
  fs::create_directory(project.parent_path());
  ASSERT_TRUE(save_project(project, version(false)).ok());
  const bool ran = test::kill_at_random_moments(
      "SavesAndBacksUpOverAndOver", {utf8_of(project), utf8_of(root), utf8_of(tmp / "ready")}, tmp / "ready",
      test::kKillRounds, [&](int round) {
        SCOPED_TRACE("round " + std::to_string(round));
        const auto loaded = load_project(project);
        EXPECT_TRUE(loaded.ok()) << loaded.error();
        if (loaded.ok()) {
          EXPECT_TRUE(loaded->cues.size() == 1 || loaded->cues.size() == 150) << loaded->cues.size();
        }
        // A backup that cannot be read is listed with no cues.
        const std::vector<BackupEntry> backups = list_backups(root, project);
        EXPECT_FALSE(backups.empty());
        for (const BackupEntry& b : backups) {
          EXPECT_TRUE(b.cue_count == 1 || b.cue_count == 150) << b.name << ": " << b.cue_count << " cues";
        }
        return !::testing::Test::HasFailure();
      });
  EXPECT_TRUE(ran) << "the saving child did not start or did not save";
}

}  // namespace
}  // namespace orvane
