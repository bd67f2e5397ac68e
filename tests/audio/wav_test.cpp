// The WAV test input: reading files (hand-made chunk layouts, and sox's
// variants of a libltc signal) and feeding them to the decoders in real time.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/sample_convert.h"
#include "audio/wav.h"
#include "i18n/language_guard.h"
#include "ltc/decoder.h"
#include "support/ltc_fixture.h"
#include "support/hostile_files.h"
#include "support/peers.h"
#include "support/sox.h"
#include "support/temp_dir.h"
#include "support/test_pipe.h"
#include "worker/commands.h"

namespace orvane::test {
namespace {

std::string le16(unsigned v) { return {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)}; }
std::string le32(std::uint32_t v) { return le16(v & 0xffff) + le16(v >> 16); }

// A chunk; `declared` overrides the size field.
std::string chunk(const std::string& id, const std::string& body, std::optional<std::uint32_t> declared = {}) {
  return id + le32(declared ? *declared : static_cast<std::uint32_t>(body.size())) + body;
}

std::string fmt(unsigned format, unsigned channels, std::uint32_t rate, unsigned bits) {
  const unsigned block = channels * bits / 8;
  return chunk("fmt ", le16(format) + le16(channels) + le32(rate) + le32(rate * block) + le16(block) + le16(bits));
}

std::string riff(const std::string& chunks) { return "RIFF" + le32(4 + static_cast<std::uint32_t>(chunks.size())) + "WAVE" + chunks; }

std::string pcm16(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s += le16(static_cast<unsigned>(v) & 0xffff);
  return s;
}

std::string f32(std::initializer_list<float> values) {
  std::string s;
  for (float v : values) {
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    s += le32(u);
  }
  return s;
}

const std::string kPad(1, '\0');

// Every sample the file holds, as the feeder reads them.
std::vector<float> all_samples(WavData& wav) {
  std::vector<float> out(wav.samples.size());
  EXPECT_TRUE(wav.samples.read(0, out.size(), out.data()));
  return out;
}

struct ParseCase {
  const char* name;
  std::string bytes;
  const char* error;  // null: success with the values below
  std::vector<float> samples{};
  std::uint64_t channels = 0;
  std::uint32_t rate = 0;
  std::optional<std::uint64_t> claimed{};  // the sample count a cut data chunk claims
};

TEST(WavRead, WalksChunksConvertsSamplesAndRefusesWhatItCannotPlay) {
  test::LanguageGuard zh(Language::TraditionalChinese);
  const std::string good_fmt = fmt(1, 1, 48000, 16);
  const ParseCase cases[] = {
      {"shorter than 12 bytes", std::string("RIFF\0\0\0\0WAV", 11), "不是 wav 檔"},
      {"no WAVE marker", "RIFF" + le32(4) + "AVI " + good_fmt, "不是 wav 檔"},
      {"no RIFF marker", "RIFX" + le32(4) + "WAVE" + good_fmt, "不是 wav 檔"},
      {"no fmt chunk", riff(chunk("data", pcm16({1, 2}))), "wav 沒有 fmt 區塊"},
      {"no data chunk", riff(good_fmt + chunk("LIST", "abcd")), "wav 沒有 data 區塊"},
      // A format chunk shorter than 16 bytes is never read past its end.
      {"format chunk of 14 bytes", riff(chunk("fmt ", le16(1) + le16(1) + le32(48000) + le32(96000) + le16(2)) +
                                        chunk("data", pcm16({1, 2}))),
       "wav 的 fmt 區塊太短"},
      {"format chunk of 4 bytes at the very end", riff(chunk("data", pcm16({1})) + chunk("fmt ", le16(1) + le16(1))),
       "wav 的 fmt 區塊太短"},
      {"a later whole format chunk counts", riff(chunk("fmt ", "abcd") + good_fmt + chunk("data", pcm16({16384}))),
       nullptr, {0.5f}, 1, 48000},
      // A format chunk whose size runs past the end is named as the cause.
      {"format chunk running past the end", riff(chunk("data", pcm16({1})) + chunk("fmt ", "ab", 16)),
       "wav 的 fmt 區塊長度超出檔案結尾"},
      {"format chunk size 0xFFFFFFF0",
       riff(chunk("fmt ", le16(1) + le16(1) + le32(48000) + le32(96000) + le16(2) + le16(16), 0xFFFFFFF0u) +
            chunk("data", pcm16({1}))),
       "wav 的 fmt 區塊長度超出檔案結尾"},
      // Rates and channel counts outside what any capture device gives.
      {"sample rate 0 Hz", riff(fmt(1, 1, 0, 16) + chunk("data", pcm16({1}))), "不支援的 wav 取樣率（0 Hz）"},
      {"sample rate 7,999 Hz", riff(fmt(1, 1, 7999, 16) + chunk("data", pcm16({1}))), "不支援的 wav 取樣率（7999 Hz）"},
      {"sample rate 8,000 Hz", riff(fmt(1, 1, 8000, 16) + chunk("data", pcm16({-32768}))), nullptr, {-1.0f}, 1, 8000},
      {"sample rate 384,000 Hz", riff(fmt(1, 1, 384000, 16) + chunk("data", pcm16({-32768}))), nullptr, {-1.0f}, 1,
       384000},
      {"sample rate 384,001 Hz", riff(fmt(1, 1, 384001, 16) + chunk("data", pcm16({1}))),
       "不支援的 wav 取樣率（384001 Hz）"},
      {"sample rate 4,294,967,295 Hz", riff(fmt(1, 1, 0xFFFFFFFFu, 16) + chunk("data", pcm16({1}))),
       "不支援的 wav 取樣率（4294967295 Hz）"},
      {"64 channels", riff(fmt(3, 64, 48000, 32) + chunk("data", f32({0.5f}))), nullptr, {0.5f}, 64, 48000},
      {"65 channels", riff(fmt(1, 65, 48000, 16) + chunk("data", pcm16({1}))), "不支援的 wav 聲道數（65）"},
      {"65,535 channels", riff(fmt(1, 65535, 48000, 16) + chunk("data", pcm16({1}))), "不支援的 wav 聲道數（65535）"},
      {"8-bit PCM", riff(fmt(1, 1, 8000, 8) + chunk("data", "ab")), "不支援的 wav 格式（format 1，8 bit）"},
      {"extensible", riff(fmt(65534, 2, 48000, 24) + chunk("data", "abcdef")), "不支援的 wav 格式（format 65534，24 bit）"},
      {"64-bit float", riff(fmt(3, 1, 48000, 64) + chunk("data", "abcdefgh")), "不支援的 wav 格式（format 3，64 bit）"},
      // No channels is a fault of the header, not an empty file.
      {"no channels", riff(fmt(1, 0, 48000, 16) + chunk("data", pcm16({1}))), "不支援的 wav 聲道數（0）"},
      {"no samples", riff(good_fmt + chunk("data", "")), "wav 是空的"},
      {"less than one sample", riff(good_fmt + chunk("data", "a") + kPad), "wav 是空的"},
      {"16-bit limits", riff(good_fmt + chunk("data", pcm16({-32768, 32767, 0, 1}))), nullptr,
       {-1.0f, 32767.0f / 32768.0f, 0.0f, 1.0f / 32768.0f}, 1, 48000},
      {"24-bit", riff(fmt(1, 1, 44100, 24) + chunk("data", std::string("\x00\x00\x80\xff\xff\x7f\x01\x00\x00", 9))),
       nullptr, {-1.0f, 8388607.0f / 8388608.0f, 1.0f / 8388608.0f}, 1, 44100},
      {"32-bit", riff(fmt(1, 1, 96000, 32) + chunk("data", le32(0x80000000u) + le32(0x7fffffffu) + le32(0x40000000u))),
       nullptr, {-1.0f, 1.0f, 0.5f}, 1, 96000},
      {"float unchanged", riff(fmt(3, 2, 48000, 32) + chunk("data", f32({0.25f, -1.5f}))), nullptr, {0.25f, -1.5f}, 2,
       48000},
      {"data claiming more than the file holds", riff(good_fmt) + chunk("data", pcm16({16384, -16384}), 1000), nullptr,
       {0.5f, -0.5f}, 1, 48000, 500},
      {"24-bit data claiming more, cut inside a sample",
       riff(fmt(1, 2, 44100, 24)) + chunk("data", std::string("\x00\x00\x80\x01\x00", 5), 3000), nullptr, {-1.0f}, 2,
       44100, 1000},
      {"odd chunk followed by a pad byte", riff(chunk("LIST", "abc") + kPad + good_fmt + chunk("data", pcm16({8192}))),
       nullptr, {0.25f}, 1, 48000},
      {"format after data", riff(chunk("data", pcm16({8192})) + good_fmt), nullptr, {0.25f}, 1, 48000},
      {"last data chunk counts", riff(good_fmt + chunk("data", pcm16({1})) + chunk("data", pcm16({-8192}))), nullptr,
       {-0.25f}, 1, 48000},
      {"trailing partial sample ignored", riff(good_fmt + chunk("data", pcm16({8192, 8192}) + "x") + kPad), nullptr,
       {0.25f, 0.25f}, 1, 48000},
      {"samples need not fill the last frame", riff(fmt(1, 2, 48000, 16) + chunk("data", pcm16({1, 2, 3}))), nullptr,
       {1.0f / 32768, 2.0f / 32768, 3.0f / 32768}, 2, 48000},
  };
  // The same from memory and from a file on disk, which is read block by
  // block through a window.
  TempDir dir;
  for (const ParseCase& c : cases) {
    for (const bool from_disk : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (from_disk ? " (file)" : " (memory)"));
      write_file(dir / "case.wav", c.bytes);
      auto wav = from_disk ? read_wav(dir / "case.wav") : parse_wav(c.bytes);
      if (c.error) {
        ASSERT_FALSE(wav.ok());
        EXPECT_EQ(wav.error(), c.error);
        continue;
      }
      ASSERT_TRUE(wav.ok()) << wav.error();
      EXPECT_EQ(all_samples(*wav), c.samples);
      EXPECT_EQ(wav->channels, c.channels);
      EXPECT_EQ(wav->sample_rate, c.rate);
      EXPECT_EQ(wav->claimed_samples, c.claimed);
    }
  }
}

