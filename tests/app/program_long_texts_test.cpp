// The real program under Xvfb with a show of texts far longer than anything
// its window shows (a note of 40,000 characters of pasted prose, a cue
// number, a deck name Arena gives and an Arena address as long): the note is
// hovered, clicked, typed into and left with Enter, and so is the number; the
// deck list is opened. The program keeps running and drawing its window
// whole, and the settings file it leaves holds the two edits and nothing
// else changed.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "app/program.h"
#include "support/fake_arena.h"
#include "support/screen_capture.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

TEST(ProgramLongTexts, ANoteOfFortyThousandCharactersIsTypedIntoAndTheWindowStaysWhole) {
  if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.running()) << xvfb.error();
  test::TempDir dir;
  test::FakeArena arena;
  const test::LongTextShow show = test::long_text_show();
  arena.set_composition(test::long_text_composition(show));
  const std::string before = test::long_text_settings(show, arena.rest_port());
  test::write_file(dir / "settings.json", before);

  test::Program program({"--settings", (dir / "settings.json").string()},
                        {{"DISPLAY", xvfb.display()},
                         {"HOME", dir.path().string()},
                         {"XDG_CONFIG_HOME", (dir / "config").string()}});
  const std::string window = test::find_window(xvfb.display(), "Orvane", test::kWindowAppears);
  ASSERT_FALSE(window.empty()) << program.stderr_text();
  test::walk_long_texts(program, xvfb.display(), window, testing::TempDir(), "long-texts");

  ASSERT_TRUE(test::request_window_close(xvfb.display(), window));
  ASSERT_EQ(program.wait(20s), 0) << "an untitled show closes without a question\n" << program.stderr_text();
  test::expect_long_texts_kept(show, before, test::read_file(dir / "settings.json"));
}

}  // namespace
}  // namespace orvane
