// LTC decoding throughput: our decoder against libltc's on the same float
// buffers (one channel, 48 kHz, 25 fps, 20 s of timecode at -6 dBFS), fed in
// 512-sample buffers as a capture stream delivers them; items_per_second is
// samples per second. BM_SendDelay reports how many samples after a frame's
// last sample our Timecode command is sent (fed one sample at a time).

#include <benchmark/benchmark.h>
#include <ltc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "ltc/decoder.h"
#include "worker/commands.h"

namespace {

constexpr double kRate = 48000.0;
constexpr double kFps = 25.0;
constexpr std::size_t kBuffer = 512;

struct Signal {
  std::vector<float> samples;
  std::vector<std::int64_t> frame_ends;  // index of each frame's last sample
};

const Signal& signal() {
  static const Signal s = [] {
    Signal out;
    LTCEncoder* enc = ltc_encoder_create(kRate, kFps, LTC_TV_625_50, 0);
    ltc_encoder_set_volume(enc, 0.0);
    std::vector<ltcsnd_sample_t> buf(static_cast<std::size_t>(ltc_encoder_get_buffersize(enc)));
    const float gain = static_cast<float>(std::pow(10.0, -6.0 / 20.0)) / 127.0f;
    SMPTETimecode tc{};
    tc.hours = 10;
    ltc_encoder_set_timecode(enc, &tc);
    for (int f = 0; f < 20 * 25; ++f) {
      ltc_encoder_encode_frame(enc);
      const int n = ltc_encoder_copy_buffer(enc, buf.data());
      for (int i = 0; i < n; ++i) out.samples.push_back((static_cast<float>(buf[i]) - 128.0f) * gain);
      out.frame_ends.push_back(static_cast<std::int64_t>(out.samples.size()) - 1);
      ltc_encoder_inc_timecode(enc);
    }
    ltc_encoder_end_encode(enc);
    const int n = ltc_encoder_copy_buffer(enc, buf.data());
    for (int i = 0; i < n; ++i) out.samples.push_back((static_cast<float>(buf[i]) - 128.0f) * gain);
    ltc_encoder_free(enc);
    return out;
  }();
  return s;
}

void BM_OursDecode(benchmark::State& state) {
  const Signal& sig = signal();
  auto [tx, rx] = orvane::make_command_channel();
  auto stats = std::make_shared<orvane::LtcStats>();
  orvane::AudioFeed feed = orvane::build_audio_feed({orvane::LtcInput{stats, 0, 0}}, kFps, tx);
  std::uint64_t frames = 0;
  for (auto _ : state) {
    for (std::size_t pos = 0; pos < sig.samples.size(); pos += kBuffer) {
      orvane::feed_ltc_samples(feed, sig.samples.data() + pos, std::min(kBuffer, sig.samples.size() - pos), 1);
    }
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
  LTCDecoder* dec = ltc_decoder_create(static_cast<int>(kRate / kFps), 32);
  std::uint64_t frames = 0;
  std::int64_t offset = 0;
  for (auto _ : state) {
    for (std::size_t pos = 0; pos < samples.size(); pos += kBuffer) {
      const std::size_t n = std::min(kBuffer, samples.size() - pos);
      ltc_decoder_write_float(dec, samples.data() + pos, n, offset);
      offset += static_cast<std::int64_t>(n);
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
    auto [tx, rx] = orvane::make_command_channel();
    auto stats = std::make_shared<orvane::LtcStats>();
    orvane::AudioFeed feed = orvane::build_audio_feed({orvane::LtcInput{stats, 0, 0}}, kFps, tx);
    std::uint64_t seen = 0;
    std::size_t next_end = 0;
    for (std::size_t pos = 0; pos < sig.samples.size(); ++pos) {
      orvane::feed_ltc_samples(feed, sig.samples.data() + pos, 1, 1);
      if (stats->frames_decoded.load(std::memory_order_relaxed) == seen) continue;
      ++seen;
      orvane::WorkerCommand cmd;
      if (rx.try_recv(cmd) != orvane::RecvStatus::Value) continue;
      // The frame sent is the latest that has ended.
      while (next_end + 1 < sig.frame_ends.size() && sig.frame_ends[next_end + 1] <= static_cast<std::int64_t>(pos)) {
        ++next_end;
      }
      const std::int64_t delay = static_cast<std::int64_t>(pos) - sig.frame_ends[next_end];
      total += static_cast<double>(delay);
      worst = std::max(worst, delay);
      ++count;
    }
  }
  state.counters["mean_delay_samples"] = benchmark::Counter(count ? total / static_cast<double>(count) : -1);
  state.counters["max_delay_samples"] = benchmark::Counter(static_cast<double>(worst));
  state.counters["frames"] = benchmark::Counter(static_cast<double>(count) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_SendDelay)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
