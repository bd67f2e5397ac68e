// The real program's answers to a bad command line and to a missing display.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/command_lines.h"
#include "app/program.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

using test::kBadCommandLines;
using test::kUsage;
using test::Program;
using test::TempDir;

// Each bad argument list follows a valid --settings pair, and DISPLAY is given no value, so this
// exits with status 2 and the usage text before it ever needs a display.
TEST(ProgramCommandLine, BadArgumentsPrintUsageAndExitWithTwo) {
  if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
  TempDir dir;
  const std::filesystem::path settings = dir / "settings.json";
  // The settings file's exact text is compared after all the runs, so no rejected command line may
  // rewrite it.
  const std::string original = "{\"host\": \"10.0.0.9\"}";
  test::write_file(settings, original);
  for (const auto& bad : kBadCommandLines) {
    std::vector<std::string> args = {"--settings", settings.string()};
    args.insert(args.end(), bad.begin(), bad.end());
    SCOPED_TRACE(testing::PrintToString(args));
    Program program(args, {{"DISPLAY", std::nullopt}});
    EXPECT_EQ(program.wait(std::chrono::seconds(20)), 2);
    EXPECT_EQ(program.stderr_text(), kUsage);
  }
  EXPECT_EQ(test::read_file(settings), original);
  // A rejected command line also leaves no logs directory behind.
  EXPECT_FALSE(std::filesystem::exists(dir / "logs"));
}

TEST(ProgramCommandLine, NoDisplayIsAnErrorWithStatusOne) {
  if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
  TempDir dir;
  Program program({"--settings", (dir / "settings.json").string()},
                  {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
  EXPECT_EQ(program.wait(std::chrono::seconds(20)), 1);
  const std::string err = program.stderr_text();
  // rfind from position 0 matches only at the start, so this checks that stderr begins with
  // "Error: ".
  EXPECT_EQ(err.rfind("Error: ", 0), 0u) << err;
  // Longer than these 8 characters means some message follows "Error: ".
  EXPECT_GT(err.size(), std::string("Error: \n").size());
}

}  // namespace
}  // namespace orvane
