// Saving the settings while a child process that saves them is killed at
// random moments (fork, SIGKILL).

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "show/data_folder.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace orvane {
namespace {

using test::read_file;
using test::TempDir;

class SettingsCrash : public ::testing::Test {
 protected:
  TempDir tmp;
};

// Kills a child process at random moments while it saves over and over; the
// file must always read back whole as one of the versions it wrote.
TEST_F(SettingsCrash, KilledMidSaveLeavesAWholeFile) {
  const fs::path p = tmp / "crash/settings-v2.json";
  Settings a = default_settings();
  Settings b = default_settings();
  a.lang = "en";
  for (int i = 0; i < 150; ++i) {
    Cue c = new_cue();
    c.label = std::string(static_cast<std::size_t>(i % 50), 'x');
    b.cues.push_back(c);
  }
  b.lang = "ja";
  ASSERT_TRUE(save_settings(a, p).ok());

  std::mt19937 rng(7);
  for (int round = 0; round < 60; ++round) {
    int done[2];
    ASSERT_EQ(pipe(done), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // Reports each finished save, so the parent knows the file was replaced.
      for (int i = 0;; ++i) {
        (void)save_settings(i % 2 ? a : b, p);
        (void)!write(done[1], "s", 1);
      }
    }
    close(done[1]);
    char byte;
    ASSERT_EQ(read(done[0], &byte, 1), 1);
    usleep(std::uniform_int_distribution<int>(0, 30000)(rng));
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(done[0]);
    auto loaded = settings_from_json(read_file(p));
    ASSERT_TRUE(loaded.ok()) << "round " << round << ": " << loaded.error().text();
    ASSERT_TRUE(loaded->lang == "en" || loaded->lang == "ja");
    if (loaded->lang == "ja") {
      ASSERT_EQ(loaded->cues.size(), 150u);
    }
  }
}

}  // namespace
}  // namespace orvane
