#include "ltc/decoder.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <utility>

namespace orvane {

namespace {

constexpr std::size_t kBits = 80;
constexpr std::size_t kScratchStart = 4096;
// A signal that keeps crossing zero this long without an accepted frame
// makes the decoder start over.
constexpr std::uint64_t kNoFrameSamples = 24000;
constexpr float kThreshold = 0.01f;
// Accepted frames with even parity in a row after which the stream is known
// to set its parity bit; from then on a frame with odd parity is not trusted.
constexpr std::uint32_t kParityLearned = 8;
// How far a frame may end from a whole number of frame periods after the
// frame it follows, in frame periods.
constexpr double kPeriodSlack = 0.2;

// Window bits 64 to 79 of a frame running forward, bit 64 first.
constexpr std::array<std::uint8_t, 16> kSyncWord = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1};

void forget_frames(LtcDecoder& d) {
  d.second_frames = 0;
  d.sound_bits = 0;
  d.undo_ready = false;
  d.glitch_pending = false;
  d.run_merged = false;
  d.half_pending = false;
  d.write_pos = 0;
  d.fill = 0;
  d.bit_period = 20.0f;
  d.last_time = -1.0;
  d.candidate_time = -1.0;
}

// The frame's value and where it ended; the last accepted frame and the
// candidate are kept in the same terms.
struct FrameMark {
  double time;
  std::int64_t seconds;
  std::int64_t frame;
  bool drop_frame;
  std::uint64_t end;
};

bool follows(const FrameMark& f, double window, const FrameMark& ref) {
  if (std::fabs(f.time - ref.time) <= window) return true;
  // The frame after the last one of a second, when the frame rate in use is
  // higher than the signal's or frames were dropped (drop-frame timecode).
  return f.frame <= 3 && f.seconds == ref.seconds + 1 && ref.frame >= 21;
}

// Whole frame periods from `earlier` to `later` (frame ends in samples), or 0
// when `later` does not end within kPeriodSlack of one or more periods after
// it. The period is 80 bit cells at the slicer's current estimate, so it
// follows the speed of the signal whatever rate the decoder was given.
std::int64_t periods_between(const LtcDecoder& d, std::uint64_t earlier, std::uint64_t later) {
  if (later <= earlier) return 0;
  const double x = static_cast<double>(later - earlier) / (static_cast<double>(kBits) * d.bit_period);
  const double whole = std::round(x);
  if (whole < 1.0 || std::fabs(x - whole) > kPeriodSlack) return 0;
  return static_cast<std::int64_t>(whole);
}

// Whether `f` is the frame `steps` frames after `ref` in value. Across a
// second that needs the signal's frames per second (`second_frames`, 0 while
// unknown). Unknown, only the first frame of the next second right after
// the last of a second is taken, at any LTC rate or the decoder's own: with
// frames lost in between, a frame read one too high would fit a rate one
// lower. A drop-frame minute starts at frame 2.
bool steps_after(const FrameMark& f, const FrameMark& ref, std::int64_t steps, std::int64_t second_frames,
                 std::int64_t own_rate) {
  if (steps < 1 || f.drop_frame != ref.drop_frame) return false;
  if (f.seconds == ref.seconds) return f.frame - ref.frame == steps;
  if (f.seconds != ref.seconds + 1) return false;
  const std::int64_t minute = f.seconds / 60;
  const std::int64_t first = f.drop_frame && f.seconds % 60 == 0 && minute % 10 != 0 ? 2 : 0;
  if (f.frame < first) return false;
  if (second_frames > 0) return f.frame - first + second_frames - ref.frame == steps;
  if (steps != 1 || f.frame != first) return false;
  const std::int64_t count = ref.frame + 1;
  return count == 24 || count == 25 || count == 30 || count == own_rate;
}

// Number of timecode bits (the BCD digits and the drop-frame flag) in which
// `f` differs from the frame `steps` after `ref`, or 99 when that frame is not
// known (no frames per second seen yet and a second boundary in between).
int bits_from_expected(const FrameMark& f, const FrameMark& ref, std::int64_t steps, std::int64_t second_frames) {
  if (steps < 1) return 99;
  const std::int64_t n = ref.frame + steps;
  const std::int64_t per_second = second_frames > 0 ? second_frames : 24;
  if (second_frames == 0 && n >= per_second) return 99;
  const std::int64_t seconds = (ref.seconds + n / per_second) % 86400;
  const std::int64_t frame = n % per_second;
  auto bcd = [](std::int64_t day_seconds, std::int64_t fr) -> std::uint32_t {
    const std::int64_t h = day_seconds / 3600, m = day_seconds / 60 % 60, s = day_seconds % 60;
    return static_cast<std::uint32_t>(fr % 10 | fr / 10 << 4 | s % 10 << 6 | s / 10 << 10 | m % 10 << 13 |
                                      m / 10 << 17 | h % 10 << 20 | h / 10 << 24);
  };
  return std::popcount(bcd(f.seconds, f.frame) ^ bcd(seconds, frame)) + (f.drop_frame != ref.drop_frame ? 1 : 0);
}

}  // namespace

