/*
 * Builds LTC test audio with libltc's encoder and decodes audio with libltc's decoder, and records
 * each frame's timecode and last sample index as LtcMark values so tests can compare another
 * decoder's output against both. make_ltc_signal runs every segment of the plan through one
 * encoder and puts silence before each segment. It then flips the polarity of the whole float
 * buffer or adds seeded Gaussian noise to it, as the plan asks. libltc_decode feeds samples to the
 * decoder in chunks and collects frames in the order it reports them. The remaining helpers format
 * and compare marks, and pack float samples into an in-memory WAV file.
 */
#include "support/ltc_fixture.h"

#include <ltc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

namespace orvane::test {

namespace {

// Only a rate within 0.01 of 29.97 counts as drop-frame; 30.0 is taken as non-drop.
bool is_drop_frame_rate(double fps) { return std::fabs(fps - 29.97) < 0.01; }

void put_u16(std::string& s, unsigned v) {
  s.push_back(static_cast<char>(v & 0xff));
  s.push_back(static_cast<char>((v >> 8) & 0xff));
}

void put_u32(std::string& s, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

}  // namespace

LtcSignal make_ltc_signal(const LtcSignalPlan& plan) {
  const bool df = is_drop_frame_rate(plan.fps);
  // Drop-frame encodes at the exact 30000/1001 (about 29.97003) rather than the plan's rounded
  // value.
  const double fps = df ? 30000.0 / 1001.0 : plan.fps;
  // 29.97 and 30 pick 525/60, 25 picks 625/50, and any other rate, such as 24, picks film.
  const LTC_TV_STANDARD standard = df || plan.fps == 30.0 ? LTC_TV_525_60
                                   : plan.fps == 25.0     ? LTC_TV_625_50
                                                          : LTC_TV_FILM_24;
  // Encoding at a lower rate and playing at the nominal one speeds it up.
  LTCEncoder* enc = ltc_encoder_create(plan.sample_rate / plan.speed, fps, standard, plan.parity ? 0 : LTC_NO_PARITY);
  // Encoded at full scale and scaled in float, so that quiet signals keep
  // their shape instead of a few 8-bit steps.
  ltc_encoder_set_volume(enc, 0.0);
  // libltc's unsigned 8-bit samples centre on 128, so an offset of 127 maps to the requested peak:
  // at -3 dBFS that is 10^(-0.15), about 0.708.
  const float gain = static_cast<float>(std::pow(10.0, plan.dbfs / 20.0)) / 127.0f;
  std::vector<ltcsnd_sample_t> buf(static_cast<std::size_t>(ltc_encoder_get_buffersize(enc)) + 16);

  LtcSignal out;
  // Converts the first n encoder samples to centred, scaled floats.
  auto append = [&](int n) {
    for (int i = 0; i < n; ++i) out.samples.push_back((static_cast<float>(buf[i]) - 128.0f) * gain);
  };
  for (std::size_t si = 0; si < plan.segments.size(); ++si) {
    const LtcSegment& seg = plan.segments[si];
    // The gap is gap_before seconds of zeros, truncated: the default 0.05 s at 48 kHz is 2400
    // samples.
    out.samples.insert(out.samples.end(), static_cast<std::size_t>(seg.gap_before * plan.sample_rate), 0.0f);
    // Setting the timecode at each segment restarts the count there; only the time of day varies,
    // and the date fields stay fixed.
    SMPTETimecode tc{};
    std::strcpy(tc.timezone, "+0000");
    tc.years = 0;
    tc.months = 1;
    tc.days = 1;
    tc.hours = static_cast<unsigned char>(seg.hours);
    tc.mins = static_cast<unsigned char>(seg.minutes);
    tc.secs = static_cast<unsigned char>(seg.seconds);
    tc.frame = static_cast<unsigned char>(seg.frames);
    ltc_encoder_set_timecode(enc, &tc);
    for (int f = 0; f < seg.frame_count; ++f) {
      SMPTETimecode now{};
      LTCFrame frame{};
      // Both are read before encoding and incrementing, so the mark holds the frame about to be
      // encoded.
      ltc_encoder_get_timecode(enc, &now);
      ltc_encoder_get_frame(enc, &frame);
      ltc_encoder_encode_frame(enc);
      append(ltc_encoder_copy_buffer(enc, buf.data()));
      // end is the index of the last sample appended so far, which is this frame's last sample.
      out.frames.push_back(LtcMark{now.hours, now.mins, now.secs, now.frame, frame.dfbit != 0,
                                   static_cast<std::int64_t>(out.samples.size()) - 1, static_cast<int>(si)});
      ltc_encoder_inc_timecode(enc);
    }
    // Finishes the last transition, or the last frame does not decode.
    ltc_encoder_end_encode(enc);
    append(ltc_encoder_copy_buffer(enc, buf.data()));
  }
  // Trailing silence of 20 ms, which is 960 samples at 48 kHz.
  out.samples.insert(out.samples.end(), static_cast<std::size_t>(0.02 * plan.sample_rate), 0.0f);
  ltc_encoder_free(enc);

  // Inversion comes before the noise, so only the encoded signal is flipped.
  if (plan.invert) {
    for (float& x : out.samples) x = -x;
  }
  if (plan.snr_db > 0.0) {
    // The signal is a square wave: its RMS is its amplitude.
    const double amplitude = std::pow(10.0, plan.dbfs / 20.0);
    // Seeded from the plan, so the same plan always yields the same noise.
    std::mt19937 rng(plan.seed);
    // Sigma is amplitude / 10^(snr/20): at -3 dBFS and 20 dB that is 0.708/10, about 0.071. The
    // noise also fills the silent gaps.
    std::normal_distribution<double> noise(0.0, amplitude / std::pow(10.0, plan.snr_db / 20.0));
    for (float& x : out.samples) x = static_cast<float>(x + noise(rng));
  }
  return out;
}

std::vector<LtcMark> libltc_decode(const std::vector<float>& samples, double sample_rate, double fps) {
  // Samples per frame come from the rates and are truncated (48000/25 = 1920); the frame queue
  // holds 64.
  LTCDecoder* dec = ltc_decoder_create(static_cast<int>(sample_rate / fps), 64);
  std::vector<LtcMark> out;
  std::vector<float> chunk;
  const std::size_t step = 1024;
  // Chunks are 1024 samples and the last may be shorter. Passing pos as the offset makes off_end
  // an absolute index into samples.
  for (std::size_t pos = 0; pos < samples.size(); pos += step) {
    const std::size_t n = std::min(step, samples.size() - pos);
    chunk.assign(samples.begin() + static_cast<std::ptrdiff_t>(pos),
                 samples.begin() + static_cast<std::ptrdiff_t>(pos + n));
    ltc_decoder_write_float(dec, chunk.data(), n, static_cast<ltc_off_t>(pos));
    LTCFrameExt f;
    // Reads every frame queued after each chunk, so marks keep the decoder's order.
    while (ltc_decoder_read(dec, &f)) {
      SMPTETimecode tc;
      ltc_frame_to_time(&tc, &f.ltc, 0);
      // The decoder knows nothing of segments, so segment is always 0.
      out.push_back(LtcMark{tc.hours, tc.mins, tc.secs, tc.frame, f.ltc.dfbit != 0, f.off_end, 0});
    }
  }
  ltc_decoder_free(dec);
  return out;
}

// A drop-frame mark at 1 h 2 min 3 s frame 4 prints as "01:02:03;04".
std::string mark_text(const LtcMark& m) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d%c%02d", m.hours, m.minutes, m.seconds, m.drop_frame ? ';' : ':',
                m.frames);
  return text;
}

