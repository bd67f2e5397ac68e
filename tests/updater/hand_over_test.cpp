// Handing over to the installer: the Windows command line. Starting it, and
// opening the download page: hand_over_start_test.cpp.

#include <gtest/gtest.h>

#include <string>

#include "platform/command_line.h"
#include "updater/installer.h"

namespace orvane {
namespace {

// An argument without spaces or tabs stays bare, and an empty one becomes "". A quote gets a
// backslash, and any backslashes just before it are doubled. Trailing backslashes are doubled only
// when the argument is wrapped in quotes, so the closing quote stays a quote.
TEST(InstallerCommandLine, QuotingOfOneArgument) {
  struct Row {
    const char* arg;
    const char* quoted;
  };
  const Row rows[] = {
      {"/S", "/S"},
      {"", "\"\""},
      {"a b", "\"a b\""},
      {"a\tb", "\"a\tb\""},
      {"a\"b", "a\\\"b"},
      {"a\\\"b", "a\\\\\\\"b"},
      {"C:\\x\\", "C:\\x\\"},
      {"C:\\a b\\", "\"C:\\a b\\\\\""},
      {"C:\\a b\\\\", "\"C:\\a b\\\\\\\\\""},
      {"say \"hi\"", "\"say \\\"hi\\\"\""},
  };
  for (const Row& r : rows) EXPECT_EQ(quote_windows_argument(r.arg), r.quoted) << r.arg;
}

// The installer path is always quoted. The folder goes last after /D= exactly as given, even with
// spaces, quotes or a trailing backslash.
TEST(InstallerCommandLine, FolderGoesLastUnquoted) {
  const std::string installer = "C:\\Users\\Ann\\AppData\\Local\\ORVANE\\Updates\\Orvane-setup.exe";
  struct Row {
    const char* folder;
    const char* tail;
  };
  const Row rows[] = {
      {"C:\\Orvane", " /S /UPDATE /D=C:\\Orvane"},
      {"C:\\Program Files\\Orvane", " /S /UPDATE /D=C:\\Program Files\\Orvane"},
      {"C:\\Program Files\\Orvane\\", " /S /UPDATE /D=C:\\Program Files\\Orvane\\"},
      {"D:\\Show \"Main\"\\Orvane", " /S /UPDATE /D=D:\\Show \"Main\"\\Orvane"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(installer_command_line(installer, r.folder), "\"" + installer + "\"" + r.tail) << r.folder;
  }
  // An installer path with spaces stays one program name.
  EXPECT_EQ(installer_command_line("C:\\Users\\Ann Lee\\x.exe", "C:\\O"), "\"C:\\Users\\Ann Lee\\x.exe\" /S /UPDATE /D=C:\\O");
}

}  // namespace
}  // namespace orvane