// Chunks before the data that span more than the reader's window.
std::string long_wav_bytes() {
  std::string many;
  for (int i = 0; i < 20000; ++i) many += chunk("junk", "x") + kPad;  // 10 bytes each, 200 kB
  return riff(many + fmt(1, 1, 48000, 16) + chunk("LIST", std::string(100000, 'y')) +
              chunk("data", pcm16({8192, -16384})));
}

TEST(WavRead, FindsChunksPastTheReadWindow) {
  TempDir dir;
  write_file(dir / "long.wav", long_wav_bytes());
  auto wav = read_wav(dir / "long.wav");
  ASSERT_TRUE(wav.ok()) << wav.error();
  EXPECT_EQ(all_samples(*wav), (std::vector<float>{0.25f, -0.5f}));
}

// Only a regular file is read: a FIFO is not waited on, a device not read
// without end, and a file of gigabytes is opened by its headers alone.
TEST(WavRead, ReadsOnlyRegularFilesAndNeverWholeIntoMemory) {
  test::LanguageGuard zh(Language::TraditionalChinese);
  TempDir dir;
  // The huge file: a header whose data chunk claims 4 GiB less 16 bytes,
  // which the sparse file holds.
  constexpr std::uint32_t kHugeData = 0xFFFFFFF0u;
  std::vector<HostileFile> files = make_hostile_files(dir.path(), "ltc.wav", 0);
  for (HostileFile& f : files) {
    if (f.kind != HostileKind::Huge) continue;
    write_file(f.path, riff(fmt(1, 1, 48000, 16)) + "data" + le32(kHugeData));
    std::filesystem::resize_file(f.path, 44 + std::uint64_t{kHugeData});
  }
  for (const HostileFile& f : files) {
    SCOPED_TRACE(f.what);
    std::optional<Result<WavData>> wav;
    ASSERT_TRUE(returns_within([&] { wav.emplace(read_wav(f.path)); }, files, std::chrono::seconds(10)))
        << "the read waited";
    switch (f.kind) {
      case HostileKind::Fifo:
      case HostileKind::Device:
        ASSERT_FALSE(wav->ok());
        EXPECT_EQ(wav->error(), "讀不到 " + f.path.string() + "：不是一般檔案");
        break;
      case HostileKind::Folder:
        ASSERT_FALSE(wav->ok());
        EXPECT_EQ(wav->error(), "讀不到 " + f.path.string() + "：Is a directory");
        break;
      case HostileKind::Huge:
        ASSERT_TRUE(wav->ok()) << wav->error();
        EXPECT_EQ((*wav)->samples.size(), kHugeData / 2);
        EXPECT_EQ((*wav)->claimed_samples, std::nullopt);
        break;
    }
  }
}

