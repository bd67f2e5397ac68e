// Project saves and automatic backups that fail part-way, as on a full disk:
// a child process whose files cannot grow past a limit stands in for the disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/utf8_path.h"
#include "project/backups.h"
#include "project/project_file.h"
#include "support/child_process.h"
#include "support/linux_only.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

Show show_of_long_labels(std::size_t cues) {
  Show s;
  s.host = "127.0.0.1";
  s.port = 7000;
  for (std::size_t i = 0; i < cues; ++i) {
    Cue c;
    c.id = "id-" + std::to_string(i);
    c.label = std::string(40, 'x');
    s.cues.push_back(c);
  }
  return s;
}

// Saves a show of 200 cues to the project args[0] and backs it up under the
// folder args[1], three times, in a process whose files cannot grow past
// args[2] bytes: 0 when every save and backup failed as on a full disk.
ORVANE_CHILD_BODY(SavesProjectPastAFullDisk) {
  if (args.size() != 3 || !test::limit_file_size(std::stoull(args[2]))) return 101;
  const fs::path project = path_from_utf8(args[0]);
  const fs::path root = path_from_utf8(args[1]);
  const Show big = show_of_long_labels(200);
  for (int i = 0; i < 3; ++i) {
    if (save_project(project, big).ok()) return 1;
    auto backup = write_backup(root, project, big);
    if (backup.ok()) return 2;
    if (backup.error().find("File too large") == std::string::npos) return 3;
  }
  return 0;
}

// Every failed save and every failed backup (each under a name of its own
// time) takes its temporary file away again: the folders keep what they had.
TEST(SaveFailures, LeaveNoTemporaryFiles) {
  test::TempDir dir;
  const fs::path project = dir / "shows" / "Gala.orvs";
  const fs::path root = dir / "backups";
  fs::create_directories(project.parent_path());
  const Show small = show_of_long_labels(1);
  ASSERT_TRUE(save_project(project, small).ok());
  auto first = write_backup(root, project, small);
  ASSERT_TRUE(first.ok()) << first.error();
  const std::string saved = test::read_file(project);

  EXPECT_EQ(test::run_child("SavesProjectPastAFullDisk",
                            {utf8_of(project), utf8_of(root), std::to_string(saved.size() + 100)}),
            0);
  EXPECT_EQ(test::read_file(project), saved);
  EXPECT_EQ(test::names_in(project.parent_path()), std::vector<fs::path>{"Gala.orvs"});
  EXPECT_EQ(test::names_in(root / "Gala"), std::vector<fs::path>{first->path.filename()});
}

}  // namespace
}  // namespace orvane
