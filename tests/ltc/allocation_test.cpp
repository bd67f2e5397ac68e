// The feed runs on the audio thread: in steady state it allocates nothing per
// sample. Counted by replacing the global allocation functions of this test
// program (only the calls made on the test's own thread while it counts).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "ltc/decoder.h"
#include "support/ltc_fixture.h"
#include "support/sanitizer_build.h"
#include "worker/commands.h"

namespace {
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
}  // namespace

// ThreadSanitizer's runtime defines the allocation functions itself.
#if !ORVANE_TEST_TSAN
void* operator new(std::size_t n) {
  if (counting) ++allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace orvane::test {
namespace {

std::size_t count_allocations(AudioFeed& feed, const std::vector<float>& samples, std::size_t buffer) {
  allocations = 0;
  counting = true;
  for (std::size_t pos = 0; pos < samples.size(); pos += buffer) {
    feed_ltc_samples(feed, samples.data() + pos, std::min(buffer, samples.size() - pos), 1);
  }
  counting = false;
  return allocations;
}

TEST(LtcFeedAllocation, NothingPerSampleAndAtMostTheQueueingOfEachFrameSent) {
  if (ORVANE_TEST_TSAN) GTEST_SKIP() << "allocations are not counted under ThreadSanitizer";
  LtcSignalPlan plan;
  plan.segments = {LtcSegment{1, 0, 0, 0, 100, 0.05}};
  const LtcSignal ltc = make_ltc_signal(plan);
  std::vector<float> tone(48000 * 2);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<float>(0.5 * std::sin(0.05 * static_cast<double>(i)));
  const std::vector<float> silence(48000 * 2, 0.0f);

  auto [tx, rx] = make_command_channel();
  auto stats = std::make_shared<LtcStats>();
  AudioFeed feed = build_audio_feed({LtcInput{stats, 0, 0}}, 25, timecode_sink(tx));
  // Buffers up to the scratch list's first size.
  EXPECT_EQ(count_allocations(feed, silence, 4096), 0u);
  EXPECT_EQ(count_allocations(feed, tone, 512), 0u);
  EXPECT_GT(stats->crossings.load(), 0u);

  const std::uint64_t before = stats->frames_decoded.load();
  const std::size_t during_ltc = count_allocations(feed, ltc.samples, 512);
  const std::uint64_t sent = stats->frames_decoded.load() - before;
  EXPECT_GE(sent, 98u);
  EXPECT_LE(during_ltc, sent);
}

}  // namespace
}  // namespace orvane::test