TEST(WavRead, ReportsFilesThatCannotBeReadAndSpeaksTheUiLanguage) {
  test::LanguageGuard lang(Language::TraditionalChinese);
  TempDir dir;
  const auto missing = dir / "missing.wav";
  auto r = read_wav(missing);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "讀不到 " + missing.string() + "：No such file or directory");
  r = read_wav(dir.path());
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "讀不到 " + dir.path().string() + "：Is a directory");

  lang.set(Language::English);
  write_file(dir / "x.wav", riff(fmt(1, 1, 8000, 8) + chunk("data", "ab")));
  r = read_wav(dir / "x.wav");
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "Unsupported wav format (format 1, 8 bit)");
  r = read_wav(missing);
  EXPECT_EQ(r.error(), "Cannot read " + missing.string() + ": No such file or directory");
}

TEST(WavRead, SampleConversionsArePure) {
  EXPECT_EQ(sample_from_i16(-32768), -1.0f);
  EXPECT_EQ(sample_from_i16(32767), 32767.0f / 32768.0f);
  EXPECT_EQ(sample_from_i24(i24_from_bytes(0x00, 0x00, 0x80)), -1.0f);
  EXPECT_EQ(sample_from_i24(i24_from_bytes(0xff, 0xff, 0xff)), -1.0f / 8388608.0f);
  EXPECT_EQ(sample_from_i32(std::numeric_limits<std::int32_t>::min()), -1.0f);
  // 2^31 - 1 rounds to 2^31 as a float first.
  EXPECT_EQ(sample_from_i32(std::numeric_limits<std::int32_t>::max()), 1.0f);
  EXPECT_EQ(sample_from_i32(1), 1.0f / 2147483648.0f);
}

