// Settings saves that fail part-way as on a full disk: a child process whose
// files cannot grow past a limit stands in for the disk.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/utf8_path.h"
#include "show/data_folder.h"
#include "support/child_process.h"
#include "support/linux_only.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

using test::read_file;
using test::TempDir;

// Saves a show of 200 cues to the settings file args[0] five times, in a
// process whose files cannot grow past args[1] bytes: 0 when every save
// failed as on a full disk.
ORVANE_CHILD_BODY(SavesSettingsPastAFullDisk) {
  if (args.size() != 2 || !test::limit_file_size(std::stoull(args[1]))) return 101;
  Settings big = default_settings();
  big.cues.resize(200, new_cue());
  for (int i = 0; i < 5; ++i) {
    auto saved = save_settings(big, path_from_utf8(args[0]));
    if (saved.ok()) return 1;
    if (saved.error() != "File too large") return 2;
  }
  return 0;
}

// A save that fails part-way leaves the settings file as it was and no
// temporary file beside it, however often it is tried again.
TEST(SettingsWriters, AFailedSaveLeavesNoTemporaryFile) {
  TempDir tmp;
  const fs::path p = tmp / "settings-v2.json";
  ASSERT_TRUE(save_settings(default_settings(), p).ok());
  const std::string before = read_file(p);
  EXPECT_EQ(test::run_child("SavesSettingsPastAFullDisk", {utf8_of(p), std::to_string(before.size() + 100)}), 0);
  EXPECT_EQ(read_file(p), before);
  EXPECT_EQ(test::names_in(tmp.path()), std::vector<fs::path>{"settings-v2.json"});
}

}  // namespace
}  // namespace orvane
