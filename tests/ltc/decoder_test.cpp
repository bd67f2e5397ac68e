// The decoder's own rules: frame acceptance, the checks against corrupted
// frames, the bit slicer's limits and the per-buffer feed, driven with exact
// bit streams and square waves.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ltc/decoder.h"
#include "ltc_harness.h"
#include "support/ltc_fixture.h"
#include "worker/commands.h"

namespace orvane::test {
namespace {

using FrameBits = std::array<std::uint8_t, 80>;

struct Bits {
  int hours, minutes, seconds, frames;
  bool drop_frame = false;
  // Frame periods that pass before this frame, beyond the usual one after
  // the frame before it: frames lost on the way, or below 0 a frame that
  // ends early.
  double late = 0.0;
};

// The 80 bits of one frame running forward; digits least significant bit
// first, the sync word in bits 64 to 79.
FrameBits frame_bits(const Bits& f) {
  FrameBits b{};
  auto put = [&](int first, int count, int value) {
    for (int k = 0; k < count; ++k) b[first + k] = (value >> k) & 1;
  };
  put(0, 4, f.frames % 10);
  put(8, 2, f.frames / 10);
  b[10] = f.drop_frame;
  put(16, 4, f.seconds % 10);
  put(24, 3, f.seconds / 10);
  put(32, 4, f.minutes % 10);
  put(40, 3, f.minutes / 10);
  put(48, 4, f.hours % 10);
  put(56, 2, f.hours / 10);
  const std::uint8_t sync[16] = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1};
  for (int k = 0; k < 16; ++k) b[64 + k] = sync[k];
  return b;
}

// With the parity bit (bit 59 at 25 fps) set so that the frame holds an
// even number of ones.
FrameBits with_parity(FrameBits b) {
  b[59] = 0;
  unsigned ones = 0;
  for (std::uint8_t x : b) ones += x;
  b[59] = ones % 2;
  return b;
}

// One user bit flipped: the same timecode with odd parity.
FrameBits user_bit_flipped(FrameBits b) {
  b[4] ^= 1;
  return b;
}

// `count` frames in a row from the given one, at `per_second` frames a second.
std::vector<Bits> frames_from(Bits first, int count, int per_second) {
  std::vector<Bits> out;
  for (int k = 0; k < count; ++k) {
    Bits f = first;
    const int n = first.frames + k;
    f.seconds = first.seconds + n / per_second;
    f.frames = n % per_second;
    f.late = 0.0;
    out.push_back(f);
  }
  return out;
}

std::vector<Bits> join(std::initializer_list<std::vector<Bits>> parts) {
  std::vector<Bits> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Pushes whole frames bit by bit and collects what is sent. Bits come one
// cell of 20 samples apart, the decoder's starting bit period, so a frame
// period is 1600 samples.
struct BitRig {
  static constexpr std::int64_t kCell = 20;
  static constexpr std::int64_t kPeriod = 80 * kCell;

  explicit BitRig(double fps) : decoder(fps) {
    auto [t, r] = make_command_channel();
    tx = std::move(t);
    rx = std::move(r);
    sink = timecode_sink(tx);
  }
  void push(const FrameBits& bits, double late = 0.0) {
    const LtcContext ctx{stats, 1, sink};
    decoder.bit_end = static_cast<std::uint64_t>(static_cast<std::int64_t>(decoder.bit_end) +
                                                 std::llround(late * static_cast<double>(kPeriod)));
    for (std::uint8_t b : bits) {
      decoder.bit_end += kCell;
      ltc_push_bit(decoder, b, ctx);
    }
  }
  void push(const Bits& f) { push(frame_bits(f), f.late); }
  std::vector<std::string> sent() {
    std::vector<std::string> out;
    WorkerCommand cmd;
    while (rx.try_recv(cmd) == RecvStatus::Value) {
      const auto* tc = cmd.get_if<WorkerCommand::Timecode>();
      EXPECT_EQ(tc->input, 1u);
      out.push_back(mark_text(mark_of(*tc)));
    }
    return out;
  }
  LtcDecoder decoder;
  LtcStats stats;
  CommandSender tx;
  CommandReceiver rx;
  LtcSink sink;
};

struct RuleCase {
  const char* name;
  double fps;
  std::vector<Bits> frames;
  std::vector<std::string> sent;
};

void check_rules(const RuleCase& c) {
  SCOPED_TRACE(c.name);
  BitRig rig(c.fps);
  for (const Bits& f : c.frames) rig.push(f);
  std::vector<std::string> sent = rig.sent();
  EXPECT_EQ(rig.stats.frames_decoded.load(), sent.size());
  // Long runs are checked by their end.
  if (sent.size() > c.sent.size()) sent.erase(sent.begin(), sent.end() - static_cast<std::ptrdiff_t>(c.sent.size()));
  EXPECT_EQ(sent, c.sent);
}

TEST(LtcDecoderRules, AcceptsOnlyFramesThatFollowTheLastOrTheCandidate) {
  const RuleCase cases[] = {
      {"first frame is only the candidate", 25, {{1, 2, 3, 4}, {1, 2, 3, 5}, {1, 2, 3, 6}},
       {"01:02:03:05", "01:02:03:06"}},
      {"a jump restarts from a new candidate", 25, {{0, 0, 1, 0}, {0, 0, 1, 1}, {5, 0, 0, 0}, {5, 0, 0, 1}, {5, 0, 0, 2}},
       {"00:00:01:01", "05:00:00:01", "05:00:00:02"}},
      {"midnight: 00:00:00:00 becomes the candidate", 30, {{23, 59, 59, 28}, {23, 59, 59, 29}, {0, 0, 0, 0}, {0, 0, 0, 1}},
       {"23:59:59:29", "00:00:00:01"}},
      {"drop frame across the minute", 30,
       {{0, 0, 59, 28, true}, {0, 0, 59, 29, true}, {0, 1, 0, 2, true}, {0, 1, 0, 3, true}},
       {"00:00:59;29", "00:01:00;02", "00:01:00;03"}},
      {"25 fps timecode at 30", 30, {{0, 0, 9, 23}, {0, 0, 9, 24}, {0, 0, 10, 0}, {0, 0, 10, 1}},
       {"00:00:09:24", "00:00:10:00", "00:00:10:01"}},
      // Frames lost before a second ends, once the signal's frames per second
      // are known (24 here, decoded at 30).
      {"next second after frame 21", 30, join({frames_from({0, 0, 8, 22}, 24, 24), {{0, 0, 10, 0, false, 2}}}),
       {"00:00:09:20", "00:00:09:21", "00:00:10:00"}},
      {"not after frame 20", 30, join({frames_from({0, 0, 8, 22}, 23, 24), {{0, 0, 10, 0, false, 3}}}),
       {"00:00:09:19", "00:00:09:20"}},
      {"next second up to frame 3", 25, join({frames_from({0, 0, 8, 23}, 27, 25), {{0, 0, 10, 3, false, 3}}}),
       {"00:00:09:24", "00:00:10:03"}},
      {"not frame 4", 25, join({frames_from({0, 0, 8, 23}, 27, 25), {{0, 0, 10, 4, false, 4}}}),
       {"00:00:09:23", "00:00:09:24"}},
      {"frame 29 whatever the rate", 24, {{0, 0, 9, 28}, {0, 0, 9, 29}}, {"00:00:09:29"}},
      // One frame a second: the window is 2.5 s, and frame numbers count as seconds.
      {"fps below 1 counts as 1", 0.0, {{0, 0, 9, 0}, {0, 0, 10, 0}, {0, 0, 11, 1, false, 1}, {0, 0, 11, 5}},
       {"00:00:10:00", "00:00:11:01"}},
      {"the last accepted frame survives a stray candidate", 25,
       {{0, 0, 9, 0}, {0, 0, 9, 1}, {7, 7, 7, 7}, {0, 0, 9, 3}}, {"00:00:09:01", "00:00:09:03"}},
  };
  for (const RuleCase& c : cases) check_rules(c);
}

TEST(LtcDecoderRules, AFrameMustStandWhereTheTimeSinceTheLastOnePutsIt) {
  const RuleCase cases[] = {
      {"a frame lost in between", 25, {{0, 0, 9, 10}, {0, 0, 9, 11}, {0, 0, 9, 13, false, 1}},
       {"00:00:09:11", "00:00:09:13"}},
      // Within 2.5 frames of the last one, but one frame period after it.
      {"a frame two on, one period later", 25, {{0, 0, 9, 10}, {0, 0, 9, 11}, {0, 0, 9, 13}, {0, 0, 9, 14}},
       {"00:00:09:11", "00:00:09:14"}},
      {"a frame behind the last one", 25, {{0, 0, 9, 10}, {0, 0, 9, 11}, {0, 0, 9, 10}, {0, 0, 9, 13}},
       {"00:00:09:11", "00:00:09:13"}},
      {"a jump confirmed one period late", 25,
       {{0, 0, 1, 0}, {0, 0, 1, 1}, {5, 0, 0, 0}, {5, 0, 0, 1, false, 1}, {5, 0, 0, 2}}, {"00:00:01:01", "05:00:00:02"}},
      // A second reading of the same corruption a few bits on.
      {"a jump confirmed half a period early", 25,
       {{0, 0, 1, 0}, {0, 0, 1, 1}, {5, 0, 0, 0}, {5, 0, 0, 1, false, -0.5}, {5, 0, 0, 2, false, -0.5}, {5, 0, 0, 3}},
       {"00:00:01:01", "05:00:00:03"}},
      {"a change of the drop-frame flag is a jump", 30, {{0, 0, 9, 0}, {0, 0, 9, 1}, {0, 0, 9, 2, true}, {0, 0, 9, 3, true}},
       {"00:00:09:01", "00:00:09;03"}},
      // Until a second has gone by, 10:01 after a lost frame could be a 24 fps
      // signal or frame 10:00 of a 25 fps one read one too high.
      {"across a second, frames per second not yet known", 25,
       {{0, 0, 9, 23}, {0, 0, 9, 24}, {0, 0, 10, 1, false, 1}, {0, 0, 10, 2}}, {"00:00:09:24", "00:00:10:02"}},
      {"across a second, frames per second known", 25,
       join({frames_from({0, 0, 8, 23}, 27, 25), {{0, 0, 10, 1, false, 1}}}), {"00:00:09:24", "00:00:10:01"}},
      {"across a second, one too high", 25, join({frames_from({0, 0, 8, 23}, 27, 25), {{0, 0, 10, 2, false, 1}}}),
       {"00:00:09:23", "00:00:09:24"}},
  };
  for (const RuleCase& c : cases) check_rules(c);
}

TEST(LtcDecoderRules, OddParityCannotStartOrConfirmAJumpOnceTheStreamSetsIt) {
  BitRig rig(25);
  for (const Bits& f : frames_from({1, 0, 0, 0}, 10, 25)) rig.push(with_parity(frame_bits(f)));
  // Odd parity, but exactly the frame expected: its timecode is right.
  rig.push(user_bit_flipped(with_parity(frame_bits({1, 0, 0, 10}))));
  rig.push(user_bit_flipped(with_parity(frame_bits({5, 0, 0, 0}))));  // refused
  rig.push(with_parity(frame_bits({5, 0, 0, 1})));                    // the candidate
  rig.push(user_bit_flipped(with_parity(frame_bits({5, 0, 0, 2}))));  // refused
  rig.push(with_parity(frame_bits({5, 0, 0, 3})));                    // two periods on: a new candidate
  rig.push(with_parity(frame_bits({5, 0, 0, 4})));
  const std::vector<std::string> sent = rig.sent();
  ASSERT_EQ(sent.size(), 11u);
  EXPECT_EQ(sent[9], "01:00:00:10");
  EXPECT_EQ(sent[10], "05:00:00:04");

  // A generator that never sets the bit: about half its frames have odd
  // parity, and it decodes as before, jumps included.
  BitRig plain(25);
  for (const Bits& f : frames_from({1, 0, 0, 0}, 60, 25)) plain.push(f);
  plain.push(Bits{2, 0, 0, 1});
  plain.push(Bits{2, 0, 0, 2});
  const std::vector<std::string> plain_sent = plain.sent();
  ASSERT_EQ(plain_sent.size(), 60u);
  EXPECT_EQ(plain_sent[58], "01:00:02:09");
  EXPECT_EQ(plain_sent[59], "02:00:00:02");
}

TEST(LtcDecoderRules, RefusesFieldsOutOfRangeWithoutChangingState) {
  // Each bad frame sits between two good ones; it must neither be sent nor
  // replace the candidate.
  const std::pair<const char*, Bits> bad[] = {
      {"frame 30", {0, 0, 9, 30}}, {"second 60", {0, 0, 60, 1}}, {"minute 60", {0, 60, 9, 1}}, {"hour 24", {24, 0, 9, 1}}};
  for (const auto& [name, frame] : bad) {
    SCOPED_TRACE(name);
    BitRig rig(25);
    rig.push(Bits{0, 0, 9, 0});
    Bits wrong = frame;
    wrong.late = -1.0;  // read over the same stretch as the frame before
    rig.push(wrong);
    rig.push(Bits{0, 0, 9, 1});
    EXPECT_EQ(rig.sent(), std::vector<std::string>{"00:00:09:01"});
  }

  // A units digit above 9 is only refused through the combined value:
  // units 12 in the frames field reads as frame 12.
  BitRig rig(25);
  FrameBits b = frame_bits(Bits{0, 0, 9, 0});
  b[2] = 1;
  b[3] = 1;
  rig.push(Bits{0, 0, 9, 11});
  rig.push(b);
  EXPECT_EQ(rig.sent(), std::vector<std::string>{"00:00:09:12"});
}

TEST(LtcDecoderRules, NeedsEightyBitsAfterAResetBeforeTheFirstCheck) {
  BitRig rig(25);
  rig.push(Bits{0, 0, 9, 0});
  const FrameBits next = frame_bits(Bits{0, 0, 9, 1});
  // A reset after the first 79 bits of the next frame: the bit ring is
  // emptied, so that frame's last bit alone completes nothing.
  const LtcContext ctx{rig.stats, 1, rig.sink};
  for (int k = 0; k < 79; ++k) ltc_push_bit(rig.decoder, next[k], ctx);
  std::vector<float> wave(200, -1.0f);  // one interval much longer than 4 bit periods
  wave.push_back(1.0f);
  rig.decoder.positive = false;
  ltc_push_samples(rig.decoder, wave.data(), wave.size(), ctx);
  EXPECT_EQ(rig.decoder.fill, 0u);
  ltc_push_bit(rig.decoder, next[79], ctx);
  rig.push(Bits{0, 0, 9, 2});
  rig.push(Bits{0, 0, 9, 3});
  EXPECT_EQ(rig.sent(), std::vector<std::string>{"00:00:09:03"});
}

std::vector<float> square(const std::vector<int>& intervals) {
  std::vector<float> v;
  float level = 1.0f;
  for (int n : intervals) {
    v.insert(v.end(), static_cast<std::size_t>(n - 1), -level);
    v.push_back(level);
    level = -level;
  }
  return v;
}

TEST(LtcDecoderSlicer, ClassifiesIntervalsAgainstTheBitPeriod) {
  struct Case {
    const char* name;
    int interval;  // samples from the previous crossing, with the bit period at 20
    std::uint64_t fill;
    bool half_pending;
    float bit_period;
  };
  const Case cases[] = {
      {"4 x period is still a whole cell", 80, 1, false, 0.1f * 80.0f + 0.9f * 20.0f},
      {"above 4 x period resets", 81, 0, false, 20.0f},
      {"0.75 x period is a half cell", 15, 0, true, 20.0f},
      {"above 0.75 x period is a whole cell", 16, 1, false, 0.1f * 16.0f + 0.9f * 20.0f},
      {"0.25 x period is a half cell", 5, 0, true, 20.0f},
      {"below 0.25 x period is no cell", 4, 0, false, 20.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitRig rig(25);
    const LtcContext ctx{rig.stats, 1, rig.sink};
    // The crossings of a first 20-sample cell put the decoder at a known
    // place: one bit pushed, then the interval under test.
    const std::vector<float> lead = square({20, 20});
    ltc_push_samples(rig.decoder, lead.data(), lead.size(), ctx);
    rig.decoder.fill = 0;
    rig.decoder.write_pos = 0;
    rig.decoder.bit_period = 20.0f;
    const bool high = rig.decoder.positive;
    std::vector<float> wave(static_cast<std::size_t>(c.interval - 1), high ? 1.0f : -1.0f);
    wave.push_back(high ? -1.0f : 1.0f);
    ltc_push_samples(rig.decoder, wave.data(), wave.size(), ctx);
    EXPECT_EQ(rig.decoder.fill, c.fill);
    EXPECT_EQ(rig.decoder.half_pending, c.half_pending);
    EXPECT_EQ(rig.decoder.bit_period, c.bit_period);
  }
}

TEST(LtcDecoderSlicer, TwoHalvesMakeAOneAndALoneHalfIsDropped) {
  BitRig rig(25);
  const LtcContext ctx{rig.stats, 1, rig.sink};
  // Start-up interval (a reset), then: half half = 1, whole = 0,
  // half whole = 0 (the lone half is dropped), half half = 1.
  const std::vector<float> wave = square({200, 10, 10, 20, 10, 20, 10, 10});
  ltc_push_samples(rig.decoder, wave.data(), wave.size(), ctx);
  ASSERT_EQ(rig.decoder.fill, 4u);
  EXPECT_EQ(rig.decoder.bits[0], 1);
  EXPECT_EQ(rig.decoder.bits[1], 0);
  EXPECT_EQ(rig.decoder.bits[2], 0);
  EXPECT_EQ(rig.decoder.bits[3], 1);
  EXPECT_EQ(rig.decoder.crossings, 8u);
}

TEST(LtcDecoderSlicer, TakesOutSpikesOfNoise) {
  struct Case {
    const char* name;
    std::vector<int> intervals;  // after a start-up interval; bit period 20
    std::vector<std::uint8_t> bits;
  };
  const Case cases[] = {
      {"a spike inside a whole cell", {20, 10, 1, 9, 20}, {0, 0, 0}},
      {"a spike just after an edge", {20, 4, 1, 15, 20}, {0, 0, 0}},
      {"a spike inside a half cell", {10, 10, 4, 1, 5, 10}, {1, 1}},
      {"three crossings at one edge", {20, 1, 1, 18, 10, 10}, {0, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BitRig rig(25);
    const LtcContext ctx{rig.stats, 1, rig.sink};
    std::vector<int> intervals{200};
    intervals.insert(intervals.end(), c.intervals.begin(), c.intervals.end());
    const std::vector<float> wave = square(intervals);
    ltc_push_samples(rig.decoder, wave.data(), wave.size(), ctx);
    ASSERT_EQ(rig.decoder.fill, c.bits.size());
    for (std::size_t k = 0; k < c.bits.size(); ++k) EXPECT_EQ(rig.decoder.bits[k], c.bits[k]) << "bit " << k;
    EXPECT_EQ(rig.decoder.bit_period, 20.0f);
  }
}

// Intervals of frames in biphase mark, 24 samples a bit, after a start-up
// interval: a whole cell for a 0, two halves for a 1. In the frame `slipped`,
// an edge inside its zero minutes digit is missed, so that the slicer drops a
// lone half; an extra cell keeps the frame's bits as they were. The frames in
// `spiked` carry a spike of noise inside a zero user bit, which the slicer
// takes out.
std::vector<int> biphase(const std::vector<FrameBits>& frames, int slipped, std::vector<int> spiked = {}) {
  std::vector<int> out{200};
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const bool spike = std::find(spiked.begin(), spiked.end(), static_cast<int>(i)) != spiked.end();
    for (int k = 0; k < 80; ++k) {
      if (static_cast<int>(i) == slipped && k == 32) {
        out.insert(out.end(), {12, 36, 24});
        ++k;
      } else if (spike && k == 36) {
        out.insert(out.end(), {12, 1, 11});
      } else if (frames[i][k]) {
        out.insert(out.end(), {12, 12});
      } else {
        out.push_back(24);
      }
    }
  }
  return out;
}

TEST(LtcDecoderSlicer, AFrameReadAcrossASlipCannotStartAJump) {
  struct Case {
    const char* name;
    int slipped;
    std::vector<std::string> sent;
  };
  const Case cases[] = {
      {"no slip", -1, {"00:00:01:01", "00:00:01:02", "00:00:01:03", "05:00:00:01", "05:00:00:02"}},
      {"in the frame after a jump", 4, {"00:00:01:01", "00:00:01:02", "00:00:01:03", "05:00:00:02"}},
      // Exactly the frame expected after the last one: taken.
      {"in a frame that follows", 2, {"00:00:01:01", "00:00:01:02", "00:00:01:03", "05:00:00:01", "05:00:00:02"}},
  };
  std::vector<FrameBits> frames;
  for (const Bits& f : {Bits{0, 0, 1, 0}, Bits{0, 0, 1, 1}, Bits{0, 0, 1, 2}, Bits{0, 0, 1, 3}, Bits{5, 0, 0, 0},
                        Bits{5, 0, 0, 1}, Bits{5, 0, 0, 2}}) {
    frames.push_back(frame_bits(f));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> sent;
    for (const SentFrame& f : run_ours(square(biphase(frames, c.slipped)), 25, 256)) {
      sent.push_back(mark_text(mark_of(f.tc)));
    }
    EXPECT_EQ(sent, c.sent);
  }
}

TEST(LtcDecoderSlicer, InNoiseAJumpAFewBitsFromTheFrameExpectedNeedsOneMoreFrame) {
  // Locked on 01:00:00:00 to 03, then two frames read as 05:00:00:04 and 05,
  // one bit from the frames expected there.
  struct Case {
    const char* name;
    std::vector<Bits> frames;
    std::vector<int> spiked;
    std::vector<std::string> sent;
  };
  const std::vector<Bits> lock = frames_from({1, 0, 0, 0}, 4, 25);
  const Case cases[] = {
      {"in noise: the same corruption twice", join({lock, {{5, 0, 0, 4}, {5, 0, 0, 5}, {1, 0, 0, 6}, {1, 0, 0, 7}}}),
       {4, 5}, {"01:00:00:01", "01:00:00:02", "01:00:00:03", "01:00:00:07"}},
      {"in noise: a real jump", join({lock, {{5, 0, 0, 4}, {5, 0, 0, 5}, {5, 0, 0, 6}}}), {4, 5},
       {"01:00:00:01", "01:00:00:02", "01:00:00:03", "05:00:00:06"}},
      {"a clean signal jumps as before", join({lock, {{5, 0, 0, 4}, {5, 0, 0, 5}, {1, 0, 0, 6}, {1, 0, 0, 7}}}), {},
       {"01:00:00:01", "01:00:00:02", "01:00:00:03", "05:00:00:05", "01:00:00:07"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<FrameBits> frames;
    for (const Bits& f : c.frames) frames.push_back(frame_bits(f));
    std::vector<std::string> sent;
    for (const SentFrame& f : run_ours(square(biphase(frames, -1, c.spiked)), 25, 256)) {
      sent.push_back(mark_text(mark_of(f.tc)));
    }
    EXPECT_EQ(sent, c.sent);
  }
}

TEST(LtcDecoderSlicer, NoFrameCheckRestartsOnlyASignalThatKeepsCrossing) {
  struct Case {
    const char* name;
    std::vector<float> lead;  // fed before the LTC signal
    bool restarted;
  };
  // 1 kHz square wave: crossings every 24 samples, never a frame.
  std::vector<float> tone(30000);
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = (i / 24) % 2 ? 0.5f : -0.5f;
  const Case cases[] = {
      {"silence keeps the decoder as it is", std::vector<float>(30000, 0.0f), false},
      {"a tone without frames restarts it", tone, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto [tx, rx] = make_command_channel();
    auto stats = std::make_shared<LtcStats>();
    AudioFeed feed = build_audio_feed({LtcInput{stats, 0, 0}}, 25, timecode_sink(tx));
    feed_ltc_samples(feed, c.lead.data(), 24000, 1);
    feed.channels[0].decoder.bit_period = 33.0f;  // a marker the restart undoes
    feed_ltc_samples(feed, c.lead.data() + 24000, c.lead.size() - 24000, 1);
    EXPECT_EQ(feed.channels[0].decoder.bit_period == 20.0f, c.restarted);
    EXPECT_EQ(feed.channels[0].decoder.samples_since_frame, 0u);
  }
}

TEST(LtcFeed, DecodesEachRequestedChannelOfAnInterleavedBuffer) {
  LtcSignalPlan a;
  a.segments = {LtcSegment{1, 0, 0, 0, 12, 0.05}};
  LtcSignalPlan b = a;
  b.segments = {LtcSegment{2, 0, 0, 0, 12, 0.05}};
  b.invert = true;
  const LtcSignal sa = make_ltc_signal(a);
  const LtcSignal sb = make_ltc_signal(b);
  const std::size_t frames = std::min(sa.samples.size(), sb.samples.size());
  // Three channels: LTC 1 on channel 2, LTC 2 on channel 0, noise-free zero on 1.
  std::vector<float> inter(frames * 3, 0.0f);
  for (std::size_t k = 0; k < frames; ++k) {
    inter[k * 3 + 2] = sa.samples[k];
    inter[k * 3 + 0] = sb.samples[k];
  }
  auto [tx, rx] = make_command_channel();
  auto s1 = std::make_shared<LtcStats>();
  auto s2 = std::make_shared<LtcStats>();
  auto s3 = std::make_shared<LtcStats>();
  AudioFeed feed =
      build_audio_feed({LtcInput{s1, 2, 0}, LtcInput{s2, 0, 1}, LtcInput{s3, 3, 1}}, 25, timecode_sink(tx));
  for (std::size_t pos = 0; pos < inter.size(); pos += 3 * 1000) {
    feed_ltc_samples(feed, inter.data() + pos, std::min<std::size_t>(3 * 1000, inter.size() - pos), 3);
  }
  std::vector<std::string> first, second;
  WorkerCommand cmd;
  while (rx.try_recv(cmd) == RecvStatus::Value) {
    const auto* tc = cmd.get_if<WorkerCommand::Timecode>();
    (tc->input == 0 ? first : second).push_back(mark_text(mark_of(*tc)));
  }
  // Each channel decodes as it does on its own.
  auto alone = [](const std::vector<float>& mono) {
    std::vector<std::string> out;
    for (const SentFrame& f : run_ours(mono, 25, 1000)) out.push_back(mark_text(mark_of(f.tc)));
    return out;
  };
  EXPECT_EQ(first, alone(sa.samples));
  EXPECT_EQ(second, alone(sb.samples));
  ASSERT_GE(first.size(), 10u);
  ASSERT_GE(second.size(), 10u);
  EXPECT_EQ(s1->frames_decoded.load(), first.size());
  EXPECT_EQ(s1->samples.load(), frames);
  EXPECT_GT(s1->crossings.load(), 0u);
  float peak = 0.0f;
  for (std::size_t k = 0; k < frames; ++k) peak = std::max(peak, std::fabs(sa.samples[k]));
  EXPECT_EQ(s1->take_peak(), peak);
  EXPECT_EQ(s1->take_peak(), 0.0f);
  // A channel the stream does not have decodes a flat line.
  EXPECT_EQ(s3->samples.load(), frames);
  EXPECT_EQ(s3->crossings.load(), 0u);
  EXPECT_EQ(s3->peek_peak(), 0.0f);
  EXPECT_EQ(s3->frames_decoded.load(), 0u);
}

TEST(LtcFeed, HysteresisPeakAndPartialFrames) {
  auto [tx, rx] = make_command_channel();
  auto stats = std::make_shared<LtcStats>();
  AudioFeed feed = build_audio_feed({LtcInput{stats, 1, 0}}, 25, timecode_sink(tx));
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Channel 1 of stereo frames: 0.5, 0.01, -0.01, NaN, -0.3, and a partial
  // frame whose -0.9 is ignored.
  const float buf[] = {0, 0.5f, 0, 0.01f, 0, -0.01f, 0, nan, 0, -0.3f, -0.9f};
  feed_ltc_samples(feed, buf, 11, 2);
  EXPECT_EQ(stats->samples.load(), 5u);
  // -1 to +1 at 0.5, held through ±0.01 and NaN, back to -1 at -0.3.
  EXPECT_EQ(stats->crossings.load(), 2u);
  EXPECT_EQ(feed.channels[0].level, -1.0f);
  EXPECT_EQ(stats->take_peak(), 0.5f);

  // Fewer values than channels: nothing counted, but the no-frame check runs.
  feed.channels[0].decoder.samples_since_frame = 24001;
  feed_ltc_samples(feed, buf, 1, 2);
  EXPECT_EQ(stats->samples.load(), 5u);
  EXPECT_EQ(feed.channels[0].decoder.samples_since_frame, 0u);

  // A buffer larger than the scratch list grows it and decodes normally.
  std::vector<float> big(10000 * 2, 0.2f);
  feed_ltc_samples(feed, big.data(), big.size(), 2);
  EXPECT_EQ(stats->samples.load(), 10005u);
  EXPECT_GE(feed.scratch.size(), 10000u);
}

TEST(LtcFeed, KeepsDecodingWhenTheWorkerHasEnded) {
  LtcSignalPlan plan;
  plan.segments = {LtcSegment{0, 0, 0, 0, 10, 0.05}};
  const LtcSignal signal = make_ltc_signal(plan);
  auto [tx, rx] = make_command_channel();
  auto stats = std::make_shared<LtcStats>();
  AudioFeed feed = build_audio_feed({LtcInput{stats, 0, 0}}, 25, timecode_sink(tx));
  rx.close();
  feed_ltc_samples(feed, signal.samples.data(), signal.samples.size(), 1);
  EXPECT_EQ(stats->frames_decoded.load(), 9u);
}

}  // namespace
}  // namespace orvane::test
