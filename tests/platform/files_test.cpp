// Error texts and file times read the same on every system.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>

#include "i18n/language_guard.h"
#include "platform/files.h"
#include "support/hostile_files.h"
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

// The one reader of files of outside origin: a regular file within the limit
// is read whole; nothing else is waited on or read, and the refusal says why
// in the UI language.
TEST(ReadRegularFile, ReadsOnlyARegularFileWithinTheLimit) {
  testing::LanguageGuard lang(Language::TraditionalChinese);
  test::TempDir dir;
  constexpr std::uint64_t kLimit = 2 * 1024 * 1024;
  const std::vector<test::HostileFile> files = test::make_hostile_files(dir.path(), "show.orvs", 5ull << 30);
  for (const test::HostileFile& f : files) {
    SCOPED_TRACE(f.what);
    Result<std::string, RegularFileError> read = std::string();
    ASSERT_TRUE(test::returns_within([&] { read = read_regular_file(f.path, kLimit); }, files, 10s))
        << "the read waited";
    ASSERT_FALSE(read.ok());
    const RegularFileError& e = read.error();
    switch (f.kind) {
      case test::HostileKind::Fifo:
      case test::HostileKind::Device:
        EXPECT_EQ(e.kind, RegularFileError::Kind::NotRegular);
        EXPECT_EQ(regular_file_error_text(e), "不是一般檔案");
        break;
      case test::HostileKind::Folder:
        EXPECT_EQ(e.kind, RegularFileError::Kind::System);
        EXPECT_EQ(regular_file_error_text(e), "Is a directory");
        break;
      case test::HostileKind::Huge:
        EXPECT_EQ(e.kind, RegularFileError::Kind::TooLarge);
        EXPECT_EQ(e.size, 5ull << 30);
        EXPECT_EQ(regular_file_error_text(e), "檔案太大（5120 MB），超過 2 MB 的檔案不讀");
        lang.set(Language::English);
        EXPECT_EQ(regular_file_error_text(e), "The file is too large (5120 MB); files over 2 MB are not read");
        lang.set(Language::TraditionalChinese);
        break;
    }
  }

  // A file of exactly the limit is read; a byte more is not.
  const std::string whole(kLimit, 'x');
  test::write_file(dir / "limit.json", whole);
  const auto at_limit = read_regular_file(dir / "limit.json", kLimit);
  ASSERT_TRUE(at_limit.ok());
  EXPECT_EQ(*at_limit, whole);
  const auto over = read_regular_file(dir / "limit.json", kLimit - 1);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.error().kind, RegularFileError::Kind::TooLarge);

  const auto missing = read_regular_file(dir / "absent.json", kLimit);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().kind, RegularFileError::Kind::System);
  EXPECT_EQ(regular_file_error_text(missing.error()), "No such file or directory");
}

}  // namespace
}  // namespace orvane
