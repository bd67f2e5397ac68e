// The rules behind the Advanced settings: the ranges, the second timecode
// input, and the log folder shown through the file manager.

#include "app/advanced_settings.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app/arena_save_rig.h"
#include "support/fake_arena.h"
#include "support/linux_only.h"
#include "support/scoped_env.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::CommandRig;

TEST(AdvancedSettings, RangesHoldWhatIsTyped) {
  struct Case {
    IntRange range;
    std::int64_t typed;
    std::int64_t stored;
  };
  const Case cases[] = {
      {kDeckDelayRange, 1500, 1000}, {kDeckDelayRange, -5, 0},      {kDeckDelayRange, 60, 60},
      {kLossTimeoutRange, 50, 100},  {kLossTimeoutRange, 9000, 5000}, {kLookaheadRange, -11, -10},
      {kLookaheadRange, 10, 10},     {kPortRange, 0, 1},            {kPortRange, 70000, 65535},
  };
  for (const Case& c : cases) EXPECT_EQ(c.range.clamp(c.typed), c.stored) << c.typed;
}

TEST(AdvancedSettings, SecondInputRestartsAListenButLeavesTheWorkersOptions) {
  CommandRig rig;
  auto capture = std::make_shared<test::FakeCapture>(
      std::vector<test::FakeCapture::Device>{{"Main In", 2}, {"Second In", 2}});
  rig.app.env.capture = capture;
  rig.app.settings.opts.restPort = test::free_tcp_port();  // the deck-name read a listen starts

  // Not listening: only the settings change.
  set_second_ltc_input(rig.app, true);
  EXPECT_TRUE(rig.app.settings.ltc2);
  EXPECT_TRUE(rig.app.settings_dirty_at);
  EXPECT_TRUE(rig.take().empty());
  EXPECT_TRUE(capture->streams().empty());

  start_listening(rig.app);
  ASSERT_TRUE(is_listening(rig.app));
  rig.take();
  capture->clear();
  rig.app.settings_dirty_at.reset();
  set_second_ltc_input(rig.app, false);
  EXPECT_FALSE(rig.app.settings.ltc2);
  EXPECT_TRUE(rig.app.settings_dirty_at);
  const auto commands = rig.take();
  EXPECT_EQ(CommandRig::count<WorkerCommand::SetListening>(commands), 1u);
  EXPECT_EQ(CommandRig::count<WorkerCommand::Options>(commands), 0u);
  EXPECT_EQ(capture->streams().size(), 1u) << "the input was opened again";
}

TEST(AdvancedSettings, LogFolderIsCreatedAndHandedToTheFileManagerAsOneArgument) {
  ORVANE_LINUX_ONLY(XdgOpen);
  CommandRig rig;
  // A folder name a shell would act on.
  const fs::path settings_folder = rig.dir / "show $(touch pwned); -x `id`";
  rig.app.settings_file = settings_folder / "settings.json";
  // A stand-in for xdg-open that writes down its arguments, one per line.
  const fs::path bin = rig.dir / "bin";
  const fs::path record = rig.dir / "opened.txt";
  test::write_file(bin / "xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                                         record.string() + ".tmp\"\nmv \"" + record.string() + ".tmp\" \"" +
                                         record.string() + "\"\n");
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  test::ScopedEnv path("PATH", bin.string() + ":/usr/bin:/bin");

  open_logs_folder(rig.app);
  EXPECT_TRUE(fs::is_directory(settings_folder / "logs"));
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!fs::exists(record) && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  EXPECT_EQ(test::read_file(record), (settings_folder / "logs").string() + "\n");
  EXPECT_FALSE(fs::exists(rig.dir / "pwned"));
  EXPECT_FALSE(fs::exists(fs::current_path() / "pwned"));

  // Without the program the folder is still created, and nothing fails.
  test::ScopedEnv no_path("PATH", (rig.dir / "empty").string());
  fs::remove_all(settings_folder / "logs");
  open_logs_folder(rig.app);
  EXPECT_TRUE(fs::is_directory(settings_folder / "logs"));
}

}  // namespace
}  // namespace orvane
