#pragma once

// Long WAV files of LTC for the benchmarks, written at run time into a temp
// folder (never kept): 16-bit PCM at 48 kHz, 25 fps timecode from
// 00:00:00:00 at -6 dBFS encoded by libltc, on the first channel; further
// channels are silent.

#include <ltc.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace orvane::bench {

inline void put_le(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Writes `seconds` of LTC (whole frames) and returns false on a write error.
inline bool write_ltc_wav(const std::filesystem::path& path, double seconds, unsigned channels) {
  constexpr unsigned kRate = 48000;
  constexpr double kFps = 25.0;
  const auto frames = static_cast<std::uint64_t>(seconds * kFps);
  const std::uint64_t samples_per_frame = kRate / 25;
  const std::uint64_t data_bytes = frames * samples_per_frame * channels * 2;
  if (data_bytes > 0xffffffffull - 36) return false;

  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::string header = "RIFF";
  put_le(header, static_cast<std::uint32_t>(36 + data_bytes), 4);
  header += "WAVEfmt ";
  put_le(header, 16, 4);
  put_le(header, 1, 2);
  put_le(header, channels, 2);
  put_le(header, kRate, 4);
  put_le(header, kRate * channels * 2, 4);
  put_le(header, channels * 2, 2);
  put_le(header, 16, 2);
  header += "data";
  put_le(header, static_cast<std::uint32_t>(data_bytes), 4);
  out.write(header.data(), static_cast<std::streamsize>(header.size()));

  LTCEncoder* enc = ltc_encoder_create(kRate, kFps, LTC_TV_625_50, 0);
  ltc_encoder_set_volume(enc, 0.0);
  const double gain = std::pow(10.0, -6.0 / 20.0) / 127.0 * 32767.0;
  std::vector<ltcsnd_sample_t> buf(static_cast<std::size_t>(ltc_encoder_get_buffersize(enc)));
  SMPTETimecode tc{};
  ltc_encoder_set_timecode(enc, &tc);
  std::string block;
  for (std::uint64_t f = 0; f < frames; ++f) {
    ltc_encoder_encode_frame(enc);
    const int n = ltc_encoder_copy_buffer(enc, buf.data());
    // libltc's frames at 48 kHz and 25 fps are 1920 samples each.
    for (int i = 0; i < n && i < static_cast<int>(samples_per_frame); ++i) {
      const auto v = static_cast<std::int16_t>(std::lround((static_cast<double>(buf[i]) - 128.0) * gain));
      put_le(block, static_cast<std::uint16_t>(v), 2);
      for (unsigned c = 1; c < channels; ++c) put_le(block, 0, 2);
    }
    for (int i = n; i < static_cast<int>(samples_per_frame); ++i) put_le(block, 0, static_cast<int>(2 * channels));
    ltc_encoder_inc_timecode(enc);
    if (block.size() >= (1u << 20) || f + 1 == frames) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  ltc_encoder_free(enc);
  out.flush();
  return static_cast<bool>(out);
}

// A folder under the system's temp folder, removed with its files at the end.
class TempFolder {
 public:
  explicit TempFolder(const std::string& name)
      : path_(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace orvane::bench
