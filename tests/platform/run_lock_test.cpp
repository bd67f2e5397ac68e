// The lock that tells a second program that a first one uses a file.

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/run_lock.h"
#include "platform/utf8_path.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using State = RunLock::State;

// In a process of its own: 0 when the lock file args[0] is held by another.
ORVANE_CHILD_BODY(FindsTheRunLockHeld) {
  return args.size() == 1 && hold_run_lock(path_from_utf8(args[0])).state() == State::HeldElsewhere ? 0 : 1;
}

// In a process of its own: takes the lock file args[0] and ends holding it,
// without letting go; 0 when it held it.
ORVANE_CHILD_BODY(EndsHoldingTheRunLock) {
  static RunLock kept;
  if (args.size() != 1) return 101;
  kept = hold_run_lock(path_from_utf8(args[0]));
  return kept.state() == State::Held ? 0 : 1;
}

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
  test::TempDir dir;
  const fs::path lock_file = dir / "settings-v2.json.lock";
  {
    const RunLock mine = hold_run_lock(lock_file);
    ASSERT_EQ(mine.state(), State::Held);
    // Another process sees it held.
    EXPECT_EQ(test::run_child("FindsTheRunLockHeld", {utf8_of(lock_file)}), 0);
  }
  // One that ends holding it, without letting go, leaves it free.
  EXPECT_EQ(test::run_child("EndsHoldingTheRunLock", {utf8_of(lock_file)}), 0);
  EXPECT_EQ(hold_run_lock(lock_file).state(), State::Held);
}

}  // namespace
}  // namespace orvane
