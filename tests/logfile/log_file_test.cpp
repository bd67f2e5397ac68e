#include "logfile/log_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "i18n/tr.h"
#include "support/temp_dir.h"
#include "support/this_system.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTime = "\\d\\d:\\d\\d:\\d\\d\\.\\d{3}";

std::vector<std::string> log_names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (is_log_file(e.path())) names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Waits until just after the start of a second, so that a few quick opens
// share one time stamp.
void wait_for_new_second() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const auto next = ceil<seconds>(now) + milliseconds(5);
  std::this_thread::sleep_until(next);
}

class LogFileTest : public ::testing::Test {
 protected:
  void TearDown() override { close_log(); }
  test::TempDir dir;
};

TEST_F(LogFileTest, HeaderTagsAndContinuationLines) {
  auto path = open_log(dir / "logs", 10, "Orvane 0.6.5 · linux · 2024-05-06 19:05:42");
  ASSERT_TRUE(path.ok()) << path.error();
  EXPECT_EQ(path->parent_path(), dir / "logs");
  EXPECT_TRUE(std::regex_match(path->filename().string(), std::regex("\\d{4}-\\d\\d-\\d\\d_\\d\\d-\\d\\d-\\d\\d\\.log")));
  write_log_line("OSC", "/a 1");
  write_log_line("", "plain");
  write_log_line("ERR", "bad");
  write_log_line("LONGER", "x");
  write_log_line("", "a\nb");
  close_log();
  write_log_line("", "after close");
  close_log();  // no second end line

  const std::string t = kTime;
  const std::regex expected("Orvane 0\\.6\\.5 · linux · 2024-05-06 19:05:42\n" +
                            t + " OSC  /a 1\n" +      // two blanks after OSC
                            t + "      plain\n" +     // six blanks for the empty tag
                            t + " ERR  bad\n" +
                            t + " LONGER x\n" +       // a longer tag is not cut
                            t + "      a\n {20}b\n" +  // continuation 20 columns in
                            t + "      ── 正常結束 ──\n");
  const std::string text = test::read_file(*path);
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(LogFileTest, WritesNothingWhileClosed) {
  write_log_line("OSC", "before open");
  close_log();
  // A failed open (the folder is a file) leaves no log open.
  test::write_file(dir / "file", "x");
  const auto failed = open_log(dir / "file", 10, "h");
  ASSERT_FALSE(failed.ok());
  EXPECT_FALSE(failed.error().empty());
  write_log_line("", "after failed open");

  auto path = open_log(dir / "logs", 10, "h");
  ASSERT_TRUE(path.ok());
  EXPECT_EQ(test::read_file(*path), "h\n");
}

TEST_F(LogFileTest, SameSecondGetsNumberedNamesAndNeverEmptiesAFile) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    test::TempDir folder;
    wait_for_new_second();
    std::vector<fs::path> paths;
    for (int i = 0; i < 3; ++i) {
      auto p = open_log(folder.path(), 10, "launch " + std::to_string(i));
      ASSERT_TRUE(p.ok()) << p.error();
      paths.push_back(*p);
    }
    const std::string stem = paths[0].stem().string();
    if (paths[2].filename().string().rfind(stem, 0) != 0) continue;  // crossed a second: try again
    EXPECT_EQ(paths[1].filename().string(), stem + "_2.log");
    EXPECT_EQ(paths[2].filename().string(), stem + "_3.log");
    // Each launch kept its own file.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(test::read_file(paths[static_cast<std::size_t>(i)]), "launch " + std::to_string(i) + "\n");
    return;
  }
  FAIL() << "three opens never fell into one second";
}

TEST_F(LogFileTest, ConcurrentLaunchesGetDistinctFiles) {
  constexpr int kLaunches = 8;
  std::vector<fs::path> paths(kLaunches);
  std::vector<std::thread> threads;
  for (int i = 0; i < kLaunches; ++i) {
    threads.emplace_back([&, i] {
      auto p = open_log(dir / "logs", 20, "launch " + std::to_string(i));
      if (p.ok()) paths[static_cast<std::size_t>(i)] = *p;
    });
  }
  for (auto& t : threads) t.join();
  const std::set<fs::path> distinct(paths.begin(), paths.end());
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kLaunches));
  for (int i = 0; i < kLaunches; ++i) {
    EXPECT_EQ(test::read_file(paths[static_cast<std::size_t>(i)]), "launch " + std::to_string(i) + "\n");
  }
}

