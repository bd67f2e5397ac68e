// LTC decoding throughput: our decoder against libltc's on the same float
// buffers (one channel, 48 kHz, 25 fps, 20 s of timecode at -6 dBFS), fed in
// 512-sample buffers as a capture stream delivers them; items_per_second is
// samples per second. BM_SendDelay reports how many samples after a frame's
// last sample our Timecode command is sent (fed one sample at a time).
// BM_Noise/<dB> decodes the same noisy files with both: 5 files of 60 s at
// -20 dBFS with white noise at that signal-to-noise ratio, and counts the
// frames each reports and those that were never on the wire.

#include <benchmark/benchmark.h>
#include <ltc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "ltc/decoder.h"
#include "worker/commands.h"

namespace {

// At 48 kHz and 25 fps a frame spans 1920 samples.
constexpr double kRate = 48000.0;
constexpr double kFps = 25.0;
constexpr std::size_t kBuffer = 512;

struct Signal {
  std::vector<float> samples;
  // Kept in step with frames: entry k of each describes the same frame.
  std::vector<std::int64_t> frame_ends;  // index of each frame's last sample
  std::vector<orvane::WorkerCommand::Timecode> frames;
};

// `seconds` of 25 fps timecode from 10:00:00:00 at `dbfs`, made by libltc.
Signal make_signal(int seconds, double dbfs) {
  Signal out;
  // libltc encoder for 48 kHz, 25 fps, the 625/50 TV standard, no flags.
  LTCEncoder* enc = ltc_encoder_create(kRate, kFps, LTC_TV_625_50, 0);
  // Full-scale encoder output; the level asked for is set by gain below.
  ltc_encoder_set_volume(enc, 0.0);
  std::vector<ltcsnd_sample_t> buf(static_cast<std::size_t>(ltc_encoder_get_buffersize(enc)));
  // The encoder writes unsigned 8-bit samples centred on 128, so subtracting 128 and dividing by
  // 127 spans about ±1, then 10^(dbfs/20) scales it; -6 dBFS gives a peak near 0.5.
  const float gain = static_cast<float>(std::pow(10.0, dbfs / 20.0)) / 127.0f;
  SMPTETimecode tc{};
  tc.hours = 10;
  ltc_encoder_set_timecode(enc, &tc);
  for (int f = 0; f < seconds * 25; ++f) {
    // Read before encoding and incremented after, so the timecode stored is the one this frame
    // carries.
    SMPTETimecode now{};
    ltc_encoder_get_timecode(enc, &now);
    ltc_encoder_encode_frame(enc);
    const int n = ltc_encoder_copy_buffer(enc, buf.data());
    for (int i = 0; i < n; ++i) out.samples.push_back((static_cast<float>(buf[i]) - 128.0f) * gain);
    // The last sample of the frame just copied.
    out.frame_ends.push_back(static_cast<std::int64_t>(out.samples.size()) - 1);
    out.frames.push_back(orvane::WorkerCommand::Timecode{0, now.hours, now.mins, now.secs, now.frame, false});
    ltc_encoder_inc_timecode(enc);
  }
  // Ending the encode adds a few closing samples that belong to no recorded frame.
  ltc_encoder_end_encode(enc);
  const int n = ltc_encoder_copy_buffer(enc, buf.data());
  for (int i = 0; i < n; ++i) out.samples.push_back((static_cast<float>(buf[i]) - 128.0f) * gain);
  ltc_encoder_free(enc);
  return out;
}

// One 20 s signal shared by the throughput benchmarks.
const Signal& signal() {
  static const Signal s = make_signal(20, -6.0);
  return s;
}

void BM_OursDecode(benchmark::State& state) {
  const Signal& sig = signal();
  auto [tx, rx] = orvane::make_command_channel();
  auto stats = std::make_shared<orvane::LtcStats>();
  orvane::AudioFeed feed = orvane::build_audio_feed({orvane::LtcInput{stats, 0, 0}}, kFps, orvane::timecode_sink(tx));
  std::uint64_t frames = 0;
  for (auto _ : state) {
    // Fixed 512-sample buffers; the last one takes whatever remains.
    for (std::size_t pos = 0; pos < sig.samples.size(); pos += kBuffer) {
      orvane::feed_ltc_samples(feed, sig.samples.data() + pos, std::min(kBuffer, sig.samples.size() - pos), 1);
    }
    // The channel is drained after each pass, and every command counts towards frames_per_pass.
    orvane::WorkerCommand cmd;
    while (rx.try_recv(cmd) == orvane::RecvStatus::Value) ++frames;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * sig.samples.size()));
  state.counters["frames_per_pass"] =
      benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_OursDecode)->Unit(benchmark::kMillisecond);

