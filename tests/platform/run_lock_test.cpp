// The lock that tells a second program that a first one uses a file.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/run_lock.h"
#include "support/linux_only.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using State = RunLock::State;

TEST(RunLock, OneHolderAtATimeUntilItLetsGo) {
  test::TempDir dir;
  const fs::path lock_file = dir / "settings-v2.json.lock";
  std::optional<RunLock> first(hold_run_lock(lock_file));
  EXPECT_EQ(first->state(), State::Held);
  EXPECT_EQ(hold_run_lock(lock_file).state(), State::HeldElsewhere);
  // Moved, it is still held.
  RunLock moved = std::move(*first);
  first.reset();
  EXPECT_EQ(moved.state(), State::Held);
  EXPECT_EQ(hold_run_lock(lock_file).state(), State::HeldElsewhere);
  moved = RunLock();
  EXPECT_EQ(hold_run_lock(lock_file).state(), State::Held);

  // Where no lock file can be made, nothing is known.
  EXPECT_EQ(hold_run_lock(dir / "missing" / "x.lock").state(), State::Unavailable);
}

// A process that ends, however it ends, lets go of its lock.
TEST(RunLock, AnEndedProcessHoldsNothing) {
  ORVANE_LINUX_ONLY(PosixProcesses);
  test::TempDir dir;
  const fs::path lock_file = dir / "settings-v2.json.lock";
  {
    const RunLock mine = hold_run_lock(lock_file);
    ASSERT_EQ(mine.state(), State::Held);
    // Another process sees it held.
    EXPECT_EQ(test::in_child([&] { return hold_run_lock(lock_file).state() == State::HeldElsewhere ? 0 : 1; }), 0);
  }
  // One that ends holding it, without letting go, leaves it free.
  EXPECT_EQ(test::in_child([&] {
              static RunLock kept;
              kept = hold_run_lock(lock_file);
              return kept.state() == State::Held ? 0 : 1;
            }),
            0);
  EXPECT_EQ(hold_run_lock(lock_file).state(), State::Held);
}

}  // namespace
}  // namespace orvane
