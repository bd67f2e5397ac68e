// Error texts and file times read the same on every system.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

#include "platform/files.h"
#include "support/temp_dir.h"
#include "support/this_system.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

TEST(SystemErrorText, IsTheLinuxTextForFileAndSocketValues) {
  struct Case {
    int err;
    const char* text;
  };
  for (const Case& c : {Case{ENOENT, "No such file or directory"}, Case{EACCES, "Permission denied"},
                        Case{EISDIR, "Is a directory"}, Case{ENOSPC, "No space left on device"},
                        Case{ECONNREFUSED, "Connection refused"}, Case{ETIMEDOUT, "Connection timed out"},
                        Case{EADDRINUSE, "Address already in use"}, Case{ECONNRESET, "Connection reset by peer"},
                        Case{EAFNOSUPPORT, "Address family not supported by protocol"},
                        Case{EMSGSIZE, "Message too long"}}) {
    EXPECT_EQ(system_error_text(c.err), c.text) << c.err;
  }
}

TEST(ModifiedTime, KeepsFractionsOfASecondAndReportsAMissingFile) {
  test::TempDir dir;
  const fs::path file = dir / "save.avc";
  test::write_file(file, "x");
  // A whole number of 100 ns steps, which every system keeps.
  const auto when = std::chrono::floor<std::chrono::seconds>(fs::file_time_type::clock::now()) - 5s + 123'456'700ns;
  test::set_modified_time(file, when);
  const auto read = modified_time(file);
  ASSERT_TRUE(read.ok()) << system_error_text(read.error());
  EXPECT_EQ(*read, when);

  const auto missing = modified_time(dir / "absent.avc");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error(), ENOENT);
}

}  // namespace
}  // namespace orvane