void BM_LibltcDecode(benchmark::State& state) {
  const Signal& sig = signal();
  std::vector<float> samples = sig.samples;  // libltc takes a non-const buffer
  // Audio frames per video frame (1920) and a queue of 32 decoded frames.
  LTCDecoder* dec = ltc_decoder_create(static_cast<int>(kRate / kFps), 32);
  std::uint64_t frames = 0;
  // The position keeps rising across passes because the decoder keeps its state, so each pass
  // joins the signal's end to its start.
  std::int64_t offset = 0;
  for (auto _ : state) {
    for (std::size_t pos = 0; pos < samples.size(); pos += kBuffer) {
      const std::size_t n = std::min(kBuffer, samples.size() - pos);
      ltc_decoder_write_float(dec, samples.data() + pos, n, offset);
      offset += static_cast<std::int64_t>(n);
      // Reading after each buffer: a buffer is shorter than a frame, so the queue holds at most
      // one or two.
      LTCFrameExt frame;
      while (ltc_decoder_read(dec, &frame)) ++frames;
    }
  }
  ltc_decoder_free(dec);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * samples.size()));
  state.counters["frames_per_pass"] =
      benchmark::Counter(static_cast<double>(frames) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_LibltcDecode)->Unit(benchmark::kMillisecond);

void BM_SendDelay(benchmark::State& state) {
  const Signal& sig = signal();
  double total = 0;
  std::int64_t worst = 0;
  std::int64_t count = 0;
  for (auto _ : state) {
    // A new feed every pass, so the decoder starts without state.
    auto [tx, rx] = orvane::make_command_channel();
    auto stats = std::make_shared<orvane::LtcStats>();
    orvane::AudioFeed feed = orvane::build_audio_feed({orvane::LtcInput{stats, 0, 0}}, kFps, orvane::timecode_sink(tx));
    std::uint64_t seen = 0;
    std::size_t next_end = 0;
    for (std::size_t pos = 0; pos < sig.samples.size(); ++pos) {
      orvane::feed_ltc_samples(feed, sig.samples.data() + pos, 1, 1);
      // Only samples after which the decoded count rose are looked at.
      if (stats->frames_decoded.load(std::memory_order_relaxed) == seen) continue;
      ++seen;
      orvane::WorkerCommand cmd;
      // A decoded frame with no command waiting is not measured.
      if (rx.try_recv(cmd) != orvane::RecvStatus::Value) continue;
      // The frame sent is the latest that has ended.
      while (next_end + 1 < sig.frame_ends.size() && sig.frame_ends[next_end + 1] <= static_cast<std::int64_t>(pos)) {
        // Advances to the last frame ending at or before this sample; with ends 1919 and 3839, a
        // command at sample 1950 measures a 31-sample delay.
        ++next_end;
      }
      const std::int64_t delay = static_cast<std::int64_t>(pos) - sig.frame_ends[next_end];
      total += static_cast<double>(delay);
      worst = std::max(worst, delay);
      ++count;
    }
  }
  // -1 when no command was measured.
  state.counters["mean_delay_samples"] = benchmark::Counter(count ? total / static_cast<double>(count) : -1);
  state.counters["max_delay_samples"] = benchmark::Counter(static_cast<double>(worst));
  state.counters["frames"] = benchmark::Counter(static_cast<double>(count) / static_cast<double>(state.iterations()));
}
// Fixed at three passes because feeding one sample at a time is slow.
BENCHMARK(BM_SendDelay)->Unit(benchmark::kMillisecond)->Iterations(3);