// Decodes mono samples and returns the frames sent, as text.
std::vector<std::string> decode(const std::vector<float>& samples) {
  auto [tx, rx] = make_command_channel();
  AudioFeed feed = build_audio_feed({LtcInput{std::make_shared<LtcStats>(), 0, 0}}, 25, timecode_sink(tx));
  feed_ltc_samples(feed, samples.data(), samples.size(), 1);
  std::vector<std::string> out;
  WorkerCommand cmd;
  while (rx.try_recv(cmd) == RecvStatus::Value) {
    const auto* tc = cmd.get_if<WorkerCommand::Timecode>();
    out.push_back(mark_text(mark_of(*tc)));
  }
  return out;
}

TEST(WavRead, ReadsTheVariantsSoxWritesAndRefusesTheOthers) {
  ORVANE_SKIP_WITHOUT_PEERS();
  test::LanguageGuard zh(Language::TraditionalChinese);
  LtcSignalPlan plan;
  plan.sample_rate = 44100;
  plan.segments = {LtcSegment{10, 0, 0, 0, 15, 0.05}};
  plan.dbfs = -6;
  const LtcSignal signal = make_ltc_signal(plan);
  TempDir dir;
  const auto source = dir / "ltc.wav";
  write_file(source, wav_file_bytes(signal.samples, 1, 44100, WavEncoding::Float32));
  const std::vector<std::string> expected = decode(signal.samples);
  ASSERT_EQ(expected.size(), 14u);

  struct Variant {
    const char* name;
    std::vector<std::string> sox_args;
    const char* error;
    float tolerance;
  };
  const Variant variants[] = {
      {"16-bit PCM", {"-t", "wavpcm", "-b", "16"}, nullptr, 2.0f / 32768},
      {"24-bit PCM", {"-t", "wavpcm", "-b", "24"}, nullptr, 2.0f / 8388608},
      {"32-bit PCM", {"-t", "wavpcm", "-b", "32"}, nullptr, 1e-6f},
      {"32-bit float", {"-t", "wav", "-e", "floating-point", "-b", "32"}, nullptr, 1e-6f},
      {"8-bit PCM", {"-t", "wavpcm", "-b", "8", "-e", "unsigned-integer"}, "不支援的 wav 格式（format 1，8 bit）", 0},
      {"extensible 24-bit", {"-t", "wav", "-b", "24"}, "不支援的 wav 格式（format 65534，24 bit）", 0},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.name);
    const auto out = dir / (std::string(v.name) + ".wav");
    ASSERT_EQ(sox_convert(source, v.sox_args, out), 0);
    auto wav = read_wav(out);
    if (v.error) {
      ASSERT_FALSE(wav.ok());
      EXPECT_EQ(wav.error(), v.error);
      continue;
    }
    ASSERT_TRUE(wav.ok()) << wav.error();
    EXPECT_EQ(wav->channels, 1u);
    EXPECT_EQ(wav->sample_rate, 44100u);
    const std::vector<float> samples = all_samples(*wav);
    ASSERT_EQ(samples.size(), signal.samples.size());
    float worst = 0.0f;
    for (std::size_t i = 0; i < signal.samples.size(); ++i) {
      worst = std::max(worst, std::fabs(samples[i] - signal.samples[i]));
    }
    EXPECT_LE(worst, v.tolerance);
    EXPECT_EQ(decode(samples), expected);
  }
}

