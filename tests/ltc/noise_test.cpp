// Our decoder on noisy signals: libltc encodes clean timecode, white noise
// from a seeded generator is added here, and every frame sent is checked
// against the frame that had just ended on the wire.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ltc/decoder.h"
#include "support/ltc_fixture.h"
#include "worker/commands.h"

namespace orvane::test {
namespace {

constexpr double kRate = 48000.0;
constexpr double kFps = 25.0;
constexpr double kDbfs = -20.0;
constexpr int kSeeds = 5;
constexpr std::size_t kBuffer = 512;
// A frame sent counts as on the wire when the same frame ended within a
// quarter frame of the buffer that sent it; one frame off is 1920 samples.
constexpr std::int64_t kSlack = 480;

struct Tally {
  std::size_t frames = 0;      // frames of the signal
  std::size_t sent = 0;        // frames we sent that were on the wire
  std::size_t never_sent = 0;  // frames we sent that were not
  std::string first_wrong;
};

// Feeds the samples in capture-sized buffers and checks every send.
void decode_and_check(const std::vector<float>& samples, const LtcSignal& wire, Tally& tally) {
  auto [tx, rx] = make_command_channel();
  auto stats = std::make_shared<LtcStats>();
  AudioFeed feed = build_audio_feed({LtcInput{stats, 0, 0}}, kFps, timecode_sink(tx));
  std::size_t next = 0;  // first wire frame that can still be sent
  for (std::size_t pos = 0; pos < samples.size(); pos += kBuffer) {
    const std::size_t n = std::min(kBuffer, samples.size() - pos);
    feed_ltc_samples(feed, samples.data() + pos, n, 1);
    const auto first = static_cast<std::int64_t>(pos) - kSlack;
    const auto last = static_cast<std::int64_t>(pos + n) + kSlack;
    WorkerCommand cmd;
    while (rx.try_recv(cmd) == RecvStatus::Value) {
      const LtcMark got = mark_of(*cmd.get_if<WorkerCommand::Timecode>());
      while (next < wire.frames.size() && wire.frames[next].end < first) ++next;
      bool on_wire = false;
      for (std::size_t k = next; k < wire.frames.size() && wire.frames[k].end < last; ++k) {
        on_wire = on_wire || same_time(wire.frames[k], got);
      }
      if (on_wire) {
        ++tally.sent;
      } else {
        ++tally.never_sent;
        if (tally.first_wrong.empty()) tally.first_wrong = mark_text(got) + " at sample " + std::to_string(pos);
      }
    }
  }
  tally.frames += wire.frames.size();
}

TEST(LtcNoise, NeverSendsAFrameThatWasNotOnTheWire) {
  // 20 s of 25 fps timecode at -20 dBFS, 48 kHz.
  LtcSignalPlan plan;
  plan.sample_rate = kRate;
  plan.fps = kFps;
  plan.dbfs = kDbfs;
  plan.segments = {LtcSegment{1, 0, 0, 0, 20 * 25, 0.05}};
  const LtcSignal wire = make_ltc_signal(plan);

  // Unit white noise per seed, scaled to each ratio below. The signal is a
  // square wave, so its RMS is its amplitude.
  std::vector<std::vector<float>> unit_noise;
  for (int seed = 1; seed <= kSeeds; ++seed) {
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::normal_distribution<double> normal(0.0, 1.0);
    std::vector<float>& noise = unit_noise.emplace_back(wire.samples.size());
    for (float& x : noise) x = static_cast<float>(normal(rng));
  }
  const double amplitude = std::pow(10.0, kDbfs / 20.0);

  struct Level {
    double snr_db;
    // Frames of the signal sent over all seeds, at least: the decoder's count
    // before it learned to refuse corrupted frames, from 12 dB up.
    std::size_t at_least;
  };
  const Level levels[] = {{20, 2495}, {12, 2493}, {10, 0}, {9, 0}, {6, 0}, {3, 0}, {0, 0}};
  std::vector<float> noisy(wire.samples.size());
  for (const Level& level : levels) {
    SCOPED_TRACE(testing::Message() << level.snr_db << " dB");
    const double sigma = amplitude / std::pow(10.0, level.snr_db / 20.0);
    Tally tally;
    for (const std::vector<float>& noise : unit_noise) {
      for (std::size_t k = 0; k < noisy.size(); ++k) {
        noisy[k] = static_cast<float>(wire.samples[k] + sigma * noise[k]);
      }
      decode_and_check(noisy, wire, tally);
    }
    EXPECT_EQ(tally.never_sent, 0u) << "first: " << tally.first_wrong;
    EXPECT_GE(tally.sent, level.at_least) << "of " << tally.frames;
    std::printf("[ noise    ] %4.0f dB: %zu of %zu frames sent, %zu never on the wire\n", level.snr_db, tally.sent,
                tally.frames, tally.never_sent);
  }
}

}  // namespace
}  // namespace orvane::test
