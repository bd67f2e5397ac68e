#include "audio/wav.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "audio/sample_convert.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "platform/files.h"
#include "platform/paths.h"

namespace orvane {

namespace {

// The feeder's block is a hundredth of the sample rate: below this rate it
// would be empty and the feeder would never advance.
constexpr std::uint32_t kMinSampleRate = 100;

std::uint16_t u16_at(std::string_view b, std::size_t i) {
  return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[i]) | (static_cast<std::uint8_t>(b[i + 1]) << 8));
}

std::uint32_t u32_at(std::string_view b, std::size_t i) {
  return static_cast<std::uint32_t>(u16_at(b, i)) | (static_cast<std::uint32_t>(u16_at(b, i + 2)) << 16);
}

}  // namespace

Result<WavData> parse_wav(std::string_view bytes) {
  if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
    return fail(std::string(tr("不是 wav 檔", "Not a wav file")));
  }
  bool have_fmt = false;
  bool fmt_short = false;
  std::uint16_t audio_format = 0;
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t bits = 0;
  bool have_data = false;
  std::string_view data;

  std::size_t pos = 12;
  while (pos <= bytes.size() && bytes.size() - pos >= 8) {
    const std::string_view id = bytes.substr(pos, 4);
    const std::uint32_t size = u32_at(bytes, pos + 4);
    const std::size_t body = pos + 8;
    if (size > bytes.size() - body) {
      // A chunk running past the end ends the walk; sample data is cut there.
      if (id == "data") {
        have_data = true;
        data = bytes.substr(body);
      }
      break;
    }
    if (id == "fmt ") {
      have_fmt = true;
      fmt_short = size < 16;
      if (!fmt_short) {
        audio_format = u16_at(bytes, body);
        channels = u16_at(bytes, body + 2);
        sample_rate = u32_at(bytes, body + 4);
        bits = u16_at(bytes, body + 14);
      }
    } else if (id == "data") {
      have_data = true;
      data = bytes.substr(body, size);
    }
    pos = body + size + (size & 1u);
  }

  if (!have_fmt) return fail(std::string(tr("wav 沒有 fmt 區塊", "wav has no fmt chunk")));
  if (fmt_short) return fail(std::string(tr("wav 的 fmt 區塊太短", "wav fmt chunk is too short")));
  if (!have_data) return fail(std::string(tr("wav 沒有 data 區塊", "wav has no data chunk")));

  WavData wav;
  wav.channels = channels;
  wav.sample_rate = sample_rate;
  const auto* p = reinterpret_cast<const std::uint8_t*>(data.data());
  if (audio_format == 1 && bits == 16) {
    wav.samples.resize(data.size() / 2);
    for (std::size_t i = 0; i < wav.samples.size(); ++i) {
      wav.samples[i] = sample_from_i16(static_cast<std::int16_t>(p[2 * i] | (p[2 * i + 1] << 8)));
    }
  } else if (audio_format == 1 && bits == 24) {
    wav.samples.resize(data.size() / 3);
    for (std::size_t i = 0; i < wav.samples.size(); ++i) {
      wav.samples[i] = sample_from_i24(i24_from_bytes(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
    }
  } else if (audio_format == 1 && bits == 32) {
    wav.samples.resize(data.size() / 4);
    for (std::size_t i = 0; i < wav.samples.size(); ++i) {
      wav.samples[i] = sample_from_i32(static_cast<std::int32_t>(u32_at(data, 4 * i)));
    }
  } else if (audio_format == 3 && bits == 32) {
    wav.samples.resize(data.size() / 4);
    for (std::size_t i = 0; i < wav.samples.size(); ++i) {
      const std::uint32_t u = u32_at(data, 4 * i);
      std::memcpy(&wav.samples[i], &u, 4);
    }
  } else {
    return fail(tr_format_unsupported_wav_format(audio_format, bits));
  }
  if (wav.channels == 0 || wav.samples.empty()) return fail(std::string(tr("wav 是空的", "wav is empty")));
  if (wav.sample_rate < kMinSampleRate) {
    return fail(std::string(tr("wav 的取樣率低於 100 Hz", "wav sample rate is below 100 Hz")));
  }
  return wav;
}

Result<WavData> read_wav(const std::filesystem::path& path) {
  auto bytes = read_whole_file(path);
  if (!bytes.ok()) return fail(tr_format_cannot_read_file(path.string(), system_error_text(bytes.error())));
  return parse_wav(*bytes);
}

Result<AudioInput> start_wav_source(const std::filesystem::path& path, std::vector<LtcInput> inputs, double fps,
                                    CommandSender sender) {
  auto wav = read_wav(path);
  if (!wav) return fail(std::move(wav.error()));
  auto stop = std::make_shared<std::atomic<bool>>(false);
  const std::uint64_t channels = wav->channels;
  const std::uint32_t sample_rate = wav->sample_rate;
  WavFeederState state{build_audio_feed(std::move(inputs), fps, std::move(sender)), std::move(wav->samples), stop,
                       channels, sample_rate};
  std::thread thread;
  try {
    thread = std::thread(wav_feed_thread, std::move(state));
  } catch (const std::system_error& e) {
    return fail(e.code().message());
  }
  std::string name = tr_format_file_source(path_text(path.filename()));
  return AudioInput(WavFeeder{std::move(stop), std::move(thread)}, std::move(name), channels, sample_rate);
}

void wav_feed_thread(WavFeederState state) {
  pthread_setname_np(pthread_self(), "ltc-wav");
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const std::uint64_t count = state.samples.size();
  const std::uint64_t block = static_cast<std::uint64_t>(state.sample_rate / 100) * state.channels;
  std::uint64_t fed = 0;
  while (!state.stop->load()) {
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    const double due_samples =
        std::floor(static_cast<double>(state.sample_rate) * elapsed) * static_cast<double>(state.channels);
    std::uint64_t due = 0;
    if (due_samples >= 18446744073709551616.0) {
      due = UINT64_MAX;
    } else if (due_samples > 0.0) {
      due = static_cast<std::uint64_t>(due_samples);
    }
    while (due >= fed + block) {
      const std::uint64_t pos = fed % count;
      const std::uint64_t end = std::min(count, pos + block);
      feed_ltc_samples(state.feed, state.samples.data() + pos, end - pos, state.channels);
      fed += end - pos;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace orvane
