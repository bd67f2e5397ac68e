// What the system grants a time-carrying thread, as the thread itself sees
// it, on every system: the report matches what the system says afterwards,
// and a thread started from it begins at normal scheduling; a raised thread
// given up on is lowered from another thread, for good.

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/thread_priority.h"

namespace orvane {
namespace {

TEST(ThreadPriority, ReportsWhatWasGrantedAndNeverPassesItOn) {
  std::optional<ThreadPriority> reported;
  std::optional<ThreadPriority> current;
  std::optional<ThreadPriority> started;
  std::thread([&] {
    reported = raise_thread_priority();
    current = current_thread_priority();
    std::thread([&] { started = current_thread_priority(); }).join();
  }).join();
  ASSERT_TRUE(reported.has_value());
  EXPECT_EQ(current, reported);
  EXPECT_EQ(started, ThreadPriority::Normal);
}

TEST(ThreadPriority, AThreadGivenUpOnIsLoweredFromAnother) {
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t ref = 0;
  bool lowered = false;
  std::optional<ThreadPriority> after;
  std::thread held([&] {
    (void)raise_thread_priority();
    std::unique_lock<std::mutex> lock(mutex);
    ref = current_thread_ref();
    changed.notify_all();
    changed.wait(lock, [&] { return lowered; });
    after = current_thread_priority();
  });
  {
    std::unique_lock<std::mutex> lock(mutex);
    changed.wait(lock, [&] { return ref != 0; });
  }
  EXPECT_NE(ref, current_thread_ref());
  const bool done = lower_thread_priority(ref);
  {
    std::lock_guard<std::mutex> lock(mutex);
    lowered = true;
    changed.notify_all();
  }
  held.join();
  EXPECT_TRUE(done);
  EXPECT_EQ(after, ThreadPriority::Lowest);
  EXPECT_FALSE(lower_thread_priority(0));
}

}  // namespace
}  // namespace orvane