// One block as the feeder hands it on.
struct FedBlock {
  std::uint64_t pos = 0;
  std::vector<float> samples;
  bool complete = true;
  bool operator==(const FedBlock&) const = default;
};

void PrintTo(const FedBlock& b, std::ostream* os) {
  *os << "{pos " << b.pos << ", " << b.samples.size() << " samples" << (b.complete ? "" : ", short") << "}";
}

std::vector<FedBlock> feed_blocks(WavSamples& samples, std::uint64_t block, const std::vector<std::uint64_t>& dues) {
  std::vector<FedBlock> out;
  std::vector<float> buffer;
  std::uint64_t fed = 0;
  for (const std::uint64_t due : dues) {
    fed = feed_due_blocks(samples, block, due, fed, buffer,
                          [&](std::uint64_t pos, const float* values, std::size_t n, bool complete) {
                            out.push_back(FedBlock{pos, std::vector<float>(values, values + n), complete});
                          });
  }
  return out;
}

// Turns of a feeder that sees uneven amounts due, over three passes of the
// file.
std::vector<std::uint64_t> uneven_dues(std::uint64_t block, std::uint64_t count) {
  const std::uint64_t steps[] = {0, 1, block - 1, 7 * block + 5, 0, 2 * block, block / 2};
  std::vector<std::uint64_t> dues;
  std::uint64_t due = 0;
  for (std::size_t i = 0; due <= 3 * count; ++i) {
    due += steps[i % std::size(steps)];
    dues.push_back(due);
  }
  return dues;
}

// The feeder reads and converts each block as it is fed. Across the formats,
// the blocks, their samples and the loop are those of the file converted
// whole before playing, with blocks cut at (samples fed) mod (sample count).
TEST(WavFeed, BlocksSamplesAndLoopMatchTheFileConvertedWhole) {
  struct Format {
    const char* name;
    unsigned format;
    unsigned bits;
    unsigned channels;
    bool trailing_part;  // a part of a sample after the last whole one
  };
  const Format formats[] = {
      {"16-bit mono", 1, 16, 1, false},
      {"16-bit stereo", 1, 16, 2, false},
      {"16-bit stereo, trailing half sample", 1, 16, 2, true},
      {"24-bit mono, trailing part", 1, 24, 1, true},
      {"24-bit stereo", 1, 24, 2, false},
      {"32-bit mono", 1, 32, 1, false},
      {"32-bit stereo, trailing part", 1, 32, 2, true},
      {"float mono", 3, 32, 1, false},
      {"float stereo, trailing part", 3, 32, 2, true},
  };
  constexpr std::uint32_t kRate = 8000;  // blocks of 80 frames
  TempDir dir;
  std::uint32_t seed = 12345;
  const auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed;
  };
  for (const Format& f : formats) {
    SCOPED_TRACE(f.name);
    // Not a whole number of blocks; in stereo not even of frames.
    const std::size_t count = 1017 * f.channels + (f.channels - 1);
    std::string data;
    std::vector<float> expected;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint32_t r = next();
      if (f.format == 3) {
        const float v = static_cast<float>(static_cast<std::int32_t>(r)) / 1e9f;
        data += f32({v});
        expected.push_back(v);
      } else if (f.bits == 16) {
        const auto v = static_cast<std::int16_t>(r >> 16);
        data += le16(static_cast<std::uint16_t>(v));
        expected.push_back(static_cast<float>(v / 32768.0));
      } else if (f.bits == 24) {
        const std::int32_t v = static_cast<std::int32_t>(r) >> 8;
        data += le32(static_cast<std::uint32_t>(v)).substr(0, 3);
        expected.push_back(static_cast<float>(v / 8388608.0));
      } else {
        const auto v = static_cast<std::int32_t>(r);
        data += le32(static_cast<std::uint32_t>(v));
        expected.push_back(static_cast<float>(v / 2147483648.0));
      }
    }
    if (f.trailing_part) data += std::string(f.bits / 8 - 1, '\x7f');
    write_file(dir / "f.wav", riff(fmt(f.format, f.channels, kRate, f.bits) + chunk("data", data) +
                                   (data.size() % 2 ? kPad : "")));
    auto wav = read_wav(dir / "f.wav");
    ASSERT_TRUE(wav.ok()) << wav.error();
    ASSERT_EQ(wav->samples.size(), count);

    const std::uint64_t block = kRate / 100 * f.channels;
    const std::vector<std::uint64_t> dues = uneven_dues(block, count);
    std::vector<FedBlock> before;
    std::uint64_t fed = 0;
    for (const std::uint64_t due : dues) {
      while (due >= fed + block) {
        const std::uint64_t pos = fed % count;
        const std::uint64_t end = std::min<std::uint64_t>(count, pos + block);
        before.push_back(FedBlock{pos, std::vector<float>(expected.begin() + static_cast<std::ptrdiff_t>(pos),
                                                          expected.begin() + static_cast<std::ptrdiff_t>(end))});
        fed += end - pos;
      }
    }
    ASSERT_GT(fed, 2 * count);  // it looped twice
    EXPECT_EQ(feed_blocks(wav->samples, block, dues), before);
  }
}

