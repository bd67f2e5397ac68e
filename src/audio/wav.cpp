#include "audio/wav.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

#include "audio/sample_convert.h"
#include "i18n/messages.h"
#include "i18n/system_texts.h"
#include "i18n/tr.h"
#include "platform/file_io.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/thread_priority.h"
#include "platform/utf8_path.h"

namespace orvane {

namespace {

// What a capture device can give: a header outside these bounds is not a
// recording but a broken or hostile file (a rate of 4 GHz would make the
// feeder spin, 65,535 channels would fill memory).
constexpr std::uint32_t kMinSampleRate = 8'000;
constexpr std::uint32_t kMaxSampleRate = 384'000;
constexpr std::uint16_t kMaxChannels = 64;

// The chunk walk reads the file through a window of this size, so a file of
// many small chunks costs few reads.
constexpr std::size_t kWalkWindow = 64 * 1024;

std::uint16_t u16_at(const unsigned char* b) { return static_cast<std::uint16_t>(b[0] | (b[1] << 8)); }

std::uint32_t u32_at(const unsigned char* b) {
  return static_cast<std::uint32_t>(u16_at(b)) | (static_cast<std::uint32_t>(u16_at(b + 2)) << 16);
}

// The file's bytes as the chunk walk needs them: from memory, or from the
// open file through a window.
class ByteSource {
 public:
  explicit ByteSource(std::string_view bytes) : memory_(bytes), size_(bytes.size()) {}
  ByteSource(File& file, std::uint64_t size) : file_(&file), size_(size) {}

  std::uint64_t size() const { return size_; }
  // errno of the failed read (EIO when the file turned out shorter).
  int error() const { return error_; }

  // `n` bytes at `offset` (within size()), or false when they cannot be read.
  bool read(std::uint64_t offset, std::size_t n, unsigned char* out) {
    if (!file_) {
      std::memcpy(out, memory_.data() + offset, n);
      return true;
    }
    if (offset < window_start_ || offset + n > window_start_ + window_.size()) {
      window_.resize(kWalkWindow);
      const auto got = file_->read_at(offset, window_.data(), window_.size());
      if (!got) {
        error_ = got.error();
        window_.clear();
        return false;
      }
      window_.resize(*got);
      window_start_ = offset;
      if (window_.size() < n) {
        error_ = EIO;
        return false;
      }
    }
    std::memcpy(out, window_.data() + (offset - window_start_), n);
    return true;
  }

 private:
  std::string_view memory_;
  File* file_ = nullptr;
  std::uint64_t size_ = 0;
  std::vector<unsigned char> window_;
  std::uint64_t window_start_ = 0;
  int error_ = 0;
};

// Where the samples are and how they are coded.
struct WavLayout {
  std::uint16_t format = 0;
  std::uint16_t channels = 0;
  std::uint32_t sample_rate = 0;
  std::uint16_t bits = 0;
  std::uint64_t data_offset = 0;
  std::uint64_t sample_count = 0;
  // The data chunk's size as its header gives it, when the file ends before
  // that (the samples are cut at the end of the file).
  std::optional<std::uint64_t> claimed_data_bytes;
};

// A failure of the walk: a message, or the errno of a read that failed.
struct WalkError {
  std::string message;
  int read_errno = 0;
};

Result<WavLayout, WalkError> walk_chunks(ByteSource& src) {
  const auto not_wav = [] { return WalkError{std::string(tr("不是 wav 檔", "Not a wav file"))}; };
  const auto read_failed = [&] { return WalkError{{}, src.error()}; };
  const std::uint64_t size = src.size();
  unsigned char head[16];
  if (size < 12) return fail(not_wav());
  if (!src.read(0, 12, head)) return fail(read_failed());
  if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0) return fail(not_wav());

  bool have_fmt = false;
  bool fmt_short = false;
  bool fmt_overrun = false;
  bool have_data = false;
  WavLayout layout;
  std::uint64_t data_bytes = 0;

  std::uint64_t pos = 12;
  while (pos <= size && size - pos >= 8) {
    if (!src.read(pos, 8, head)) return fail(read_failed());
    const bool is_fmt = std::memcmp(head, "fmt ", 4) == 0;
    const bool is_data = std::memcmp(head, "data", 4) == 0;
    const std::uint32_t chunk_size = u32_at(head + 4);
    const std::uint64_t body = pos + 8;
    if (chunk_size > size - body) {
      // A chunk running past the end ends the walk; sample data is cut there.
      // A format chunk that does so is named as the cause.
      fmt_overrun = is_fmt;
      if (is_data) {
        have_data = true;
        layout.data_offset = body;
        data_bytes = size - body;
        layout.claimed_data_bytes = chunk_size;
      }
      break;
    }
    if (is_fmt) {
      have_fmt = true;
      fmt_short = chunk_size < 16;
      if (!fmt_short) {
        if (!src.read(body, 16, head)) return fail(read_failed());
        layout.format = u16_at(head);
        layout.channels = u16_at(head + 2);
        layout.sample_rate = u32_at(head + 4);
        layout.bits = u16_at(head + 14);
      }
    } else if (is_data) {
      have_data = true;
      layout.data_offset = body;
      data_bytes = chunk_size;
    }
    pos = body + chunk_size + (chunk_size & 1u);
  }

