// The command channel's receiver sleeping on a deadline timer (the worker's
// wait): it takes what is queued without sleeping, wakes for a value or the
// last sender's end while it sleeps, never times out before its deadline,
// and loses nothing when senders and short sleeps race. The timer itself:
// a wake before the sleep ends the next sleep once, a deadline is never
// cut short.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/fine_timer.h"
#include "util/channel.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Far enough that reaching it means the wake-up was lost.
constexpr auto kFar = 60s;

TEST(DeadlineTimer, EndsAtTheDeadlineOrWhenWokenAndCountsAWakeOnce) {
  DeadlineTimer timer;
  for (const auto wait : {-5ms, 0ms, 1ms, 3ms, 15ms}) {
    const auto deadline = Clock::now() + wait;
    EXPECT_FALSE(timer.wait_until(deadline)) << wait.count() << " ms";
    EXPECT_GE(Clock::now(), deadline) << wait.count() << " ms";
  }
  // A wake before the sleep ends the next one, and only that one.
  timer.wake();
  timer.wake();
  EXPECT_TRUE(timer.wait_until(Clock::now() + kFar));
  const auto deadline = Clock::now() + 2ms;
  EXPECT_FALSE(timer.wait_until(deadline));
  EXPECT_GE(Clock::now(), deadline);
  // A wake from another thread while sleeping.
  std::thread waker([&timer] {
    std::this_thread::sleep_for(20ms);
    timer.wake();
  });
  EXPECT_TRUE(timer.wait_until(Clock::now() + kFar));
  waker.join();
}

TEST(ChannelOnATimer, TakesWhatIsQueuedAndWakesForAValueOrTheEnd) {
  DeadlineTimer timer;
  auto [tx, rx] = make_channel<int>();
  int got = 0;

  // Queued values come at once, in order, even past the deadline.
  tx.send(1);
  tx.send(2);
  EXPECT_EQ(rx.recv_until(got, Clock::now() - 1ms, timer), RecvStatus::Value);
  EXPECT_EQ(got, 1);
  EXPECT_EQ(rx.recv_until(got, Clock::now() + kFar, timer), RecvStatus::Value);
  EXPECT_EQ(got, 2);

  // Nothing: a time-out, not before the deadline.
  const auto deadline = Clock::now() + 5ms;
  EXPECT_EQ(rx.recv_until(got, deadline, timer), RecvStatus::Timeout);
  EXPECT_GE(Clock::now(), deadline);

  // A value sent while the receiver sleeps wakes it.
  std::thread sender([tx = tx] {
    std::this_thread::sleep_for(20ms);
    tx.send(3);
  });
  EXPECT_EQ(rx.recv_until(got, Clock::now() + kFar, timer), RecvStatus::Value);
  EXPECT_EQ(got, 3);
  sender.join();

  // The last sender's end wakes it too.
  std::thread ender([tx = std::move(tx)]() mutable {
    std::this_thread::sleep_for(20ms);
    tx.reset();
  });
  EXPECT_EQ(rx.recv_until(got, Clock::now() + kFar, timer), RecvStatus::Disconnected);
  ender.join();
}

TEST(ChannelOnATimer, LosesNothingWhenSendersRaceShortSleeps) {
  constexpr int kSenders = 3;
  constexpr int kEach = 3000;
  DeadlineTimer timer;
  auto [tx, rx] = make_channel<std::pair<int, int>>();
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([s, tx = tx] {
      for (int i = 0; i < kEach; ++i) {
        tx.send({s, i});
        if (i % 64 == 0) std::this_thread::sleep_for(100us);
      }
    });
  }
  tx.reset();
  std::vector<int> next(kSenders, 0);
  int timeouts = 0;
  for (;;) {
    std::pair<int, int> value;
    // Deadlines of 0 to 0.3 ms, so that sleeps end while values arrive.
    const RecvStatus got = rx.recv_until(value, Clock::now() + std::chrono::microseconds(100 * (timeouts % 4)), timer);
    if (got == RecvStatus::Disconnected) break;
    if (got == RecvStatus::Timeout) {
      ++timeouts;
      continue;
    }
    ASSERT_EQ(value.second, next[value.first]) << "sender " << value.first;
    ++next[value.first];
  }
  for (std::thread& t : senders) t.join();
  for (int s = 0; s < kSenders; ++s) EXPECT_EQ(next[s], kEach) << "sender " << s;
}

}  // namespace
}  // namespace orvane