// A file cut short on disk while it plays: what it no longer holds is fed as
// silence and marked, what it still holds plays on, and once it is whole
// again so is every block.
TEST(WavFeed, AFileCutShortOnDiskGivesSilenceWhereItsSamplesWere) {
  TempDir dir;
  const auto path = dir / "cut.wav";
  std::string data;
  for (int i = 0; i < 1000; ++i) data += le16(8192);
  const std::string whole = riff(fmt(1, 1, 8000, 16) + chunk("data", data));
  write_file(path, whole);
  auto wav = read_wav(path);
  ASSERT_TRUE(wav.ok()) << wav.error();
  const std::uint64_t block = 48;

  // Cut inside sample 500 (block 10 holds samples 480 to 527).
  std::filesystem::resize_file(path, 44 + 2 * 500 + 1);
  std::vector<FedBlock> blocks = feed_blocks(wav->samples, block, {2000});
  ASSERT_EQ(blocks.size(), 41u);  // 20 whole blocks, the cut one of 40, and 20 more from the start
  for (std::size_t k = 0; k < blocks.size(); ++k) {
    SCOPED_TRACE(k);
    const FedBlock& b = blocks[k];
    for (std::size_t i = 0; i < b.samples.size(); ++i) {
      ASSERT_EQ(b.samples[i], b.pos + i < 500 ? 0.25f : 0.0f) << b.pos + i;
    }
    EXPECT_EQ(b.complete, b.pos + b.samples.size() <= 500);
  }
  EXPECT_EQ(blocks[20].samples.size(), 40u);
  EXPECT_EQ(blocks[21].pos, 0u);

  // Emptied altogether, then written again whole.
  std::filesystem::resize_file(path, 0);
  blocks = feed_blocks(wav->samples, block, {500});
  ASSERT_FALSE(blocks.empty());
  for (const FedBlock& b : blocks) {
    EXPECT_FALSE(b.complete);
    EXPECT_EQ(b.samples, std::vector<float>(b.samples.size(), 0.0f));
  }
  write_file(path, whole);
  blocks = feed_blocks(wav->samples, block, {500});
  for (const FedBlock& b : blocks) {
    EXPECT_TRUE(b.complete);
    EXPECT_EQ(b.samples, std::vector<float>(b.samples.size(), 0.25f));
  }
}

