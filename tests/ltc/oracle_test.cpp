// Our decoder against libltc: libltc encodes the signals, and its decoder runs
// on the same samples as a second reference.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "ltc_harness.h"
#include "support/ltc_fixture.h"

namespace orvane::test {
namespace {

// Our send may come at most this many samples after the frame's last sample
// (the crossing that ends the frame is found on the next sample or two).
constexpr std::int64_t kLateSamples = 3;

struct OracleCase {
  std::string name;
  LtcSignalPlan plan;
  double decoder_fps;
  // Frames of the signal that the acceptance rules leave out by design (the
  // first frame after a jump, such as midnight, only becomes the candidate).
  std::vector<std::string> skipped{};
};

LtcSignalPlan base(double rate, double fps, int frame_count = 30) {
  LtcSignalPlan s;
  s.sample_rate = rate;
  s.fps = fps;
  s.segments = {LtcSegment{0, 0, 10, 0, frame_count, 0.05}};
  return s;
}

LtcSignalPlan with(LtcSignalPlan s, void (*change)(LtcSignalPlan&)) {
  change(s);
  return s;
}

std::vector<OracleCase> all_cases() {
  std::vector<OracleCase> cases;
  auto add = [&](std::string name, LtcSignalPlan plan, double decoder_fps, std::vector<std::string> skipped = {}) {
    cases.push_back(OracleCase{std::move(name), std::move(plan), decoder_fps, std::move(skipped)});
  };
  const std::pair<double, const char*> rates[] = {{44100.0, "44k1"}, {48000.0, "48k"}, {96000.0, "96k"}};
  const std::pair<double, const char*> fpss[] = {{24.0, "24"}, {25.0, "25"}, {29.97, "2997df"}, {30.0, "30"}};
  for (const auto& [rate, rate_name] : rates) {
    for (const auto& [fps, fps_name] : fpss) {
      add(std::string(rate_name) + "_" + fps_name, base(rate, fps), fps == 29.97 ? 30.0 : fps);
    }
  }
  add("level_minus12", with(base(48000, 25), [](LtcSignalPlan& s) { s.dbfs = -12; }), 25);
  add("level_minus24", with(base(48000, 25), [](LtcSignalPlan& s) { s.dbfs = -24; }), 25);
  add("level_minus36", with(base(48000, 25), [](LtcSignalPlan& s) { s.dbfs = -36; }), 25);
  add("level_minus36_44k1_30", with(base(44100, 30), [](LtcSignalPlan& s) { s.dbfs = -36; }), 30);
  add("inverted", with(base(48000, 25), [](LtcSignalPlan& s) { s.invert = true; }), 25);
  add("inverted_96k_2997df", with(base(96000, 29.97), [](LtcSignalPlan& s) { s.invert = true; }), 30);
  add("speed_plus5", with(base(48000, 25), [](LtcSignalPlan& s) { s.speed = 1.05; }), 25);
  add("speed_minus5", with(base(48000, 25), [](LtcSignalPlan& s) { s.speed = 0.95; }), 25);
  add("speed_plus5_44k1_30", with(base(44100, 30), [](LtcSignalPlan& s) { s.speed = 1.05; }), 30);
  add("speed_minus5_96k_24", with(base(96000, 24), [](LtcSignalPlan& s) { s.speed = 0.95; }), 24);
  add("noise_20db", with(base(48000, 25), [](LtcSignalPlan& s) { s.snr_db = 20; }), 25);
  add("noise_20db_minus24", with(base(48000, 25), [](LtcSignalPlan& s) {
        s.snr_db = 20;
        s.dbfs = -24;
        s.seed = 7;
      }), 25);
  add("noise_20db_44k1_2997df", with(base(44100, 29.97), [](LtcSignalPlan& s) {
        s.snr_db = 20;
        s.seed = 3;
      }), 30);
  // Generators that never set the parity bit.
  add("no_parity", with(base(48000, 25), [](LtcSignalPlan& s) { s.parity = false; }), 25);
  add("no_parity_44k1_2997df", with(base(44100, 29.97, 60), [](LtcSignalPlan& s) { s.parity = false; }), 30);
  add("silence_gaps", with(base(48000, 25), [](LtcSignalPlan& s) {
        s.segments = {LtcSegment{1, 0, 0, 0, 20, 0.05}, LtcSegment{1, 0, 5, 0, 20, 0.3},
                      LtcSegment{1, 0, 5, 20, 20, 0.7}};
      }), 25);
  add("jump_without_gap", with(base(48000, 25), [](LtcSignalPlan& s) {
        s.segments = {LtcSegment{0, 0, 10, 0, 20, 0.05}, LtcSegment{2, 30, 0, 0, 20, 0.0}};
      }), 25, {"02:30:00:00"});
  add("hour_rollover", with(base(48000, 25), [](LtcSignalPlan& s) {
        s.segments = {LtcSegment{0, 59, 59, 10, 30, 0.05}};
      }), 25);
  add("midnight_rollover", with(base(48000, 25), [](LtcSignalPlan& s) {
        s.segments = {LtcSegment{23, 59, 59, 10, 30, 0.05}};
      }), 25, {"00:00:00:00"});
  add("midnight_rollover_2997df", with(base(48000, 29.97), [](LtcSignalPlan& s) {
        s.segments = {LtcSegment{23, 59, 59, 15, 30, 0.05}};
      }), 30, {"00:00:00;00"});
  add("dropframe_minute", with(base(48000, 29.97), [](LtcSignalPlan& s) {
        s.segments = {LtcSegment{0, 0, 59, 15, 30, 0.05}};
      }), 30);
  add("dropframe_tenth_minute", with(base(44100, 29.97), [](LtcSignalPlan& s) {
        s.segments = {LtcSegment{0, 9, 59, 15, 30, 0.05}};
      }), 30);
  // The worker's automatic mode runs the decoders at 30 whatever the signal.
  add("auto_30_on_25", with(base(48000, 25), [](LtcSignalPlan& s) {
        s.segments = {LtcSegment{0, 0, 10, 10, 40, 0.05}};
      }), 30);
  add("auto_30_on_24", with(base(48000, 24), [](LtcSignalPlan& s) {
        s.segments = {LtcSegment{0, 0, 10, 10, 40, 0.05}};
      }), 30);
  return cases;
}

class LtcOracle : public ::testing::TestWithParam<std::size_t> {};

TEST_P(LtcOracle, SendsEveryFrameOfTheSignalAndNothingElse) {
  const std::vector<OracleCase> cases = all_cases();
  const OracleCase& c = cases[GetParam()];
  SCOPED_TRACE(c.name);
  const LtcSignal signal = make_ltc_signal(c.plan);
  const std::vector<SentFrame> ours = run_ours(signal.samples, c.decoder_fps, 1);
  const std::vector<LtcMark> theirs = libltc_decode(signal.samples, c.plan.sample_rate, c.plan.fps);

  auto skipped = [&](const LtcMark& m) {
    return std::find(c.skipped.begin(), c.skipped.end(), mark_text(m)) != c.skipped.end();
  };

  // Everything we send is a frame of the signal, in order, each once, sent
  // right at the end of that frame.
  std::size_t next = 0;
  std::vector<std::size_t> first_sent(c.plan.segments.size(), signal.frames.size());
  std::vector<bool> was_sent(signal.frames.size(), false);
  for (const SentFrame& s : ours) {
    const LtcMark m = mark_of(s.tc);
    std::size_t k = next;
    while (k < signal.frames.size() && !same_time(signal.frames[k], m)) ++k;
    ASSERT_LT(k, signal.frames.size()) << "sent " << mark_text(m) << " which is not in the signal (or out of order)";
    EXPECT_EQ(s.tc.input, 0u);
    EXPECT_GE(s.pos, signal.frames[k].end) << mark_text(m);
    EXPECT_LE(s.pos, signal.frames[k].end + kLateSamples) << mark_text(m);
    const int seg = signal.frames[k].segment;
    if (first_sent[seg] == signal.frames.size()) first_sent[seg] = k;
    was_sent[k] = true;
    next = k + 1;
  }

  // After lock-in (our first send is at most the third frame of each stretch
  // of signal) every frame is sent, apart from those the rules skip on purpose.
  for (std::size_t seg = 0; seg < c.plan.segments.size(); ++seg) {
    std::size_t seg_start = 0;
    while (signal.frames[seg_start].segment != static_cast<int>(seg)) ++seg_start;
    ASSERT_LT(first_sent[seg], signal.frames.size()) << "nothing sent in segment " << seg;
    EXPECT_LE(first_sent[seg] - seg_start, 2u) << "late lock-in in segment " << seg;
    for (std::size_t k = first_sent[seg]; k < signal.frames.size() && signal.frames[k].segment == static_cast<int>(seg);
         ++k) {
      EXPECT_EQ(was_sent[k], !skipped(signal.frames[k])) << mark_text(signal.frames[k]);
    }
  }

  // libltc's frames after our lock-in: the same time and flag, sent within a
  // few samples of libltc's end of frame.
  ASSERT_FALSE(ours.empty());
  for (const LtcMark& t : theirs) {
    if (t.end < ours.front().pos || skipped(t)) continue;
    auto it = std::find_if(ours.begin(), ours.end(), [&](const SentFrame& s) { return same_time(mark_of(s.tc), t); });
    if (it == ours.end()) {
      // Only the lock-in frames after a silence gap may be missing.
      const auto enc = std::find_if(signal.frames.begin(), signal.frames.end(),
                                    [&](const LtcMark& m) { return same_time(m, t); });
      if (enc == signal.frames.end()) continue;  // libltc can take noise for a frame
      EXPECT_LT(static_cast<std::size_t>(enc - signal.frames.begin()), first_sent[enc->segment])
          << "libltc decoded " << mark_text(t) << ", we did not";
      continue;
    }
    EXPECT_LE(std::llabs(it->pos - t.end), kLateSamples) << mark_text(t) << " ours " << it->pos << " libltc " << t.end;
  }

  // The same frames whatever the buffer sizes.
  const std::vector<SentFrame> blocks = run_ours(signal.samples, c.decoder_fps, 300, true);
  ASSERT_EQ(blocks.size(), ours.size());
  for (std::size_t i = 0; i < ours.size(); ++i) EXPECT_EQ(blocks[i].tc, ours[i].tc);
}

INSTANTIATE_TEST_SUITE_P(Signals, LtcOracle, ::testing::Range<std::size_t>(0, all_cases().size()),
                         [](const ::testing::TestParamInfo<std::size_t>& info) {
                           return all_cases()[info.param].name;
                         });

TEST(LtcOracleReverse, TimecodePlayedBackwardsIsNeverSent) {
  LtcSignal signal = make_ltc_signal(base(48000, 25));
  std::reverse(signal.samples.begin(), signal.samples.end());
  EXPECT_TRUE(run_ours(signal.samples, 25, 512).empty());
}

}  // namespace
}  // namespace orvane::test