  if (!have_fmt && fmt_overrun) {
    return fail(WalkError{std::string(tr("wav 的 fmt 區塊長度超出檔案結尾", "wav fmt chunk runs past the end of the file"))});
  }
  if (!have_fmt) return fail(WalkError{std::string(tr("wav 沒有 fmt 區塊", "wav has no fmt chunk"))});
  if (fmt_short) return fail(WalkError{std::string(tr("wav 的 fmt 區塊太短", "wav fmt chunk is too short"))});
  if (!have_data) return fail(WalkError{std::string(tr("wav 沒有 data 區塊", "wav has no data chunk"))});
  const bool supported = (layout.format == 1 && (layout.bits == 16 || layout.bits == 24 || layout.bits == 32)) ||
                         (layout.format == 3 && layout.bits == 32);
  if (!supported) return fail(WalkError{tr_format_unsupported_wav_format(layout.format, layout.bits)});
  if (layout.channels == 0 || layout.channels > kMaxChannels) {
    return fail(WalkError{tr_format_unsupported_wav_channels(layout.channels)});
  }
  layout.sample_count = data_bytes / (layout.bits / 8u);
  if (layout.sample_count == 0) return fail(WalkError{std::string(tr("wav 是空的", "wav is empty"))});
  if (layout.sample_rate < kMinSampleRate || layout.sample_rate > kMaxSampleRate) {
    return fail(WalkError{tr_format_unsupported_wav_rate(layout.sample_rate)});
  }
  return layout;
}

// Converts `n` samples of the file's coding to 32-bit float.
void convert_samples(std::uint16_t format, std::uint16_t bits, const unsigned char* p, std::size_t n, float* out) {
  if (format == 3) {
    for (std::size_t i = 0; i < n; ++i) {
      const std::uint32_t u = u32_at(p + 4 * i);
      std::memcpy(&out[i], &u, 4);
    }
  } else if (bits == 16) {
    for (std::size_t i = 0; i < n; ++i) out[i] = sample_from_i16(static_cast<std::int16_t>(u16_at(p + 2 * i)));
  } else if (bits == 24) {
    for (std::size_t i = 0; i < n; ++i) {
      out[i] = sample_from_i24(i24_from_bytes(p[3 * i], p[3 * i + 1], p[3 * i + 2]));
    }
  } else {
    for (std::size_t i = 0; i < n; ++i) out[i] = sample_from_i32(static_cast<std::int32_t>(u32_at(p + 4 * i)));
  }
}

std::string cannot_read(const std::filesystem::path& path, int err) {
  return tr_format_cannot_read_file(utf8_of(path), system_error_text(err));
}

}  // namespace

// Builds WavSamples from a checked layout; the only way one comes to hold a
// file.
struct WavOpener {
  static WavData make(const WavLayout& layout, File file, std::string bytes) {
    WavData wav;
    wav.channels = layout.channels;
    wav.sample_rate = layout.sample_rate;
    if (layout.claimed_data_bytes) wav.claimed_samples = *layout.claimed_data_bytes / (layout.bits / 8u);
    WavSamples& s = wav.samples;
    s.file_ = std::move(file);
    s.bytes_ = std::move(bytes);
    s.offset_ = layout.data_offset;
    s.count_ = layout.sample_count;
    s.format_ = layout.format;
    s.bits_ = layout.bits;
    return wav;
  }
};

WavSamples::WavSamples(WavSamples&& other) noexcept
    : file_(std::move(other.file_)),
      bytes_(std::move(other.bytes_)),
      offset_(other.offset_),
      count_(std::exchange(other.count_, 0)),
      format_(other.format_),
      bits_(other.bits_),
      raw_(std::move(other.raw_)) {}

WavSamples& WavSamples::operator=(WavSamples&& other) noexcept {
  if (this != &other) {
    file_ = std::move(other.file_);
    bytes_ = std::move(other.bytes_);
    offset_ = other.offset_;
    count_ = std::exchange(other.count_, 0);
    format_ = other.format_;
    bits_ = other.bits_;
    raw_ = std::move(other.raw_);
  }
  return *this;
}

