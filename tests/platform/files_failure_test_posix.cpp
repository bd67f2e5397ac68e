// A durable write that fails part-way, as on a full disk: a child process
// whose files cannot grow past a limit stands in for the disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/utf8_path.h"
#include "support/child_process.h"
#include "support/linux_only.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Writes 100,000 bytes three times over each of the files named, in a
// process whose files cannot grow past 4096 bytes: 0 when every write failed
// as on a full disk.
ORVANE_CHILD_BODY(WritesPastAFullDisk) {
  if (!test::limit_file_size(4096)) return 101;
  for (const std::string& target : args) {
    for (int i = 0; i < 3; ++i) {
      auto written = replace_file_durably(path_from_utf8(target), std::string(100000, 'x'), "json.tmp");
      if (written.ok()) return 1;
      if (written.error().text != "File too large") return 2;
    }
  }
  return 0;
}

// Each failed write takes its temporary file away again, so failures do not
// pile up on a disk that is already full; the file keeps its content. A new
// file that could not be written is not created either.
TEST(ReplaceFileDurably, AFailedWriteLeavesNoTemporaryFile) {
  test::TempDir dir;
  const fs::path file = dir / "settings-v2.json";
  test::write_file(file, "old");
  EXPECT_EQ(test::run_child("WritesPastAFullDisk", {utf8_of(file), utf8_of(dir / "new.orvs")}), 0);
  EXPECT_EQ(test::read_file(file), "old");
  EXPECT_EQ(test::names_in(dir.path()), std::vector<fs::path>{"settings-v2.json"});
}

}  // namespace
}  // namespace orvane
