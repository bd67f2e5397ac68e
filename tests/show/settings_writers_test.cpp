// Two running programs saving one settings file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/utf8_path.h"
#include "show/data_folder.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

using test::read_file;
using test::TempDir;

// Save `i` of program `w`: its device names both, and the number of cues
// changes the file's length from one save to the next.
Settings version(int w, int i) {
  Settings s = default_settings();
  s.device = "program " + std::to_string(w) + " save " + std::to_string(i);
  for (int n = 0; n < i % 9; ++n) {
    Cue c = new_cue();
    c.id = std::to_string(w) + "-" + std::to_string(n);
    s.cues.push_back(c);
  }
  return s;
}

// Program 1 saves its versions 1 to args[1] to the settings file args[0]:
// 0 when every save succeeded.
ORVANE_CHILD_BODY(SavesSettingsVersions) {
  if (args.size() != 2) return 101;
  int failed = 0;
  for (int i = 1; i <= std::stoi(args[1]); ++i) {
    if (!save_settings(version(1, i), path_from_utf8(args[0])).ok()) ++failed;
  }
  return failed > 0 ? 1 : 0;
}

// Two processes save the same file over and over at the same time, as two
// windows of the program on one settings file do: every save succeeds, and
// the file ends as the last save of one of them, whole.
TEST(SettingsWriters, TwoProcessesSavingOneFileEachPutTheirOwnSaveInPlace) {
  TempDir tmp;
  const fs::path p = tmp / "settings-v2.json";
  ASSERT_TRUE(save_settings(version(0, 0), p).ok());
  constexpr int kSaves = 120;

  test::ChildProcess other("SavesSettingsVersions", {utf8_of(p), std::to_string(kSaves)});
  ASSERT_TRUE(other.started());
  std::vector<std::string> failures;
  for (int i = 1; i <= kSaves; ++i) {
    auto saved = save_settings(version(0, i), p);
    if (!saved.ok()) failures.push_back(saved.error());
  }
  EXPECT_EQ(other.wait(), 0) << "a save of the other process failed";
  EXPECT_TRUE(failures.empty()) << failures.size() << " saves failed, such as " << failures.front();

  const std::string final_text = read_file(p);
  EXPECT_TRUE(final_text == *settings_to_json(version(0, kSaves)) ||
              final_text == *settings_to_json(version(1, kSaves)))
      << final_text.substr(0, 80);
  EXPECT_EQ(test::names_in(tmp.path()), std::vector<fs::path>{"settings-v2.json"});
}

}  // namespace
}  // namespace orvane