bool WavSamples::read(std::uint64_t first, std::size_t count, float* out) {
  const std::size_t width = bits_ / 8u;
  const std::uint64_t offset = offset_ + first * width;
  std::size_t whole = 0;
  if (!file_.is_open()) {
    // Held in memory: always all there.
    convert_samples(format_, bits_, reinterpret_cast<const unsigned char*>(bytes_.data()) + offset, count, out);
    return true;
  }
  // Read from the file at each block rather than mapped: a file cut short
  // on disk then gives a short read here, where a mapping would raise SIGBUS
  // at the first sample past the new end.
  if (raw_.size() < count * width) raw_.resize(count * width);
  const auto got = file_.read_at(offset, raw_.data(), count * width);
  if (got) whole = *got / width;
  convert_samples(format_, bits_, raw_.data(), whole, out);
  std::fill(out + whole, out + count, 0.0f);
  return whole == count;
}

Result<WavData> parse_wav(std::string bytes) {
  ByteSource src{std::string_view(bytes)};
  auto layout = walk_chunks(src);
  if (!layout) return fail(std::move(layout.error().message));
  return WavOpener::make(*layout, File(), std::move(bytes));
}

Result<WavData> read_wav(const std::filesystem::path& path) {
  // Only a regular file: a FIFO would keep the caller waiting for a writer,
  // and a device could be read without end.
  auto file = open_regular_file(path);
  if (!file) return fail(tr_format_cannot_read_file(utf8_of(path), regular_file_error_text(file.error())));
  const auto info = file->info();
  if (!info) return fail(cannot_read(path, info.error()));
  ByteSource src(*file, info->size);
  auto layout = walk_chunks(src);
  if (!layout) {
    if (layout.error().message.empty()) return fail(cannot_read(path, layout.error().read_errno));
    return fail(std::move(layout.error().message));
  }
  // The blocks are read in order: let the system read ahead generously.
  file->expect_sequential_reads();
  return WavOpener::make(*layout, std::move(*file), {});
}

Result<AudioInput> start_wav_source(const std::filesystem::path& path, std::vector<LtcInput> inputs, double fps,
                                    CommandSender sender) {
  auto wav = read_wav(path);
  if (!wav) return fail(std::move(wav.error()));
  auto stop = std::make_shared<std::atomic<bool>>(false);
  const std::uint64_t channels = wav->channels;
  const std::uint32_t sample_rate = wav->sample_rate;
  if (wav->claimed_samples) {
    // What is there plays, and loops sooner than the header says.
    const auto seconds = [&](std::uint64_t samples) {
      return static_cast<double>(samples) / static_cast<double>(channels) / static_cast<double>(sample_rate);
    };
    (void)sender.send(WorkerCommand::Log{
        tr_format_wav_shorter_than_header(seconds(wav->samples.size()), seconds(*wav->claimed_samples)), true});
  }
  AudioFeed feed = build_audio_feed(std::move(inputs), fps, timecode_sink(sender));
  WavFeederState state{std::move(feed), std::move(sender), std::move(wav->samples), stop, channels, sample_rate};
  std::thread thread;
  try {
    thread = std::thread(wav_feed_thread, std::move(state));
  } catch (const std::system_error& e) {
    return fail(error_code_text(e.code()));
  }
  std::string name = tr_format_file_source(utf8_of(path.filename()));
  return AudioInput(WavFeeder{std::move(stop), std::move(thread)}, std::move(name), channels, sample_rate);
}

std::uint64_t feed_due_blocks(WavSamples& samples, std::uint64_t block, std::uint64_t due, std::uint64_t fed,
                              std::vector<float>& buffer, const WavBlockSink& sink) {
  const std::uint64_t count = samples.size();
  if (buffer.size() < block) buffer.resize(block);
  while (due >= fed + block) {
    const std::uint64_t pos = fed % count;
    const std::uint64_t end = std::min(count, pos + block);
    const auto n = static_cast<std::size_t>(end - pos);
    const bool complete = samples.read(pos, n, buffer.data());
    sink(pos, buffer.data(), n, complete);
    fed += n;
  }
  return fed;
}

void wav_feed_thread(WavFeederState state) {
  name_this_thread("ltc-wav");
  // The timecode is only as punctual as this thread. It sleeps between
  // turns, and each turn's work is bounded by the blocks due at its start.
  (void)raise_thread_priority();
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  const std::uint64_t block = static_cast<std::uint64_t>(state.sample_rate / 100) * state.channels;
  std::vector<float> buffer(block);
  // Set once a short block has been reported, cleared by the next whole one.
  bool reported = false;
  const WavBlockSink sink = [&](std::uint64_t, const float* samples, std::size_t n, bool complete) {
    feed_ltc_samples(state.feed, samples, n, state.channels);
    if (complete) {
      reported = false;
    } else if (!reported) {
      reported = true;
      (void)state.sender.send(
          WorkerCommand::Log{std::string(tr("WAV 檔在播放中變短或讀不到了，缺的部分當成靜音",
                                            "The WAV file got shorter or unreadable while playing; the missing part "
                                            "plays as silence")),
                             true});
    }
  };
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
    fed = feed_due_blocks(state.samples, block, due, fed, buffer, sink);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

}  // namespace orvane
