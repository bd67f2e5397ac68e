#pragma once

// The WAV test input: a WAV file of LTC audio fed to the decoders in real
// time by the thread "ltc-wav", in 10 ms blocks, looping from the start
// without end, as if it came from a capture stream.
//
// Opening a file reads only its chunk headers; the samples stay in the file
// and each block is read and converted to 32-bit float as it is fed, so
// listening starts at once and memory does not grow with the file's length.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "audio/audio_input.h"
#include "ltc/decoder.h"
#include "platform/file_io.h"
#include "util/result.h"
#include "worker/commands.h"

namespace orvane {

// The samples of a data chunk, every one in file order (frames interleaved as
// in the file), read and converted on demand. They come from the open file,
// or from bytes held in memory (parse_wav). Move-only; owns its file.
class WavSamples {
 public:
  WavSamples() = default;
  WavSamples(WavSamples&& other) noexcept;
  WavSamples& operator=(WavSamples&& other) noexcept;
  WavSamples(const WavSamples&) = delete;
  WavSamples& operator=(const WavSamples&) = delete;
  ~WavSamples() = default;

  // The sample count, fixed when the file was opened (a trailing part
  // shorter than one sample left out).
  std::uint64_t size() const { return count_; }
  bool empty() const { return count_ == 0; }

  // Reads `count` samples from sample `first` (first + count <= size()) into
  // `out` as 32-bit floats. False when the file no longer holds them all (it
  // was cut short on disk, or the read failed): the samples it could not give
  // are 0.0, silence.
  bool read(std::uint64_t first, std::size_t count, float* out);

 private:
  friend struct WavOpener;

  File file_;                 // the open file, or none for bytes held in memory
  std::string bytes_;        // the whole file when held in memory
  std::uint64_t offset_ = 0;  // byte offset of the first sample
  std::uint64_t count_ = 0;
  std::uint16_t format_ = 0;  // audio format: 1 integer PCM, 3 IEEE float
  std::uint16_t bits_ = 0;
  std::vector<unsigned char> raw_;  // one block of file bytes, reused
};

// An opened file: its samples and their format.
struct WavData {
  WavSamples samples;
  std::uint64_t channels = 0;
  std::uint32_t sample_rate = 0;
  // The sample count the data chunk's header claims, when the file ends
  // before that: the samples are those up to the end of the file.
  std::optional<std::uint64_t> claimed_samples;
};

// Opens a RIFF/WAVE file of 16, 24 or 32-bit integer PCM or 32-bit float and
// checks its chunks. Only a regular file is opened: a FIFO, a device or a
// folder is refused. Errors are texts in the UI language.
Result<WavData> read_wav(const std::filesystem::path& path);

// The same from the file's bytes, held in memory.
Result<WavData> parse_wav(std::string bytes);

// Opens the file and starts "ltc-wav" feeding it to the decoders of `inputs`.
// The source's name is the file label "File: <last path component>". A file
// shorter than its header says is played as far as it goes, after one status
// line that says so.
Result<AudioInput> start_wav_source(const std::filesystem::path& path, std::vector<LtcInput> inputs, double fps,
                                    CommandSender sender);

// What the feeder hands on for one block: its first sample's index in the
// file, its samples, and whether the file still held all of them.
using WavBlockSink = std::function<void(std::uint64_t pos, const float* samples, std::size_t count, bool complete)>;

// From `fed` samples fed on, reads every whole block of `block` samples that
// `due` samples cover and hands it to `sink`. A block starts at `fed` mod the
// sample count and is cut at the end of the samples, so the next one starts
// again at the first sample. Returns the new count fed. `buffer` is reused.
std::uint64_t feed_due_blocks(WavSamples& samples, std::uint64_t block, std::uint64_t due, std::uint64_t fed,
                              std::vector<float>& buffer, const WavBlockSink& sink);

// What the feeder thread owns.
struct WavFeederState {
  AudioFeed feed;
  CommandSender sender;  // for the status log; the feed's sink sends the timecode
  WavSamples samples;
  std::shared_ptr<std::atomic<bool>> stop;
  std::uint64_t channels = 0;
  std::uint32_t sample_rate = 0;
};

// Body of "ltc-wav": feeds the blocks that are due by the monotonic clock
// every 5 ms until the stop flag is set. When the file no longer holds what is
// due (cut short on disk), it feeds silence in its place and says so in the
// status log, once until the file holds a whole block again.
void wav_feed_thread(WavFeederState state);

}  // namespace orvane
