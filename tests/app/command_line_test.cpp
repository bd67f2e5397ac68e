// The command line: the parser's table. The real program's answers:
// program_command_line_test.cpp.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/command_lines.h"
#include "app/launch_options.h"

namespace orvane {
namespace {

using test::kBadCommandLines;

TEST(CommandLine, ParsesTheThreeOptions) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> wav;
    std::optional<std::string> settings;
    bool listen;
  };
  // Each case follows the parser: a repeated --wav keeps the last path, and an option that takes a
  // value consumes the next argument whole, so {"--wav", "--listen"} gives a wav of "--listen"
  // with listen still false.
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
    // The expected text becomes a path only when the case gives one, so an absent option must
    // leave the field empty.
    EXPECT_EQ(options->wav_path, c.wav ? std::optional<std::filesystem::path>(*c.wav) : std::nullopt);
    EXPECT_EQ(options->settings_file, c.settings ? std::optional<std::filesystem::path>(*c.settings) : std::nullopt);
    EXPECT_EQ(options->listen, c.listen);
  }
}

TEST(CommandLine, RefusesAnythingElse) {
  // Every shared bad line must give no options at all: a missing value, wrong case, a short flag,
  // an '=' form, a stray word or an empty argument.
  for (const auto& args : kBadCommandLines) {
    SCOPED_TRACE(testing::PrintToString(args));
    EXPECT_FALSE(parse_command_line(args).has_value());
  }
}

}  // namespace
}  // namespace orvane