TEST_F(LogFileTest, KeepsTheNewestTenAndOnlyPrunesLogFiles) {
  const fs::path logs = dir / "logs";
  std::vector<std::string> old;
  for (int i = 0; i < 12; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "2001-01-01_00-00-%02d.log", i);
    old.push_back(name);
    test::write_file(logs / name, "old");
  }
  for (const char* other : {"2000-01-01_00-00-00.LOG", "notes.txt", ".log", "a.log.txt"}) {
    test::write_file(logs / other, "other");
  }
  auto path = open_log(logs, 10, "h");
  ASSERT_TRUE(path.ok());

  std::vector<std::string> expected(old.end() - 9, old.end());  // the nine newest old ones
  expected.push_back(path->filename().string());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(log_names(logs), expected);
  for (const char* other : {"2000-01-01_00-00-00.LOG", "notes.txt", ".log", "a.log.txt"}) {
    EXPECT_TRUE(fs::exists(logs / other)) << other;
  }
}

TEST_F(LogFileTest, NewFileSurvivesPruningWhenTheClockWasSetBack) {
  // Older files carry later time stamps: the new name sorts first, yet it is
  // the one file that must stay.
  const fs::path logs = dir / "logs";
  for (int i = 0; i < 12; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "2999-01-01_00-00-%02d.log", i);
    test::write_file(logs / name, "old");
  }
  auto path = open_log(logs, 10, "h");
  ASSERT_TRUE(path.ok());
  ASSERT_TRUE(fs::exists(*path));
  const auto names = log_names(logs);
  EXPECT_EQ(names.size(), 10u);
  EXPECT_EQ(names.front(), path->filename().string());
  EXPECT_EQ(names[1], "2999-01-01_00-00-03.log");
  write_log_line("", "still logging");
  EXPECT_NE(test::read_file(*path).find("still logging"), std::string::npos);
}

TEST_F(LogFileTest, ManyThreadsWriteWholeLines) {
  auto path = open_log(dir.path(), 10, "h");
  ASSERT_TRUE(path.ok());
  constexpr int kThreads = 8;
  constexpr int kLines = 500;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      const std::string filler(100 + 37 * t, static_cast<char>('a' + t));
      for (int i = 0; i < kLines; ++i) {
        write_log_line(t % 2 ? "OSC" : "", "t" + std::to_string(t) + " " + std::to_string(i) + " " + filler +
                                                "\ncontinued");
      }
    });
  }
  for (auto& th : threads) th.join();
  close_log();

  const auto lines = test::lines_of(test::read_file(*path));
  ASSERT_EQ(lines.size(), 1u + kThreads * kLines * 2 + 1);
  const std::regex event(std::string(kTime) + " (OSC |    ) t(\\d) (\\d+) ([a-z]+)");
  std::vector<int> next(kThreads, 0);
  for (std::size_t k = 1; k + 1 < lines.size(); k += 2) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[k], m, event)) << lines[k];
    const int t = std::stoi(m[2]);
    EXPECT_EQ(std::stoi(m[3]), next[static_cast<std::size_t>(t)]++);  // each thread's lines in order
    EXPECT_EQ(m[4].str(), std::string(100 + 37 * t, static_cast<char>('a' + t)));
    EXPECT_EQ(lines[k + 1], std::string(20, ' ') + "continued");
  }
  for (int n : next) EXPECT_EQ(n, kLines);
}

TEST_F(LogFileTest, EndLineInTheUiLanguage) {
  auto path = open_log(dir.path(), 10, "h");
  ASSERT_TRUE(path.ok());
  const Language saved = current_language();
  set_language(Language::English);
  close_log();
  set_language(saved);
  EXPECT_TRUE(std::regex_match(test::read_file(*path), std::regex(std::string("h\n") + kTime + "      ── Exited normally ──\n")));
}

TEST(IsLogFile, ExtensionExactlyLog) {
  for (const char* yes : {"a.log", "2024-05-06_19-05-42_2.log", "..log", "/x/y.z.log"}) {
    EXPECT_TRUE(is_log_file(yes)) << yes;
  }
  for (const char* no : {".log", "a.LOG", "a.Log", "a.log.txt", "alog", "a.", "..", "/x/"}) {
    EXPECT_FALSE(is_log_file(no)) << no;
  }
}

TEST(LogHeader, NamesProgramVersionSystemAndStart) {
  const std::string header = log_header("Orvane", "0.6.5");
  EXPECT_TRUE(std::regex_match(header, std::regex("Orvane 0\\.6\\.5 · " + std::string(test::kSystemName) +
                                                  " · \\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d")))
      << header;
}

}  // namespace
}  // namespace orvane