void LtcStats::raise_peak(float value) {
  std::uint32_t current = peak.load(std::memory_order_relaxed);
  while (std::bit_cast<float>(current) < value) {
    if (peak.compare_exchange_weak(current, std::bit_cast<std::uint32_t>(value), std::memory_order_relaxed)) break;
  }
}

float LtcStats::take_peak() { return std::bit_cast<float>(peak.exchange(0, std::memory_order_relaxed)); }

float LtcStats::peek_peak() const { return std::bit_cast<float>(peak.load(std::memory_order_relaxed)); }

LtcCounts LtcStats::counts() const {
  return LtcCounts{samples.load(std::memory_order_relaxed), crossings.load(std::memory_order_relaxed),
                   frames_decoded.load(std::memory_order_relaxed)};
}

AudioFeed build_audio_feed(std::vector<LtcInput> inputs, double fps, LtcSink sink) {
  AudioFeed feed;
  feed.sink = std::move(sink);
  feed.channels.reserve(inputs.size());
  for (LtcInput& in : inputs) {
    feed.channels.push_back(LtcChannel{std::move(in.stats), in.channel, in.input, LtcDecoder(fps), -1.0f});
  }
  feed.scratch.resize(kScratchStart);
  return feed;
}

void feed_ltc_samples(AudioFeed& feed, const float* data, std::size_t count, std::size_t channel_count) {
  const std::size_t c = channel_count == 0 ? 1 : channel_count;
  const std::size_t m = count / c;
  // The scratch list keeps its largest size; it grows only for a larger buffer.
  if (feed.scratch.size() < m) feed.scratch.resize(m);
  float* square = feed.scratch.data();
  for (LtcChannel& ch : feed.channels) {
    float peak = 0.0f;
    float level = ch.level;
    if (ch.channel < channel_count) {
      const float* x = data + ch.channel;
      for (std::size_t k = 0; k < m; ++k, x += channel_count) {
        const float v = *x;
        if (v > kThreshold) {
          level = 1.0f;
        } else if (v < -kThreshold) {
          level = -1.0f;
        }
        square[k] = level;
        const float a = std::fabs(v);
        if (a > peak) peak = a;  // a NaN never compares larger
      }
    } else {
      std::fill(square, square + m, level);
    }
    ch.level = level;
    ch.stats->raise_peak(peak);
    ltc_push_samples(ch.decoder, square, m, LtcContext{*ch.stats, ch.input, feed.sink});
    ch.stats->samples.store(ch.decoder.total_samples, std::memory_order_relaxed);
    ch.stats->crossings.store(ch.decoder.crossings, std::memory_order_relaxed);
  }
}

