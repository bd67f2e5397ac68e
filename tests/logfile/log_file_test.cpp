#include "logfile/log_file.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/temp_dir.h"

namespace orvane {
namespace {

TEST(LogFile, HeaderAndEventLines) {
  test::TempDir dir;
  auto path = open_log(dir / "logs", 10, "Orvane 0.6.5 · linux · 2024-05-06 19:05:42");
  ASSERT_TRUE(path.ok()) << path.error();
  write_log_line("OSC", "/a 1");
  write_log_line("", "plain");
  write_log_line("ERR", "bad");
  write_log_line("LONGER", "x");
  write_log_line("", "a\nb");
  close_log();
  write_log_line("", "after close");
  close_log();

  const std::string text = test::read_file(*path);
  const std::regex expected(
      "Orvane 0\\.6\\.5 · linux · 2024-05-06 19:05:42\n"
      "\\d\\d:\\d\\d:\\d\\d\\.\\d{3} OSC  /a 1\n"
      "\\d\\d:\\d\\d:\\d\\d\\.\\d{3}      plain\n"
      "\\d\\d:\\d\\d:\\d\\d\\.\\d{3} ERR  bad\n"
      "\\d\\d:\\d\\d:\\d\\d\\.\\d{3} LONGER x\n"
      "\\d\\d:\\d\\d:\\d\\d\\.\\d{3}      a\n {20}b\n"
      "\\d\\d:\\d\\d:\\d\\d\\.\\d{3}      \\S.*\n");
  EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

}  // namespace
}  // namespace orvane
