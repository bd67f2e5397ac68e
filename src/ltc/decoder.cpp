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

// Window bits 64 to 79 of a frame running forward, bit 64 first.
constexpr std::array<std::uint8_t, 16> kSyncWord = {0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1};

void forget_frames(LtcDecoder& d) {
  d.half_pending = false;
  d.write_pos = 0;
  d.fill = 0;
  d.bit_period = 20.0f;
  d.last_time = -1.0;
  d.candidate_time = -1.0;
}

bool follows(std::int64_t seconds, std::int64_t frames, double t, double window, double ref_time,
             std::int64_t ref_seconds, std::int64_t ref_frame) {
  if (std::fabs(t - ref_time) <= window) return true;
  // The frame after the last one of a second, when the frame rate in use is
  // higher than the signal's or frames were dropped (drop-frame timecode).
  return frames <= 3 && seconds == ref_seconds + 1 && ref_frame >= 21;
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

AudioFeed build_audio_feed(std::vector<LtcInput> inputs, double fps, CommandSender sender) {
  AudioFeed feed;
  feed.sender = std::move(sender);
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
    ltc_push_samples(ch.decoder, square, m, LtcContext{*ch.stats, ch.input, feed.sender});
    ch.stats->samples.store(ch.decoder.total_samples, std::memory_order_relaxed);
    ch.stats->crossings.store(ch.decoder.crossings, std::memory_order_relaxed);
  }
}

void ltc_push_samples(LtcDecoder& d, const float* values, std::size_t n, const LtcContext& context) {
  d.total_samples += n;
  d.samples_since_frame += n;
  for (std::size_t i = 0; i < n; ++i) {
    ++d.run_length;
    const bool p = values[i] > 0.0f;
    if (p == d.positive) continue;

    d.positive = p;
    ++d.crossings;
    const float interval = static_cast<float>(d.run_length);
    d.run_length = 0;
    const float period = d.bit_period;
    if (interval > 4.0f * period) {
      forget_frames(d);
      d.samples_since_frame = 0;
      continue;
    }
    if (interval < 0.25f * period) continue;
    float next;
    if (interval > 0.75f * period) {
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
    d.bit_period = std::min(400.0f, std::max(6.0f, next));
  }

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
  const double t = static_cast<double>(day_seconds) + static_cast<double>(frames) / f;
  const double window = 2.5 / f;

  const bool accepted =
      (d.last_time >= 0.0 &&
       follows(day_seconds, frames, t, window, d.last_time, d.last_seconds, d.last_frame)) ||
      (d.candidate_time >= 0.0 &&
       follows(day_seconds, frames, t, window, d.candidate_time, d.candidate_seconds, d.candidate_frame));
  if (!accepted) {
    d.candidate_time = t;
    d.candidate_seconds = day_seconds;
    d.candidate_frame = frames;
    return;
  }

  d.candidate_time = -1.0;
  d.last_time = t;
  d.last_seconds = day_seconds;
  d.last_frame = frames;
  d.samples_since_frame = 0;
  context.stats.frames_decoded.fetch_add(1, std::memory_order_relaxed);
  // A closed channel means the worker has ended: the frame is dropped.
  (void)context.sender.send(WorkerCommand::Timecode{context.input, static_cast<std::uint32_t>(hours),
                                                    static_cast<std::uint32_t>(minutes),
                                                    static_cast<std::uint32_t>(seconds),
                                                    static_cast<std::uint32_t>(frames), drop_frame});
}

}  // namespace orvane
