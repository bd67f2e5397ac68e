// What the system grants a time-carrying thread, as the thread itself sees
// it, on every system: the report matches what the system says afterwards,
// and a thread started from it begins at normal scheduling.

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace orvane