LtcMark mark_of(const WorkerCommand::Timecode& tc) {
  // end and segment are left at 0, so compare these marks with same_time.
  return LtcMark{static_cast<int>(tc.hours), static_cast<int>(tc.minutes), static_cast<int>(tc.seconds),
                 static_cast<int>(tc.frames), tc.drop_frame, 0, 0};
}

bool same_time(const LtcMark& a, const LtcMark& b) {
  return a.hours == b.hours && a.minutes == b.minutes && a.seconds == b.seconds && a.frames == b.frames &&
         a.drop_frame == b.drop_frame;
}

std::string wav_file_bytes(const std::vector<float>& interleaved, unsigned channels, unsigned sample_rate,
                           WavEncoding encoding) {
  const unsigned bytes_per_sample = encoding == WavEncoding::Float32 ? 4 : 2;
  const auto data_size = static_cast<std::uint32_t>(interleaved.size() * bytes_per_sample);
  // Float files carry the 2-byte extension size (0) that the format expects.
  const bool is_float = encoding == WavEncoding::Float32;
  const std::uint32_t fmt_size = is_float ? 18 : 16;
  std::string s = "RIFF";
  // The RIFF size counts everything after its own 8 bytes: "WAVE", the fmt chunk with its header,
  // the data header and the data. For 1000 float samples that is 4 + 26 + 8 + 4000 = 4038.
  put_u32(s, 4 + (8 + fmt_size) + 8 + data_size);
  s += "WAVEfmt ";
  put_u32(s, fmt_size);
  // Format tag 3 is IEEE float and 1 is integer PCM.
  put_u16(s, encoding == WavEncoding::Float32 ? 3 : 1);
  put_u16(s, channels);
  put_u32(s, sample_rate);
  // Byte rate and block align: stereo float at 48 kHz gives 384000 and 8.
  put_u32(s, sample_rate * channels * bytes_per_sample);
  put_u16(s, channels * bytes_per_sample);
  put_u16(s, bytes_per_sample * 8);
  if (is_float) put_u16(s, 0);
  s += "data";
  put_u32(s, data_size);
  for (float x : interleaved) {
    if (encoding == WavEncoding::Float32) {
      std::uint32_t bits;
      // Copies the float's bit pattern, which put_u32 writes little-endian whatever the host
      // order.
      std::memcpy(&bits, &x, 4);
      put_u32(s, bits);
    } else {
      // Clamped, then rounded half away from zero: 0.5 becomes 16383.5 and then 16384. Negative
      // values keep their low 16 two's-complement bits.
      const long v = std::lround(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
      put_u16(s, static_cast<unsigned>(v) & 0xffff);
    }
  }
  return s;
}

std::vector<float> on_both_channels(const std::vector<float>& mono) {
  std::vector<float> stereo;
  stereo.reserve(mono.size() * 2);
  // Each mono sample becomes a left and a right sample of the same value.
  for (float x : mono) stereo.insert(stereo.end(), {x, x});
  return stereo;
}

}  // namespace orvane::test
