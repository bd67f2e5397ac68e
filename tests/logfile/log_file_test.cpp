#include "logfile/log_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "i18n/tr.h"
#include "support/temp_dir.h"
#include "support/this_system.h"
#include "util/utf8.h"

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

// A message read back from the log file's form, by the rule it is written
// with: a run of backslashes before "x" and two hex digits, or "u" and four,
// stands for half as many, and an odd run's last one starts "\xHH" (that
// byte) or "\u00HH" (that C1 character); the 20 blanks after a line feed are
// the log's own.
std::string read_back(std::string_view written) {
  std::string out;
  auto hex = [&](std::size_t at, std::size_t digits) {
    return static_cast<unsigned>(std::stoul(std::string(written.substr(at, digits)), nullptr, 16));
  };
  for (std::size_t i = 0; i < written.size();) {
    if (written.compare(i, 21, "\n" + std::string(20, ' ')) == 0) {
      out.push_back('\n');
      i += 21;
    } else if (written[i] == '\\') {
      const std::size_t end = std::min(written.find_first_not_of('\\', i), written.size());
      const std::size_t run = end - i;
      auto hex_follow = [&](std::size_t digits) {
        return end + digits < written.size() &&
               std::all_of(written.begin() + static_cast<long>(end) + 1,
                           written.begin() + static_cast<long>(end + digits) + 1,
                           [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
      };
      const bool before_escape = end < written.size() && ((written[end] == 'x' && hex_follow(2)) ||
                                                          (written[end] == 'u' && hex_follow(4)));
      if (!before_escape) {
        out.append(run, '\\');
        i = end;
        continue;
      }
      out.append(run / 2, '\\');
      i = end;
      if (run % 2 == 0) continue;
      if (written[end] == 'x') {
        out.push_back(static_cast<char>(hex(end + 1, 2)));
        i = end + 3;
      } else {
        const unsigned c1 = hex(end + 1, 4);
        EXPECT_TRUE(c1 >= 0x80 && c1 <= 0x9F) << written;
        out.push_back(static_cast<char>(0xC2));
        out.push_back(static_cast<char>(c1));
        i = end + 5;
      }
    } else {
      out.push_back(written[i++]);
    }
  }
  return out;
}

// What a log file holds that is no text: each byte below 0x20 but the line
// feed, and DEL; the file must also be well-formed UTF-8.
std::string control_bytes_of(const std::string& text) {
  std::string found;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) found += std::to_string(byte) + " ";
  }
  if (!is_valid_utf8(text)) found += "(no UTF-8)";
  return found;
}