// The WAV feeder runs in real time, in 10 ms blocks cut at the end of the
// file, loops, and stops when its AudioInput is dropped.
TEST(WavSource, FeedsBlocksInRealTimeLoopsAndStops) {
  test::LanguageGuard zh(Language::TraditionalChinese);
  LtcSignalPlan plan;
  plan.segments = {LtcSegment{3, 0, 0, 0, 12, 0.05}};
  const LtcSignal signal = make_ltc_signal(plan);
  // Stereo: LTC on channel 1, silence on channel 0; 100 frames over whole
  // blocks of 480, so each pass ends with a cut block.
  const std::size_t file_frames = (signal.samples.size() / 480 + 1) * 480 + 100;
  std::vector<float> stereo(file_frames * 2, 0.0f);
  for (std::size_t k = 0; k < signal.samples.size(); ++k) stereo[2 * k + 1] = signal.samples[k];
  TempDir dir;
  write_file(dir / "show ltc.wav", wav_file_bytes(stereo, 2, 48000, WavEncoding::Float32));

  auto [tx, rx] = make_command_channel();
  auto ltc = std::make_shared<LtcStats>();
  auto silent = std::make_shared<LtcStats>();
  const auto start = std::chrono::steady_clock::now();
  auto started = start_wav_source(dir / "show ltc.wav", {LtcInput{ltc, 1, 0}, LtcInput{silent, 0, 1}}, 25, tx);
  tx.reset();
  ASSERT_TRUE(started.ok()) << started.error();
  std::optional<AudioInput> input(std::move(started.value()));
  EXPECT_EQ(input->name, "檔案：show ltc.wav");
  EXPECT_EQ(input->channels, 2u);
  EXPECT_EQ(input->sample_rate, 48000u);

  // Frame k of the file ends at sample signal.frames[k].end; it cannot come
  // before that much time has passed. Collect until the file has looped.
  std::vector<std::string> sent;
  bool looped = false;
  const auto deadline = start + std::chrono::seconds(20);
  while (!looped && std::chrono::steady_clock::now() < deadline) {
    WorkerCommand cmd;
    if (rx.recv_for(cmd, std::chrono::milliseconds(20)) == RecvStatus::Value) {
      const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const auto* tc = cmd.get_if<WorkerCommand::Timecode>();
      ASSERT_EQ(tc->input, 0u);
      const LtcMark m = mark_of(*tc);
      std::size_t k = 0;
      while (k < signal.frames.size() && !same_time(signal.frames[k], m)) ++k;
      ASSERT_LT(k, signal.frames.size()) << mark_text(m);
      EXPECT_GE(at, static_cast<double>(signal.frames[k].end) / 48000.0) << mark_text(m) << " came early";
      looped = !sent.empty() && k <= 2 && sent.size() >= signal.frames.size() - 2;
      sent.push_back(mark_text(m));
    }
    // Blocks of 480 frames, the last one of each pass cut to 100.
    const std::uint64_t samples = ltc->samples.load();
    EXPECT_EQ(samples % file_frames % 480, 0u) << samples;
  }
  ASSERT_TRUE(looped) << ::testing::PrintToString(sent);
  EXPECT_EQ(sent.front(), "03:00:00:01");
  EXPECT_EQ(sent[sent.size() - 2], "03:00:00:11");
  EXPECT_GT(silent->samples.load(), 0u);
  EXPECT_EQ(silent->crossings.load(), 0u);

  // Dropping the input stops the thread: nothing more is fed or sent.
  input.reset();
  const std::uint64_t fed = ltc->samples.load();
  WorkerCommand cmd;
  while (rx.try_recv(cmd) == RecvStatus::Value) {
  }
  EXPECT_EQ(rx.recv_for(cmd, std::chrono::milliseconds(100)), RecvStatus::Disconnected);
  EXPECT_EQ(ltc->samples.load(), fed);
}

// The feeder of a file cut short on disk while playing: no crash, one error
// line for the status log, feeding goes on (silence), and the timecode
// returns once the file is whole again.
TEST(WavSource, ReportsAFileCutShortWhilePlayingAndPlaysOn) {
  test::LanguageGuard zh(Language::TraditionalChinese);
  LtcSignalPlan plan;
  plan.segments = {LtcSegment{4, 0, 0, 0, 50, 0.05}};
  const LtcSignal signal = make_ltc_signal(plan);
  TempDir dir;
  const auto path = dir / "cut.wav";
  const std::string bytes = wav_file_bytes(signal.samples, 1, 48000, WavEncoding::Pcm16);
  write_file(path, bytes);

  auto [tx, rx] = make_command_channel();
  auto stats = std::make_shared<LtcStats>();
  auto started = start_wav_source(path, {LtcInput{stats, 0, 0}}, 25, tx);
  tx.reset();
  ASSERT_TRUE(started.ok()) << started.error();
  std::optional<AudioInput> input(std::move(started.value()));

  // Waits for a command that meets the predicate.
  const auto wait_for = [&receiver = rx](auto predicate, std::chrono::seconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    WorkerCommand cmd;
    while (std::chrono::steady_clock::now() < deadline) {
      if (receiver.recv_for(cmd, std::chrono::milliseconds(20)) == RecvStatus::Value && predicate(cmd)) return true;
    }
    return false;
  };
  const auto is_timecode = [](const WorkerCommand& c) { return c.get_if<WorkerCommand::Timecode>() != nullptr; };
  ASSERT_TRUE(wait_for(is_timecode, std::chrono::seconds(5)));

  std::filesystem::resize_file(path, 44);
  int reports = 0;
  ASSERT_TRUE(wait_for(
      [&](const WorkerCommand& c) {
        const auto* log = c.get_if<WorkerCommand::Log>();
        if (!log) return false;
        ++reports;
        EXPECT_TRUE(log->is_error);
        EXPECT_EQ(log->text, "WAV 檔在播放中變短或讀不到了，缺的部分當成靜音");
        return true;
      },
      std::chrono::seconds(5)));
  const std::uint64_t fed = stats->samples.load();
  // Silence goes on being fed, and the report is not repeated for it.
  EXPECT_FALSE(wait_for([](const WorkerCommand& c) { return c.get_if<WorkerCommand::Log>() != nullptr; },
                        std::chrono::seconds(1)));
  EXPECT_GT(stats->samples.load(), fed);
  EXPECT_EQ(reports, 1);

  write_file(path, bytes);
  EXPECT_TRUE(wait_for(is_timecode, std::chrono::seconds(5)));
  input.reset();
}

