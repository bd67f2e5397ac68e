/*
 * Tests format_local_time with the zone pinned: the fixture saves TZ, sets it to UTC0 and calls
 * tzset before each test, then puts TZ back (or unsets it) and calls tzset again, so a zone a test
 * sets does not reach other tests.
 */
#include "platform/local_time.h"

#include <gtest/gtest.h>

#include <ctime>

#include "support/scoped_env.h"

namespace orvane {
namespace {

// 2024-05-06 19:05:42.250 UTC.
std::chrono::system_clock::time_point sample() {
  return std::chrono::system_clock::time_point(std::chrono::milliseconds(1715022342250LL));
}

class LocalTime : public ::testing::Test {
 protected:
  void SetUp() override {
    old_tz_ = test::get_env("TZ");
    test::set_env("TZ", "UTC0");
    tzset();
  }
  void TearDown() override {
    if (old_tz_) {
      test::set_env("TZ", *old_tz_);
    } else {
      test::unset_env("TZ");
    }
    tzset();
  }
  // Empty when TZ was unset, so TearDown removes it instead of setting an empty value.
  std::optional<std::string> old_tz_;
};

TEST_F(LocalTime, PatternsWithMilliseconds) {
  struct Case {
    const char* pattern;
    const char* expected;
  };
  const Case cases[] = {
      {"%Y%m%d-%H%M%S-%3f", "20240506-190542-250"},
      {"%H:%M:%S%.3f", "19:05:42.250"},
      {"%Y-%m-%d_%H-%M-%S", "2024-05-06_19-05-42"},
      {"100%% %3f", "100% 250"},
      {"", ""},
      {"plain", "plain"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_local_time(c.pattern, sample()), c.expected) << c.pattern;
}

TEST_F(LocalTime, MillisecondsArePaddedAndFollowTheZone) {
  using namespace std::chrono;
  // 7 ms shows the milliseconds padded to three digits.
  const auto t = system_clock::time_point(milliseconds(1715022342007LL));
  EXPECT_EQ(format_local_time("%S%.3f", t), "42.007");
  // In POSIX notation JST-9 is nine hours ahead, so 19:05 UTC reads as 04:05.
  test::set_env("TZ", "JST-9");
  tzset();
  EXPECT_EQ(format_local_time("%H:%M:%S%.3f", sample()), "04:05:42.250");
}

}  // namespace
}  // namespace orvane