// Whatever a line holds, the file is text: every control character but the
// line feed is written visibly, the same text reads back from it, and UTF-8
// text stays as it is.
TEST_F(LogFileTest, ControlCharactersAreWrittenVisiblyAndReadBack) {
  struct Case {
    const char* what;
    std::string message;
    std::string written;
  };
  const std::string continuation = "\n" + std::string(20, ' ');
  const std::vector<Case> cases = {
      {"a NUL in a deck name", std::string("Deck\0One", 8), "Deck\\x00One"},
      {"BEL and ESC from Arena", "Ctl\x01\x07\x1b[31mRED", "Ctl\\x01\\x07\\x1B[31mRED"},
      {"DEL", "Intro\x7f", "Intro\\x7F"},
      {"C1 controls", "\xC2\x80" "a\xC2\x85" "b\xC2\x9B" "31m\xC2\x9F", "\\u0080a\\u0085b\\u009B31m\\u009F"},
      {"a CR inside a name", "Gala\r12:00:00.000 OSC  /fake", "Gala\\x0D12:00:00.000 OSC  /fake"},
      {"a system text's CR LF", "Access is denied.\r\nTry again", "Access is denied.\\x0D" + continuation + "Try again"},
      {"a tab", "a\tb", "a\\x09b"},
      {"text of every script, a no-break space among it", "台北 é 🎆 𠮷\xC2\xA0x", "台北 é 🎆 𠮷\xC2\xA0x"},
      {"bytes that are no UTF-8", "a\xFF\xC2 b\xE2\x82", "a\\xFF\\xC2 b\\xE2\\x82"},
      {"Windows paths", "C:\\Users\\Gala.orvs \\\\nas\\shows\\ C:\\users\\x-mas\\ufo\\",
       "C:\\Users\\Gala.orvs \\\\nas\\shows\\ C:\\users\\x-mas\\ufo\\"},
      {"backslashes before what reads as an escape", "C:\\shows\\x12 \\\\u2024a",
       "C:\\shows\\\\x12 \\\\\\\\u2024a"},
      {"text that looks like an escape", "\\x1B \\u009B", "\\\\x1B \\\\u009B"},
      {"backslashes before an escape", "\\\x1b \\\\\xC2\x9B", "\\\\\\x1B \\\\\\\\\\u009B"},
  };
  auto path = open_log(dir.path(), 10, "Orvane\x1b[2J 0.6.5");
  ASSERT_TRUE(path.ok());
  for (const Case& c : cases) write_log_line("ERR", c.message);
  close_log();

  const std::string text = test::read_file(*path);
  EXPECT_EQ(control_bytes_of(text), "");
  const std::string header = "Orvane\\x1B[2J 0.6.5\n";
  ASSERT_EQ(text.compare(0, header.size(), header), 0) << text;
  std::size_t at = header.size();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The time (12 characters), a blank, the tag padded to 4 and a blank.
    EXPECT_TRUE(std::regex_match(text.substr(at, 18), std::regex(std::string(kTime) + " ERR  ")));
    EXPECT_EQ(text.substr(at + 18, c.written.size() + 1), c.written + "\n");
    EXPECT_EQ(read_back(c.written), c.message);
    at += 18 + c.written.size() + 1;
  }
  EXPECT_TRUE(std::regex_match(text.substr(at), std::regex(std::string(kTime) + "      ── 正常結束 ──\n")))
      << text.substr(at);
}

// Messages made of the pieces that matter, in many orders: none leaves a
// control byte in the file, and each reads back whole.
TEST_F(LogFileTest, AnyMessageReadsBackFromTheFile) {
  const std::vector<std::string> pieces = {"\\", "x", "u", "1B", "00", "9f", "\x1b", std::string(1, '\0'), "\r", "\n",
                                           "\x7f", "\xC2\x9B", "\xC2", "\xFF", "台", "🎆", " ", "A"};
  std::mt19937 random(54);
  std::vector<std::string> messages;
  for (int i = 0; i < 2000; ++i) {
    std::string m;
    const int length = static_cast<int>(random() % 12);
    for (int k = 0; k < length; ++k) m += pieces[random() % pieces.size()];
    messages.push_back(std::move(m));
  }
  auto path = open_log(dir.path(), 10, "h");
  ASSERT_TRUE(path.ok());
  for (const std::string& m : messages) write_log_line("OSC", m);
  close_log();

  const std::string text = test::read_file(*path);
  EXPECT_EQ(control_bytes_of(text), "");
  // Event lines begin with their time; the lines of a message after its
  // first begin with 20 blanks.
  std::vector<std::string> written;
  std::size_t at = text.find('\n') + 1;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    while (end != std::string::npos && text.compare(end + 1, 20, std::string(20, ' ')) == 0) {
      end = text.find('\n', end + 1);
    }
    ASSERT_NE(end, std::string::npos);
    written.push_back(text.substr(at + 18, end - at - 18));
    at = end + 1;
  }
  ASSERT_EQ(written.size(), messages.size() + 1);  // and the end line
  for (std::size_t i = 0; i < messages.size(); ++i) {
    ASSERT_EQ(read_back(written[i]), messages[i]) << "written as: " << written[i];
  }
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
