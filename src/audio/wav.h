#pragma once

// The WAV test input: a WAV file of LTC audio read whole into memory and fed
// to the decoders in real time by the thread "ltc-wav", in 10 ms blocks,
// looping from the start without end, as if it came from a capture stream.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "audio/audio_input.h"
#include "ltc/decoder.h"
#include "util/result.h"
#include "worker/commands.h"

namespace orvane {

// A decoded file: every sample of the data chunk as 32-bit float, frames
// interleaved as in the file.
struct WavData {
  std::vector<float> samples;
  std::uint64_t channels = 0;
  std::uint32_t sample_rate = 0;
};

// Reads a RIFF/WAVE file of 16, 24 or 32-bit integer PCM or 32-bit float.
// Errors are texts in the UI language.
Result<WavData> read_wav(const std::filesystem::path& path);

// The same from the file's bytes.
Result<WavData> parse_wav(std::string_view bytes);

// Reads the file and starts "ltc-wav" feeding it to the decoders of `inputs`.
// The source's name is the file label "File: <last path component>".
Result<AudioInput> start_wav_source(const std::filesystem::path& path, std::vector<LtcInput> inputs, double fps,
                                    CommandSender sender);

// What the feeder thread owns.
struct WavFeederState {
  AudioFeed feed;
  std::vector<float> samples;
  std::shared_ptr<std::atomic<bool>> stop;
  std::uint64_t channels = 0;
  std::uint32_t sample_rate = 0;
};

// Body of "ltc-wav": feeds the blocks that are due by the monotonic clock
// every 5 ms until the stop flag is set.
void wav_feed_thread(WavFeederState state);

}  // namespace orvane