void ltc_push_samples(LtcDecoder& d, const float* values, std::size_t n, const LtcContext& context) {
  const std::uint64_t first = d.total_samples;
  d.total_samples += n;
  d.samples_since_frame += n;
  // Kept in registers between crossings.
  std::uint32_t run_length = d.run_length;
  bool positive = d.positive;
  for (std::size_t i = 0; i < n; ++i) {
    ++run_length;
    const bool p = values[i] > 0.0f;
    if (p == positive) continue;

    positive = p;
    ++d.crossings;
    d.bit_end = first + i + 1;
    std::uint32_t run = run_length;
    run_length = 0;
    // Whether the interval spans a spike that was taken out.
    bool merged = d.run_merged;
    d.run_merged = false;
    if (static_cast<float>(run) > 4.0f * d.bit_period) {
      forget_frames(d);
      d.samples_since_frame = 0;
      continue;
    }
    const bool short_interval = static_cast<float>(run) < 0.25f * d.bit_period;
    if (d.glitch_pending) {
      d.glitch_pending = false;
      if (short_interval) {
        // The short interval and this one are a spike after the last
        // classified crossing: both go, and that crossing stays.
        run_length = d.glitch_run + run;
        d.run_merged = true;
        d.calm_bits = 0;
        continue;
      }
      // The last classified crossing and the short interval after it were the
      // spike: the crossing is taken back and this interval runs from the one
      // before it.
      if (d.undo_ready) {
        run += d.undo_run + d.glitch_run;
        merged = true;
        d.write_pos = d.undo_write_pos;
        d.fill = d.undo_fill;
        d.sound_bits = d.undo_sound_bits;
        d.bit_period = d.undo_bit_period;
        d.half_pending = d.undo_half_pending;
        d.calm_bits = 0;
      }
    } else if (short_interval) {
      d.glitch_pending = true;
      d.glitch_run = run;
      continue;
    }
    const float interval = static_cast<float>(run);
    const float period = d.bit_period;
    if (interval > 4.0f * period) {
      forget_frames(d);
      d.samples_since_frame = 0;
      continue;
    }
    d.undo_ready = true;
    d.undo_run = run;
    d.undo_write_pos = d.write_pos;
    d.undo_fill = d.fill;
    d.undo_sound_bits = d.sound_bits;
    d.undo_bit_period = d.bit_period;
    d.undo_half_pending = d.half_pending;
    float next;
    if (interval > 0.75f * period) {
      // A whole cell. A half waiting for its partner is dropped: the halves
      // before it were paired out of step, so the bits before this one are
      // not trusted.
      if (d.half_pending) d.sound_bits = d.calm_bits = 0;
      ltc_push_bit(d, 0, context);
      d.half_pending = false;
      next = 0.1f * interval + 0.9f * d.bit_period;
    } else if (!d.half_pending) {
      d.half_pending = true;
      next = d.bit_period;
    } else {
      ltc_push_bit(d, 1, context);
      d.half_pending = false;
      // Only the second half, doubled, enters the estimate.
      next = 0.1f * (2.0f * interval) + 0.9f * d.bit_period;
    }
    // An interval rebuilt around a spike does not move the estimate: in noise
    // without a signal such intervals are long, and a bit period grown too
    // large reads whole cells as halves when the timecode starts.
    if (!merged) d.bit_period = std::min(400.0f, std::max(6.0f, next));
  }
  d.run_length = run_length;
  d.positive = positive;

  if (d.samples_since_frame > kNoFrameSamples) {
    if (d.crossings != d.crossings_at_check) {
      d.run_length = 0;
      forget_frames(d);
    }
    d.crossings_at_check = d.crossings;
    d.samples_since_frame = 0;
  }
}

