// Saving the settings while a child process that saves them is killed at
// random moments.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/utf8_path.h"
#include "show/data_folder.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

using test::read_file;
using test::TempDir;

// The two versions the child writes in turn: English without cues, and
// Japanese with 150 cues.
Settings version(bool with_cues) {
  Settings s = default_settings();
  s.lang = with_cues ? "ja" : "en";
  for (int i = 0; with_cues && i < 150; ++i) {
    Cue c = new_cue();
    c.label = std::string(static_cast<std::size_t>(i % 50), 'x');
    s.cues.push_back(c);
  }
  return s;
}

// args: the settings file, the file to create once the first save is done.
ORVANE_CHILD_BODY(SavesSettingsOverAndOver) {
  const fs::path file = path_from_utf8(args.at(0));
  const Settings a = version(false);
  const Settings b = version(true);
  for (int i = 0;; ++i) {
    (void)save_settings(i % 2 ? a : b, file);
    if (i == 0) std::ofstream(path_from_utf8(args.at(1)), std::ios::binary).put('s');
  }
}

// Kills a child process at random moments while it saves over and over; the
// file must always read back whole as one of the versions it wrote.
TEST(SettingsCrash, KilledMidSaveLeavesAWholeFile) {
  TempDir tmp;
  const fs::path p = tmp / "crash" / "settings-v2.json";
  ASSERT_TRUE(save_settings(version(false), p).ok());
  const bool ran = test::kill_at_random_moments(
      "SavesSettingsOverAndOver", {utf8_of(p), utf8_of(tmp / "ready")}, tmp / "ready", test::kKillRounds,
      [&](int round) {
        auto loaded = settings_from_json(read_file(p));
        EXPECT_TRUE(loaded.ok()) << "round " << round << ": " << loaded.error().text();
        if (!loaded.ok()) return false;
        EXPECT_TRUE(loaded->lang == "en" || loaded->lang == "ja") << "round " << round;
        EXPECT_EQ(loaded->cues.size(), loaded->lang == "ja" ? 150u : 0u) << "round " << round;
        return !::testing::Test::HasFailure();
      });
  EXPECT_TRUE(ran) << "the saving child did not start or did not save";
}

}  // namespace
}  // namespace orvane