// Counts what one decoder reported on one file: a frame reported near
// sample `pos` was on the wire when the same frame ended within a quarter
// frame of it (one frame off is 1920 samples).
struct Reports {
  std::int64_t reported = 0;
  std::int64_t never_sent = 0;
  std::size_t next = 0;
  // Records one report seen between samples from and to and tries to match it to a frame on the
  // wire.
  void check(const Signal& wire, const orvane::WorkerCommand::Timecode& got, std::int64_t from, std::int64_t to) {
    ++reported;
    // A quarter of the 1920-sample frame.
    constexpr std::int64_t slack = 480;
    while (next < wire.frames.size() && wire.frame_ends[next] < from - slack) ++next;
    for (std::size_t k = next; k < wire.frames.size() && wire.frame_ends[k] <= to + slack; ++k) {
      const auto& w = wire.frames[k];
      // A match needs all four fields equal; the drop-frame flag is not compared.
      if (w.hours == got.hours && w.minutes == got.minutes && w.seconds == got.seconds && w.frames == got.frames) return;
    }
    // No frame of that time ended near the report, so it was never sent.
    ++never_sent;
  }
};

void BM_Noise(benchmark::State& state) {
  const double snr_db = static_cast<double>(state.range(0));
  const Signal clean = make_signal(60, -20.0);
  // Noise deviation is the -20 dBFS peak (0.1) over the SNR as amplitude; 20 dB gives 0.01, 0 dB
  // gives 0.1.
  const double sigma = std::pow(10.0, -20.0 / 20.0) / std::pow(10.0, snr_db / 20.0);
  Reports ours;
  Reports theirs;
  std::int64_t frames = 0;
  for (auto _ : state) {
    for (unsigned seed = 1; seed <= 5; ++seed) {
      std::vector<float> noisy = clean.samples;
      // Fixed seeds 1 to 5, so both decoders and every run get the same noise.
      std::mt19937 rng(seed);
      std::normal_distribution<double> normal(0.0, sigma);
      for (float& x : noisy) x = static_cast<float>(x + normal(rng));
      frames += static_cast<std::int64_t>(clean.frames.size());

      auto [tx, rx] = orvane::make_command_channel();
      auto stats = std::make_shared<orvane::LtcStats>();
      orvane::AudioFeed feed =
          orvane::build_audio_feed({orvane::LtcInput{stats, 0, 0}}, kFps, orvane::timecode_sink(tx));
      LTCDecoder* dec = ltc_decoder_create(static_cast<int>(kRate / kFps), 32);
      // Each file starts at sample 0 again, so the match cursor is reset while the counts keep
      // adding up.
      ours.next = 0;
      theirs.next = 0;
      for (std::size_t pos = 0; pos < noisy.size(); pos += kBuffer) {
        const std::size_t n = std::min(kBuffer, noisy.size() - pos);
        const auto from = static_cast<std::int64_t>(pos);
        // Our command's exact sample is unknown, so it is checked against the whole buffer it came
        // out of; libltc's against its own end offset.
        const auto to = static_cast<std::int64_t>(pos + n);
        orvane::feed_ltc_samples(feed, noisy.data() + pos, n, 1);
        orvane::WorkerCommand cmd;
        while (rx.try_recv(cmd) == orvane::RecvStatus::Value) {
          ours.check(clean, *cmd.get_if<orvane::WorkerCommand::Timecode>(), from, to);
        }
        // The buffer's start in this file is given as the offset, so off_end is a sample index
        // that can be compared with frame_ends.
        ltc_decoder_write_float(dec, noisy.data() + pos, n, static_cast<ltc_off_t>(pos));
        LTCFrameExt f;
        while (ltc_decoder_read(dec, &f)) {
          SMPTETimecode t;
          ltc_frame_to_time(&t, &f.ltc, 0);
          theirs.check(clean, orvane::WorkerCommand::Timecode{0, t.hours, t.mins, t.secs, t.frame, false}, f.off_end,
                       f.off_end);
        }
      }
      ltc_decoder_free(dec);
    }
  }
  state.counters["true_frames"] = benchmark::Counter(static_cast<double>(frames));
  state.counters["ours_frames"] = benchmark::Counter(static_cast<double>(ours.reported));
  state.counters["ours_never_sent"] = benchmark::Counter(static_cast<double>(ours.never_sent));
  state.counters["libltc_frames"] = benchmark::Counter(static_cast<double>(theirs.reported));
  state.counters["libltc_never_sent"] = benchmark::Counter(static_cast<double>(theirs.never_sent));
}
// SNRs from 20 down to 0 dB, one pass of five files each.
BENCHMARK(BM_Noise)->Arg(20)->Arg(12)->Arg(10)->Arg(9)->Arg(6)->Arg(3)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