void ltc_push_bit(LtcDecoder& d, std::uint8_t bit, const LtcContext& context) {
  d.bits[d.write_pos] = bit;
  d.write_pos = d.write_pos + 1 == kBits ? 0 : d.write_pos + 1;
  if (d.fill < kBits) ++d.fill;
  if (d.sound_bits < kBits) ++d.sound_bits;
  if (d.calm_bits < 2 * kBits) ++d.calm_bits;
  if (d.fill < kBits) return;

  // Window bit i (0 the oldest, 79 the newest).
  const std::size_t start = d.write_pos;
  auto at = [&](std::size_t i) -> unsigned {
    const std::size_t k = start + i;
    return d.bits[k < kBits ? k : k - kBits];
  };
  // Checked from the newest bit back, so most windows fail at once.
  for (std::size_t i = 16; i-- > 0;) {
    if (at(64 + i) != kSyncWord[i]) return;
  }
  auto digit = [&](std::size_t first, std::size_t count) -> std::int64_t {
    std::int64_t v = 0;
    for (std::size_t k = 0; k < count; ++k) v |= static_cast<std::int64_t>(at(first + k)) << k;
    return v;
  };
  const std::int64_t frames = digit(0, 4) + 10 * digit(8, 2);
  if (frames > 29) return;
  const std::int64_t seconds = digit(16, 4) + 10 * digit(24, 3);
  if (seconds > 59) return;
  const std::int64_t minutes = digit(32, 4) + 10 * digit(40, 3);
  if (minutes > 59) return;
  const std::int64_t hours = digit(48, 4) + 10 * digit(56, 2);
  if (hours > 23) return;
  const bool drop_frame = at(10) != 0;

  const std::int64_t day_seconds = hours * 3600 + minutes * 60 + seconds;
  const double f = std::max(d.fps, 1.0);
  const double window = 2.5 / f;
  const FrameMark frame{static_cast<double>(day_seconds) + static_cast<double>(frames) / f, day_seconds, frames,
                        drop_frame, d.bit_end};
  const FrameMark last{d.last_time, d.last_seconds, d.last_frame, d.last_drop_frame, d.last_end};
  const FrameMark candidate{d.candidate_time, d.candidate_seconds, d.candidate_frame, d.candidate_drop_frame,
                            d.candidate_end};
  const auto own_rate = static_cast<std::int64_t>(std::lround(f));

  // A frame that follows must also stand where the time since the frame it
  // follows puts it.
  const bool after_last = d.last_time >= 0.0 && follows(frame, window, last) &&
                          steps_after(frame, last, periods_between(d, last.end, frame.end), d.second_frames, own_rate);

  // A frame read across a slip of the slicer, or with odd parity once the
  // stream is known to set its parity bit, is not trusted: it can neither
  // start nor confirm a jump. It is still taken where it is exactly the frame
  // expected after the last one, within a second or once the stream's frames
  // per second are known: then its timecode is right whatever else went
  // wrong. The parity bit makes the number of ones in the whole frame even;
  // its place depends on the frame rate, the count does not.
  unsigned ones = 0;
  for (std::uint8_t b : d.bits) ones += b;
  const bool even = ones % 2 == 0;
  const bool parity_known = d.parity_run >= kParityLearned;
  const bool trusted = d.sound_bits >= kBits && (even || !parity_known);
  if (!trusted && !(after_last && (frame.seconds == last.seconds || d.second_frames > 0))) return;

  // A jump is confirmed only by the frame right after it. A candidate one or
  // two bits from the frame expected after the last one looks like that
  // frame with bits flipped, and noise can flip the same bits in two frames
  // in a row: where the slicer met noise in those two frames (a spike or a
  // slip), such a jump waits for one more frame.
  const bool after_candidate = d.candidate_time >= 0.0 && follows(frame, window, candidate) &&
                               periods_between(d, candidate.end, frame.end) == 1 &&
                               steps_after(frame, candidate, 1, d.second_frames, own_rate);
  const bool accepted =
      after_last || (after_candidate && (!d.candidate_near || d.calm_bits >= 2 * kBits || d.candidate_chain > 0));
  if (!accepted) {
    d.candidate_chain = after_candidate ? d.candidate_chain + 1 : 0;
    const int off = d.last_time >= 0.0
                        ? bits_from_expected(frame, last, periods_between(d, last.end, frame.end), d.second_frames)
                        : 99;
    d.candidate_near = off >= 1 && off <= 2;
    d.candidate_time = frame.time;
    d.candidate_seconds = day_seconds;
    d.candidate_frame = frames;
    d.candidate_drop_frame = drop_frame;
    d.candidate_end = frame.end;
    return;
  }

  // A trusted frame right after the last of a second tells how many frames
  // a second holds.
  const FrameMark& before = after_last ? last : candidate;
  if (trusted && frame.seconds == before.seconds + 1 && periods_between(d, before.end, frame.end) == 1) {
    d.second_frames = before.frame + 1;
  }
  d.candidate_time = -1.0;
  d.last_time = frame.time;
  d.last_seconds = day_seconds;
  d.last_frame = frames;
  d.last_drop_frame = drop_frame;
  d.last_end = frame.end;
  if (even) {
    d.parity_run = std::min(d.parity_run + 1, kParityLearned);
  } else if (!parity_known) {
    d.parity_run = 0;
  }
  d.samples_since_frame = 0;
  context.stats.frames_decoded.fetch_add(1, std::memory_order_relaxed);
  context.sink(LtcFrame{context.input, static_cast<std::uint32_t>(hours), static_cast<std::uint32_t>(minutes),
                        static_cast<std::uint32_t>(seconds), static_cast<std::uint32_t>(frames), drop_frame});
}

}  // namespace orvane
