// Fuzzes the WAV reader with arbitrary bytes, checks what an accepted file
// promises the feeder, and runs the decoders over the samples it yields.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "audio/wav.h"
#include "ltc/decoder.h"
#include "worker/commands.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto wav = orvane::parse_wav(std::string(reinterpret_cast<const char*>(data), size));
  if (!wav.ok()) {
    if (wav.error().empty()) std::abort();
    return 0;
  }
  // The feeder's 10 ms block must never be empty, and there is something to play.
  if (wav->channels == 0 || wav->samples.empty() || wav->sample_rate / 100 == 0) std::abort();
  if (wav->samples.size() * 2 > size) std::abort();  // at least two bytes per sample

  // What the feeder reads: every sample is there for bytes held in memory.
  orvane::WavSamples& samples = wav->samples;
  const std::size_t n = std::min<std::size_t>(samples.size(), 1 << 16);
  std::vector<float> values(n);
  if (!samples.read(0, n, values.data())) std::abort();

  auto [tx, rx] = orvane::make_command_channel();
  auto stats = std::make_shared<orvane::LtcStats>();
  orvane::AudioFeed feed =
      orvane::build_audio_feed({orvane::LtcInput{stats, 0, 0}, orvane::LtcInput{stats, 1, 1}}, 30.0,
                               orvane::timecode_sink(tx));
  orvane::feed_ltc_samples(feed, values.data(), n, wav->channels);
  orvane::WorkerCommand cmd;
  while (rx.try_recv(cmd) == orvane::RecvStatus::Value) {
    const auto* tc = cmd.get_if<orvane::WorkerCommand::Timecode>();
    if (!tc || tc->hours > 23 || tc->minutes > 59 || tc->seconds > 59 || tc->frames > 29) std::abort();
  }
  return 0;
}
