// Two running programs saving one settings file, and saves that fail part-way
// as on a full disk (child processes: fork, a file-size limit).

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "show/data_folder.h"
#include "support/linux_only.h"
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

// Two processes save the same file over and over at the same time, as two
// windows of the program on one settings file do: every save succeeds, and
// the file ends as the last save of one of them, whole.
TEST(SettingsWriters, TwoProcessesSavingOneFileEachPutTheirOwnSaveInPlace) {
  TempDir tmp;
  const fs::path p = tmp / "settings-v2.json";
  ASSERT_TRUE(save_settings(version(0, 0), p).ok());
  constexpr int kSaves = 120;

  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    int failed = 0;
    for (int i = 1; i <= kSaves; ++i) {
      if (!save_settings(version(1, i), p).ok()) ++failed;
    }
    ::_exit(failed > 0 ? 1 : 0);
  }
  std::vector<std::string> failures;
  for (int i = 1; i <= kSaves; ++i) {
    auto saved = save_settings(version(0, i), p);
    if (!saved.ok()) failures.push_back(saved.error());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "a save of the other process failed";
  EXPECT_TRUE(failures.empty()) << failures.size() << " saves failed, such as " << failures.front();

  const std::string final_text = read_file(p);
  EXPECT_TRUE(final_text == *settings_to_json(version(0, kSaves)) ||
              final_text == *settings_to_json(version(1, kSaves)))
      << final_text.substr(0, 80);
  EXPECT_EQ(test::names_in(tmp.path()), std::vector<fs::path>{"settings-v2.json"});
}

// A save that fails part-way leaves the settings file as it was and no
// temporary file beside it, however often it is tried again.
TEST(SettingsWriters, AFailedSaveLeavesNoTemporaryFile) {
  TempDir tmp;
  const fs::path p = tmp / "settings-v2.json";
  ASSERT_TRUE(save_settings(version(0, 1), p).ok());
  const std::string before = read_file(p);
  Settings big = version(0, 2);
  big.cues.resize(200, new_cue());
  const int status = test::in_child_with_file_size_limit(before.size() + 100, [&] {
    for (int i = 0; i < 5; ++i) {
      auto saved = save_settings(big, p);
      if (saved.ok()) return 1;
      if (saved.error() != "File too large") return 2;
    }
    return 0;
  });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_file(p), before);
  EXPECT_EQ(test::names_in(tmp.path()), std::vector<fs::path>{"settings-v2.json"});
}

}  // namespace
}  // namespace orvane
