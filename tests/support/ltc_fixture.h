#pragma once

// LTC test signals made with libltc, an independent encoder, and decoded with
// libltc's own decoder as the reference for ours.

#include <cstdint>
#include <string>
#include <vector>

#include "worker/commands.h"

namespace orvane::test {

// One stretch of timecode: it starts at the given time after `gap_before`
// seconds of digital silence and runs for `frame_count` frames.
struct LtcSegment {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int frames = 0;
  int frame_count = 50;
  double gap_before = 0.05;
};

struct LtcSignalPlan {
  double sample_rate = 48000.0;
  // 24, 25, 30, or 29.97 for drop-frame timecode.
  double fps = 25.0;
  std::vector<LtcSegment> segments{LtcSegment{}};
  double dbfs = -3.0;
  bool invert = false;
  // Playback speed: 1.05 plays 5 % fast (fewer samples per frame).
  double speed = 1.0;
  // Whether the generator sets the parity bit (some never do).
  bool parity = true;
  // White noise at this signal-to-noise ratio in dB; 0 means none.
  double snr_db = 0.0;
  unsigned seed = 1;
};

// One frame of a signal: its timecode and where it ends.
struct LtcMark {
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
  int frames = 0;
  bool drop_frame = false;
  // Index of the frame's last sample (for libltc: its `off_end`).
  std::int64_t end = 0;
  // Index of the segment the frame belongs to.
  int segment = 0;
};

struct LtcSignal {
  std::vector<float> samples;
  std::vector<LtcMark> frames;
};

// Encodes the segments in order, one channel of 32-bit float samples.
LtcSignal make_ltc_signal(const LtcSignalPlan& plan);

// Runs libltc's decoder over the samples; frames in the order it reports them.
std::vector<LtcMark> libltc_decode(const std::vector<float>& samples, double sample_rate, double fps);

// "hh:mm:ss:ff" (";" before the frames when drop_frame).
std::string mark_text(const LtcMark& m);

// The time and flag of a frame our decoder sent.
LtcMark mark_of(const WorkerCommand::Timecode& tc);

// Same time and drop-frame flag (positions aside).
bool same_time(const LtcMark& a, const LtcMark& b);

// `mono` on both channels of a stereo signal, interleaved.
std::vector<float> on_both_channels(const std::vector<float>& mono);

// A RIFF/WAVE file of 32-bit float (format 3) or 16-bit PCM samples.
enum class WavEncoding { Float32, Pcm16 };
std::string wav_file_bytes(const std::vector<float>& interleaved, unsigned channels, unsigned sample_rate,
                           WavEncoding encoding);

}  // namespace orvane::test
