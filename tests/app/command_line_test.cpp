// The command line: the parser's table, and the real program's answers to a
// bad command line and to a missing display.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/launch_options.h"
#include "app/program.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

using test::Program;
using test::TempDir;

TEST(CommandLine, ParsesTheThreeOptions) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> wav;
    std::optional<std::string> settings;
    bool listen;
  };
  const Case cases[] = {
      {{}, std::nullopt, std::nullopt, false},
      {{"--wav", "a.wav", "--wav", "b.wav"}, "b.wav", std::nullopt, false},
      {{"--wav", "--listen"}, "--listen", std::nullopt, false},
      {{"--listen", "--listen"}, std::nullopt, std::nullopt, true},
      {{"--settings", "--wav", "--listen"}, std::nullopt, "--wav", true},
      {{"--settings", "s.json", "--wav", "t.wav", "--listen"}, "t.wav", "s.json", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    std::optional<LaunchOptions> options = parse_command_line(c.args);
    ASSERT_TRUE(options.has_value());
    EXPECT_EQ(options->wav_path, c.wav ? std::optional<std::filesystem::path>(*c.wav) : std::nullopt);
    EXPECT_EQ(options->settings_file, c.settings ? std::optional<std::filesystem::path>(*c.settings) : std::nullopt);
    EXPECT_EQ(options->listen, c.listen);
  }
}

// Arguments the program refuses, with or without a settings file before them.
const std::vector<std::vector<std::string>> kBadCommandLines = {
    {"--settings"},        {"--wav"},    {"--Listen"}, {"-l"},          {"--settings=x.json"},
    {"show.orvs"},         {"--listen", "--bogus"},    {"--listen", ""}, {"--wav", "a.wav", "--settings"},
};

TEST(CommandLine, RefusesAnythingElse) {
  for (const auto& args : kBadCommandLines) {
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_FALSE(parse_command_line(args).has_value());
  }
}

constexpr char kUsage[] =
    "用法:tessmar [--wav 檔案.wav] [--settings 設定.json] [--listen]\n"
    "  --wav       用 wav 檔當 LTC 輸入(排練/測試,不碰音訊裝置)\n"
    "  --settings  設定檔換位置(測試用)\n"
    "  --listen    一開就開始監聽\n";

TEST(ProgramCommandLine, BadArgumentsPrintUsageAndExitWithTwo) {
  if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
  TempDir dir;
  const std::filesystem::path settings = dir / "settings.json";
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
  EXPECT_FALSE(std::filesystem::exists(dir / "logs"));
}

TEST(ProgramCommandLine, NoDisplayIsAnErrorWithStatusOne) {
  if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
  TempDir dir;
  Program program({"--settings", (dir / "settings.json").string()},
                  {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}});
  EXPECT_EQ(program.wait(std::chrono::seconds(20)), 1);
  const std::string err = program.stderr_text();
  EXPECT_EQ(err.rfind("Error: ", 0), 0u) << err;
  EXPECT_GT(err.size(), std::string("Error: \n").size());
}

}  // namespace
}  // namespace orvane
