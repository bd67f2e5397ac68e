// Error texts and file times read the same on every system; two writers of
// one file never mix their versions.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "i18n/language_guard.h"
#include "i18n/system_texts.h"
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
  test::LanguageGuard lang(Language::TraditionalChinese);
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

// Version `i` of writer `w`: a header naming both, then a body whose length
// changes with every save, so a mix of two versions or a part of one shows.
std::string version(int w, int i) {
  return "writer " + std::to_string(w) + " save " + std::to_string(i) + "\n" +
         std::string(1000 + static_cast<std::size_t>(i % 7) * 3000, static_cast<char>('a' + w));
}

// Whether `text` is exactly one of the versions written.
bool is_a_version(const std::string& text) {
  int w = -1;
  int i = -1;
  if (std::sscanf(text.c_str(), "writer %d save %d", &w, &i) != 2 || w < 0 || w > 1 || i < 0) return false;
  return text == version(w, i);
}

// Two writers of one file at once, as two windows saving the same settings:
// neither takes the other's temporary file, so every write reported done put
// its own version in place (the last one reported of a writer is what the
// file ends with, when it ends with that writer's), the file always reads
// whole, and nothing is left beside it.
TEST(ReplaceFileDurably, TwoWritersOfOneFileKeepTheirVersionsApart) {
  test::TempDir dir;
  const fs::path file = dir / "settings-v2.json";
  ASSERT_TRUE(replace_file_durably(file, version(0, 0), "json.tmp").ok());

  constexpr int kSaves = 150;
  std::atomic<int> writing{2};
  std::array<int, 2> last_done{-1, -1};
  std::array<std::vector<std::string>, 2> failures;
  std::vector<std::thread> writers;
  for (int w = 0; w < 2; ++w) {
    writers.emplace_back([&, w] {
      for (int i = 1; i <= kSaves; ++i) {
        auto written = replace_file_durably(file, version(w, i), "json.tmp");
        if (written.ok()) {
          last_done[static_cast<std::size_t>(w)] = i;
        } else {
          failures[static_cast<std::size_t>(w)].push_back(file_write_error_text(written.error()));
        }
      }
      --writing;
    });
  }
  std::vector<std::string> torn;
  // A reader looks in now and then, as the other program's load would.
  while (writing > 0) {
    const Result<std::string, RegularFileError> text = read_regular_file(file, std::uint64_t{1} << 20);
    if (text && !is_a_version(*text)) torn.push_back(text->substr(0, 40));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  for (std::thread& t : writers) t.join();

  EXPECT_TRUE(torn.empty()) << torn.size() << " reads were no whole version, such as " << torn.front();
  for (int w = 0; w < 2; ++w) {
    EXPECT_TRUE(failures[static_cast<std::size_t>(w)].empty())
        << "writer " << w << ": " << failures[static_cast<std::size_t>(w)].size() << " failed, such as "
        << failures[static_cast<std::size_t>(w)].front();
  }
  const std::string final_text = test::read_file(file);
  EXPECT_TRUE(final_text == version(0, last_done[0]) || final_text == version(1, last_done[1]))
      << final_text.substr(0, 40);
  EXPECT_EQ(test::names_in(dir.path()), std::vector<fs::path>{"settings-v2.json"});
}

}  // namespace
}  // namespace orvane
