#pragma once

// The LTC decoder: turns the audio samples of one channel into SMPTE linear
// timecode frames and hands every accepted frame to the sink its caller
// gives. It runs inline on the thread that delivers the audio (a capture
// callback or the WAV feeder), one AudioFeed per source.
//
// Per buffer: each requested channel is sliced with hysteresis into a square
// wave (feed_ltc_samples), the bit slicer turns zero-crossing intervals into
// biphase-mark bits against an adaptive bit period (ltc_push_samples), and the
// frame assembler looks for the sync word in the last 80 bits, reads the BCD
// fields and checks the frame against the previous one (ltc_push_bit). On a
// noisy line the slicer takes out spikes of noise, and the assembler refuses
// frames whose timing, parity or bits do not hold up; a clean signal decodes
// the same either way.
//
// In steady state nothing here allocates or locks; the only outside call is
// the sink's, once per accepted frame.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "ltc/frame.h"

namespace orvane {

// The counters of an LtcStats read at one moment.
struct LtcCounts {
  std::uint64_t samples = 0;
  std::uint64_t crossings = 0;
  std::uint64_t frames_decoded = 0;
};

// Statistics of one timecode input, shared by the feeding thread and the GUI
// through atomics only. A new one is made each time listening starts.
struct LtcStats {
  std::atomic<std::uint64_t> samples{0};         // channel samples processed (feeding thread stores)
  std::atomic<std::uint64_t> crossings{0};       // zero crossings seen (feeding thread stores)
  std::atomic<std::uint64_t> frames_decoded{0};  // accepted frames (atomic add)
  std::atomic<std::uint32_t> peak{0};            // bit pattern of a float: largest |sample| since last taken

  // Raises the peak to `value` when it is larger (compare-exchange maximum).
  void raise_peak(float value);
  // The peak since the last call, leaving 0.0 (the GUI's once-per-frame read).
  float take_peak();
  // The peak without taking it.
  float peek_peak() const;
  LtcCounts counts() const;
};

// One channel a caller asks to decode.
struct LtcInput {
  std::shared_ptr<LtcStats> stats;
  std::uint64_t channel = 0;  // zero-based index inside an interleaved frame
  std::uint64_t input = 0;    // 0 = LTC 1, 1 = LTC 2; copied into every frame put out
};

// The state of one channel's decoder.
struct LtcDecoder {
  explicit LtcDecoder(double fps) : fps(fps) {}

  std::array<std::uint8_t, 80> bits{};  // ring of the last 80 bits
  std::int64_t last_seconds = -1;       // seconds of the day of the last accepted frame
  std::int64_t last_frame = -1;
  std::int64_t candidate_seconds = -1;
  std::int64_t candidate_frame = -1;
  double fps;                           // frame rate used to place frames in time
  std::uint64_t total_samples = 0;
  std::uint64_t crossings = 0;
  std::uint64_t write_pos = 0;          // where the next bit goes, 0 to 79
  std::uint64_t fill = 0;               // bits since the last reset, saturating at 80
  std::uint64_t samples_since_frame = 0;
  std::uint64_t crossings_at_check = 0;
  double last_time = -1.0;              // seconds; negative means none
  double candidate_time = -1.0;
  std::uint32_t run_length = 0;         // samples since the last zero crossing
  float bit_period = 20.0f;             // estimated bit cell length in samples
  bool positive = false;
  bool half_pending = false;            // one half cell seen, waiting for its partner

  // Noise. A noisy signal can pass the sync word and the field ranges with
  // wrong bits: a frame must also stand where the time since the frame it
  // follows puts it, and a frame that is not trusted (odd parity once the
  // stream is known to set its parity bit, or bits read across a slip of
  // the slicer) is taken only as exactly the frame expected next. In noise, a
  // jump to a frame a bit or two from the expected one needs one more frame.
  std::uint64_t bit_end = 0;            // samples processed up to the crossing that ended the latest bit
  std::uint64_t last_end = 0;           // bit_end of the last accepted frame
  std::uint64_t candidate_end = 0;      // bit_end of the candidate frame
  bool last_drop_frame = false;
  bool candidate_drop_frame = false;
  std::uint32_t parity_run = 0;         // accepted frames in a row with even parity, saturating
  std::int64_t second_frames = 0;       // frames per second of the signal, 0 until seen
  std::uint64_t sound_bits = 0;         // bits pushed since the slicer last slipped, saturating at 80
  std::uint64_t calm_bits = 160;        // bits pushed since a spike or a slip, saturating at 160
  std::uint32_t candidate_chain = 0;    // frames before the candidate that it follows
  bool candidate_near = false;          // the candidate is one or two bits from the frame expected then

  // Crossings closer than a quarter cell are noise: a spike is two of them.
  // A short interval waits for the next crossing to tell whether it starts a
  // spike or ends one that the last classified crossing started; for the
  // latter the slicer's state before that crossing is kept.
  bool glitch_pending = false;
  std::uint32_t glitch_run = 0;         // the short interval waiting
  bool run_merged = false;              // run_length already spans a spike taken out
  bool undo_ready = false;
  std::uint32_t undo_run = 0;           // the interval that crossing ended
  std::uint64_t undo_write_pos = 0;
  std::uint64_t undo_fill = 0;
  std::uint64_t undo_sound_bits = 0;
  float undo_bit_period = 20.0f;
  bool undo_half_pending = false;
};

// One LtcInput inside an AudioFeed, with its own decoder.
struct LtcChannel {
  std::shared_ptr<LtcStats> stats;
  std::uint64_t channel = 0;
  std::uint64_t input = 0;
  LtcDecoder decoder;
  float level = -1.0f;  // output of the hysteresis slicer, kept across buffers
};

// The feed of one audio source; owned by the thread that delivers its audio.
struct AudioFeed {
  LtcSink sink;
  std::vector<LtcChannel> channels;
  std::vector<float> scratch;  // square wave of one channel, reused for every buffer
};

// What the bit slicer and frame assembler report an accepted frame to.
struct LtcContext {
  LtcStats& stats;
  std::uint64_t input;
  const LtcSink& sink;
};

// One LtcChannel per input, in order, each decoding at `fps` (below 1.0
// counts as 1.0), with a 4096-value scratch list.
AudioFeed build_audio_feed(std::vector<LtcInput> inputs, double fps, LtcSink sink);

// Decodes one buffer of `count` interleaved samples of `channel_count`
// channels (0 counts as 1); a partial frame at the end is ignored.
void feed_ltc_samples(AudioFeed& feed, const float* data, std::size_t count, std::size_t channel_count);

// The bit slicer over `n` square-wave values (any value above zero is high).
void ltc_push_samples(LtcDecoder& decoder, const float* values, std::size_t n, const LtcContext& context);

// The frame assembler; `bit` is 0 or 1.
void ltc_push_bit(LtcDecoder& decoder, std::uint8_t bit, const LtcContext& context);

}  // namespace orvane
