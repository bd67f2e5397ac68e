// A durable write that fails part-way, as on a full disk: a child process
// whose files cannot grow past a limit stands in for the disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/linux_only.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Each failed write takes its temporary file away again, so failures do not
// pile up on a disk that is already full; the file keeps its content. A new
// file that could not be written is not created either.
TEST(ReplaceFileDurably, AFailedWriteLeavesNoTemporaryFile) {
  test::TempDir dir;
  const fs::path file = dir / "settings-v2.json";
  test::write_file(file, "old");
  const int status = test::in_child_with_file_size_limit(4096, [&] {
    for (const fs::path& target : {file, dir / "new.orvs"}) {
      for (int i = 0; i < 3; ++i) {
        auto written = replace_file_durably(target, std::string(100000, 'x'), "json.tmp");
        if (written.ok()) return 1;
        if (written.error() != "File too large") return 2;
      }
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(test::read_file(file), "old");
  EXPECT_EQ(test::names_in(dir.path()), std::vector<fs::path>{"settings-v2.json"});
}

}  // namespace
}  // namespace orvane
