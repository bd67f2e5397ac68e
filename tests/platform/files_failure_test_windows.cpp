// A durable write whose last step fails on Windows: the file is held open by
// another program that lets others read and write it but not replace it (an
// editor, a virus scanner), so the rename over it is refused. (Linux: a write
// that fails part-way, in files_failure_test_posix.cpp.)

#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Each failed rename takes its temporary file away again; the file keeps its
// content, and once it is let go the next write replaces it.
TEST(ReplaceFileDurably, AFailedRenameLeavesNoTemporaryFile) {
  test::TempDir dir;
  const fs::path file = dir / "settings-v2.json";
  test::write_file(file, "old");
  HANDLE held = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  for (int i = 0; i < 3; ++i) {
    auto written = replace_file_durably(file, "new", "json.tmp");
    EXPECT_FALSE(written.ok());
  }
  CloseHandle(held);
  EXPECT_EQ(test::read_file(file), "old");
  EXPECT_EQ(test::names_in(dir.path()), std::vector<fs::path>{"settings-v2.json"});

  ASSERT_TRUE(replace_file_durably(file, "new", "json.tmp").ok());
  EXPECT_EQ(test::read_file(file), "new");
  EXPECT_EQ(test::names_in(dir.path()), std::vector<fs::path>{"settings-v2.json"});
}

}  // namespace
}  // namespace orvane