// A file whose data chunk claims 100 s with 1 s there: one status line says
// so before anything plays, and the second that is there plays and loops
// without another word.
TEST(WavSource, AFileShorterThanItsHeaderSaysSoOnceAndPlaysWhatIsThere) {
  test::LanguageGuard zh(Language::TraditionalChinese);
  LtcSignalPlan plan;
  plan.segments = {LtcSegment{5, 0, 0, 0, 24, 0.02}};
  LtcSignal signal = make_ltc_signal(plan);
  signal.samples.resize(48000, 0.0f);
  std::string bytes = wav_file_bytes(signal.samples, 1, 48000, WavEncoding::Pcm16);
  const std::size_t data = bytes.find("data");
  ASSERT_NE(data, std::string::npos);
  bytes.replace(data + 4, 4, le32(100 * 48000 * 2));
  TempDir dir;
  write_file(dir / "short.wav", bytes);

  auto [tx, rx] = make_command_channel();
  auto stats = std::make_shared<LtcStats>();
  auto started = start_wav_source(dir / "short.wav", {LtcInput{stats, 0, 0}}, 25, tx);
  tx.reset();
  ASSERT_TRUE(started.ok()) << started.error();
  std::optional<AudioInput> input(std::move(started.value()));

  std::vector<WorkerCommand::Log> logs;
  std::vector<std::string> frames;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Until the file has played past its end and looped at least once.
  while (std::chrono::steady_clock::now() < deadline && stats->samples.load() < 2 * 48000 + 4800) {
    WorkerCommand cmd;
    if (rx.recv_for(cmd, std::chrono::milliseconds(20)) != RecvStatus::Value) continue;
    if (const auto* log = cmd.get_if<WorkerCommand::Log>()) {
      EXPECT_TRUE(frames.empty()) << "the line comes before the first frame";
      logs.push_back(*log);
    } else if (const auto* tc = cmd.get_if<WorkerCommand::Timecode>()) {
      frames.push_back(mark_text(mark_of(*tc)));
    }
  }
  input.reset();
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0].text, "wav 檔比標頭寫的短（只有 1.0 秒，標頭寫 100.0 秒），只播放檔案裡有的部分");
  EXPECT_TRUE(logs[0].is_error);
  // Frames of the second that is there, and again after the loop.
  ASSERT_FALSE(frames.empty());
  EXPECT_GE(std::count(frames.begin(), frames.end(), "05:00:00:05"), 2) << ::testing::PrintToString(frames);
}

TEST(WavSource, ReturnsTheReadErrorUnchanged) {
  test::LanguageGuard zh(Language::TraditionalChinese);
  TempDir dir;
  write_file(dir / "slow.wav", riff(fmt(1, 1, 50, 16) + chunk("data", pcm16({1, 2, 3}))));
  auto [tx, rx] = make_command_channel();
  auto r = start_wav_source(dir / "slow.wav", {LtcInput{std::make_shared<LtcStats>(), 0, 0}}, 25, tx);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "不支援的 wav 取樣率（50 Hz）");
}

}  // namespace
}  // namespace orvane::test
