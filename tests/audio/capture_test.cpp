// Listing and opening input devices against a scripted capture service: the
// choices and error texts that a real audio server cannot be made to show
// (duplicate names, unreadable names, unsupported formats, failing streams),
// and the data callback's conversions feeding the decoders.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "audio/audio_input.h"
#include "audio/one_input.h"
#include "audio/capture_service.h"
#include "i18n/language_guard.h"
#include "support/ltc_fixture.h"
#include "util/utf8.h"

namespace orvane::test {
namespace {

// A device whose name or format cannot be read, as listing and opening must handle.
struct FakeDeviceSpec {
  std::optional<std::string> name;           // none: the name cannot be read
  std::optional<DeviceFormat> format;        // none: "no input config"
};

// Shared by the service and every stream it builds. events records build/play/pause/release in
// order, and the stored callbacks let the test play the device thread by calling them directly.
struct FakeLog {
  std::vector<std::string> events;
  CaptureDataCallback data;
  CaptureErrorCallback error;
};

// id is the device's index in FakeService::devices, which build_input_stream copies into
// built_from so tests can tell which device was opened.
class FakeDevice final : public CaptureDevice {
 public:
  FakeDevice(FakeDeviceSpec plan, int id) : spec_(std::move(plan)), id_(id) {}
  Result<std::string> name() const override {
    if (!spec_.name) return fail("name unavailable");
    return *spec_.name;
  }
  Result<DeviceFormat> default_input_format() const override {
    if (!spec_.format) return fail("no input config");
    return *spec_.format;
  }
  int id() const { return id_; }

 private:
  FakeDeviceSpec spec_;
  int id_;
};

// The destructor logs "release", so the log shows when the code that opened the stream drops it.
class FakeStream final : public CaptureStream {
 public:
  FakeStream(std::shared_ptr<FakeLog> log, std::optional<std::string> play_error)
      : log_(std::move(log)), play_error_(std::move(play_error)) {}
  ~FakeStream() override { log_->events.push_back("release"); }
  Status<> play() override {
    log_->events.push_back("play");
    if (play_error_) return fail(*play_error_);
    return ok();
  }
  Status<> pause() override {
    log_->events.push_back("pause");
    return ok();
  }

 private:
  std::shared_ptr<FakeLog> log_;
  std::optional<std::string> play_error_;
};

// Each public field scripts one answer of the capture service; tests set them before calling the
// code under test.
class FakeService final : public CaptureService {
 public:
  std::vector<FakeDeviceSpec> devices;
  std::optional<std::size_t> default_index;
  std::optional<std::string> enumerate_error;
  std::optional<std::string> build_error;
  std::optional<std::string> play_error;
  std::shared_ptr<FakeLog> log = std::make_shared<FakeLog>();
  // Stays -1 until a stream is built.
  int built_from = -1;
  // No value means the service sets no silence limit, so stopped_reason never reports silence.
  std::optional<std::chrono::milliseconds> silence;
  // What the service says against a device, and the names it was asked about.
  std::optional<std::string> reason;
  std::vector<std::string> asked_why;

  std::optional<std::chrono::milliseconds> silence_limit() const override { return silence; }
  // Every name the code asks about is recorded, so tests can check it asks once and with which
  // name.
  std::optional<std::string> unavailable_reason(std::string_view name) override {
    asked_why.emplace_back(name);
    return reason;
  }

  // The default is a new device made from devices[*default_index], with the same id as that entry
  // in the list.
  std::unique_ptr<CaptureDevice> default_input_device() override {
    if (!default_index) return nullptr;
    return std::make_unique<FakeDevice>(devices[*default_index], static_cast<int>(*default_index));
  }
  // Each call builds fresh devices from the specs, so later calls see any changes to devices.
  Result<std::vector<std::unique_ptr<CaptureDevice>>> input_devices() override {
    if (enumerate_error) return fail(*enumerate_error);
    std::vector<std::unique_ptr<CaptureDevice>> out;
    for (std::size_t i = 0; i < devices.size(); ++i) out.push_back(std::make_unique<FakeDevice>(devices[i], static_cast<int>(i)));
    return out;
  }
  // Keeps the callbacks and records which device was used. The cast depends on every device here
  // having come from this service.
  Result<std::unique_ptr<CaptureStream>> build_input_stream(const CaptureDevice& device, const DeviceFormat&,
                                                            CaptureDataCallback data,
                                                            CaptureErrorCallback error) override {
    if (build_error) return fail(*build_error);
    built_from = static_cast<const FakeDevice&>(device).id();
    log->data = std::move(data);
    log->error = std::move(error);
    log->events.push_back("build");
    return std::unique_ptr<CaptureStream>(std::make_unique<FakeStream>(log, play_error));
  }
};

// Shorthand for a float device format with the given channels and rate.
DeviceFormat f32(std::uint16_t channels, std::uint32_t rate) { return {channels, rate, SampleFormat::F32}; }


// The default is moved to the front by name: in the second case the default is index 2, but the
// first "Mic" (index 1) is moved. Devices whose name or format cannot be read are dropped, and a
// failed enumeration gives an empty list.
TEST(AudioDevices, ListsTheDefaultFirstAndLeavesOutUnreadableDevices) {
  struct Case {
    const char* name;
    std::vector<FakeDeviceSpec> devices;
    std::optional<std::size_t> default_index;
    std::optional<std::string> enumerate_error;
    std::vector<InputDevice> expected;
  };
  const Case cases[] = {
      {"default enumerated last comes first",
       {{"A", f32(2, 48000)}, {"B", f32(1, 44100)}, {"Mic", f32(8, 96000)}},
       2,
       {},
       {{"Mic", 8, 96000}, {"A", 2, 48000}, {"B", 1, 44100}}},
      {"only the first of two same names moves",
       {{"A", f32(2, 48000)}, {"Mic", f32(1, 48000)}, {"Mic", f32(2, 48000)}},
       2,
       {},
       {{"Mic", 1, 48000}, {"A", 2, 48000}, {"Mic", 2, 48000}}},
      {"no default keeps the service order", {{"B", f32(2, 48000)}, {"A", f32(2, 48000)}}, {}, {},
       {{"B", 2, 48000}, {"A", 2, 48000}}},
      {"unreadable name or format left out",
       {{std::nullopt, f32(2, 48000)}, {"NoFormat", std::nullopt}, {"A", f32(2, 48000)}},
       0,
       {},
       {{"A", 2, 48000}}},
      {"enumeration failure gives nothing", {{"A", f32(2, 48000)}}, 0, "boom", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeService service;
    service.devices = c.devices;
    service.default_index = c.default_index;
    service.enumerate_error = c.enumerate_error;
    EXPECT_EQ(list_input_devices(service), c.expected);
  }
}

// Whether a text begins with a capital letter, as English and Vietnamese
// write them.
bool begins_with_capital(std::string_view text) {
  // Reads only the first code point. Capitals are A–Z; U+00C0–U+00DE except the multiplication
  // sign U+00D7; even code points in U+0100–U+0137 and in the Vietnamese block U+1EA0–U+1EF9; and
  // Ơ (U+01A0) and Ư (U+01AF).
  std::size_t len = 0;
  const char32_t c = decode_utf8(text, 0, len);
  if (c < 0x80) return c >= 'A' && c <= 'Z';
  if (c >= 0xC0 && c <= 0xDE) return c != 0xD7;
  if ((c >= 0x100 && c <= 0x137) || (c >= 0x1EA0 && c <= 0x1EF9)) return c % 2 == 0;
  return c == 0x1A0 || c == 0x1AF;
}

// Each refusal is a reason that can stand inside a sentence ("… cannot be
// opened yet: {e}"), in lower case where the language has case; where the
// service finds a reason of its own (its sound server not running, say), it
// stands in the place of the library's words, which name no cause.
TEST(AudioDevices, OpenRefusesWithTheTextOfEachFailure) {
  // Case notes: "mic" matches neither "Mic" nor "mic ", so case and trailing spaces count. When
  // play fails, the built stream is released without a pause.
  test::LanguageGuard zh(Language::TraditionalChinese);
  struct Case {
    const char* name;
    std::string device;
    std::vector<FakeDeviceSpec> devices;
    std::optional<std::size_t> default_index;
    std::optional<std::string> enumerate_error, build_error, play_error;
    std::string error;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"no default device", "", {{"A", f32(2, 48000)}}, {}, {}, {}, {}, "找不到預設輸入裝置", {}},
      {"enumeration fails", "A", {{"A", f32(2, 48000)}}, 0, "boom", {}, {}, "讀不到裝置清單：boom", {}},
      {"names compare exactly", "mic", {{"Mic", f32(2, 48000)}, {"mic ", f32(2, 48000)}}, {}, {}, {}, {},
       "找不到輸入裝置「mic」（拔掉了？）", {}},
      {"no input config", "A", {{"A", std::nullopt}}, {}, {}, {}, {}, "讀不到裝置設定：no input config", {}},
      {"unsupported format", "A", {{"A", DeviceFormat{2, 48000, SampleFormat::U8}}}, {}, {}, {}, {},
       "不支援的取樣格式：U8", {}},
      {"64-bit float", "", {{"A", DeviceFormat{2, 48000, SampleFormat::F64}}}, 0, {}, {}, {}, "不支援的取樣格式：F64",
       {}},
      {"stream cannot be built", "A", {{"A", f32(2, 48000)}}, {}, {}, "device busy", {}, "開不了音訊輸入：device busy",
       {}},
      {"stream cannot start, and is released", "A", {{"A", f32(2, 48000)}}, {}, {}, {}, "denied",
       "音訊輸入無法開始：denied", {"build", "play", "release"}},
  };
  // Builds a new service for each call, so the scripts and logs of different runs do not mix.
  // Returns the result, the event log and the names passed to unavailable_reason.
  const auto open = [](const Case& c, std::optional<std::string> reason) {
    FakeService service;
    service.devices = c.devices;
    service.default_index = c.default_index;
    service.enumerate_error = c.enumerate_error;
    service.build_error = c.build_error;
    service.play_error = c.play_error;
    service.reason = std::move(reason);
    auto [tx, rx] = make_command_channel();
    auto r = open_audio_input(service, c.device, one_input(), 25, tx);
    return std::make_tuple(std::move(r), std::move(service.log->events), std::move(service.asked_why));
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::LanguageGuard in(Language::TraditionalChinese);
    auto [r, events, asked] = open(c, std::nullopt);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), c.error);
    EXPECT_EQ(events, c.events);
    // The same failure in English and Vietnamese must start in lower case so it can sit
    // mid-sentence.
    for (Language language : {Language::English, Language::Vietnamese}) {
      in.set(language);
      auto [said, _, __] = open(c, std::nullopt);
      ASSERT_FALSE(said.ok());
      EXPECT_FALSE(begins_with_capital(said.error()))
          << language_codes[static_cast<std::size_t>(language)] << ": " << said.error();
    }
    // A sample format the decoders cannot take is no fault of the service.
    if (c.error.starts_with("不支援的取樣格式")) continue;
    in.set(Language::TraditionalChinese);
    // When the service gives a reason, that reason is the whole error. It is asked exactly once,
    // with the requested name (empty for the default device).
    auto [explained, events2, asked2] = open(c, "音訊服務沒有在執行");
    ASSERT_FALSE(explained.ok());
    EXPECT_EQ(explained.error(), "音訊服務沒有在執行");
    EXPECT_EQ(asked2, std::vector<std::string>{c.device});
  }

  // English quotes the missing device's name in straight double quotes.
  test::LanguageGuard en(Language::English);
  FakeService service;
  service.devices = {{"A", f32(2, 48000)}};
  auto [tx, rx] = make_command_channel();
  auto r = open_audio_input(service, "Desk", one_input(), 25, tx);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error(), "input device \"Desk\" not found (unplugged?)");
}

// Opens the first exact name match, device 1 rather than device 3, and reports that device's own
// channels and rate.
TEST(AudioDevices, OpensTheFirstExactMatchOrTheDefault) {
  test::LanguageGuard zh(Language::TraditionalChinese);
  FakeService service;
  service.devices = {{"Line", f32(2, 44100)}, {"Mic", f32(1, 48000)}, {"Mic", f32(4, 96000)}, {std::nullopt, f32(6, 32000)}};
  auto [tx, rx] = make_command_channel();
  {
    auto r = open_audio_input(service, "Mic", one_input(), 25, tx);
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(service.built_from, 1);
    EXPECT_EQ(r->name, "Mic");
    EXPECT_EQ(r->channels, 1u);
    EXPECT_EQ(r->sample_rate, 48000u);
  }
  // Dropping the input pauses the stream, then releases it.
  EXPECT_EQ(service.log->events, (std::vector<std::string>{"build", "play", "pause", "release"}));

  // Unlike listing, opening the default accepts a device with an unreadable name and gives it the
  // placeholder name shown below.
  service.default_index = 3;
  auto r = open_audio_input(service, "", one_input(), 25, tx);
  ASSERT_TRUE(r.ok()) << r.error();
  EXPECT_EQ(service.built_from, 3);
  EXPECT_EQ(r->name, "（未知）");
  EXPECT_EQ(r->channels, 6u);
}

// The same LTC in each stream format decodes to the same frames.
TEST(AudioDevices, DataCallbackConvertsEachFormatForTheDecoders) {
  LtcSignalPlan plan;
  plan.segments = {LtcSegment{4, 0, 0, 0, 10, 0.05}};
  const LtcSignal signal = make_ltc_signal(plan);
  // Stereo: LTC on channel 1.
  std::vector<float> stereo(signal.samples.size() * 2, 0.0f);
  // The interleaved buffer has silence on channel 0 and LTC on channel 1.
  for (std::size_t k = 0; k < signal.samples.size(); ++k) stereo[2 * k + 1] = signal.samples[k];

  for (SampleFormat format : {SampleFormat::F32, SampleFormat::I16, SampleFormat::I32}) {
    SCOPED_TRACE(std::string(sample_format_name(format)));
    FakeService service;
    service.devices = {{"Card", DeviceFormat{2, 48000, format}}};
    auto [tx, rx] = make_command_channel();
    auto stats = std::make_shared<LtcStats>();
    auto r = open_audio_input(service, "Card", {LtcInput{stats, 1, 1}}, 25, tx);
    ASSERT_TRUE(r.ok()) << r.error();
    std::vector<std::int16_t> i16;
    std::vector<std::int32_t> i32;
    for (float x : stereo) {
      // Each integer stream is the float signal scaled to the full range of its type and rounded.
      i16.push_back(static_cast<std::int16_t>(std::lround(x * 32767.0f)));
      i32.push_back(static_cast<std::int32_t>(std::llround(static_cast<double>(x) * 2147483647.0)));
    }
    // Buffers of 512 frames, as a device thread would deliver them.
    for (std::size_t pos = 0; pos < stereo.size(); pos += 1024) {
      // n counts interleaved samples: 1024 samples are 512 stereo frames. The last buffer may be
      // shorter.
      const std::size_t n = std::min<std::size_t>(1024, stereo.size() - pos);
      const void* data = format == SampleFormat::F32   ? static_cast<const void*>(stereo.data() + pos)
                         : format == SampleFormat::I16 ? static_cast<const void*>(i16.data() + pos)
                                                       : static_cast<const void*>(i32.data() + pos);
      service.log->data(data, n);
    }
    std::vector<std::string> sent;
    WorkerCommand cmd;
    // Drains everything the callback sent; each command must be a timecode for input 1.
    while (rx.try_recv(cmd) == RecvStatus::Value) {
      const auto* tc = cmd.get_if<WorkerCommand::Timecode>();
      EXPECT_EQ(tc->input, 1u);
      sent.push_back(mark_text(mark_of(*tc)));
    }
    ASSERT_EQ(sent.size(), 9u);
    EXPECT_EQ(sent.front(), "04:00:00:01");
    EXPECT_EQ(sent.back(), "04:00:00:09");
    // The sample counter counts one sample per frame of the chosen channel, so it matches the mono
    // signal length rather than the interleaved total.
    EXPECT_EQ(stats->samples.load(), signal.samples.size());
  }
}

// A stream that ends by itself, or stops delivering, says why; the first
// reason stays. A stream opened held decodes but keeps its frames until it is
// let through.
TEST(AudioDevices, AStreamThatStopsSaysWhyAndAHeldOneKeepsItsFramesUntilLetThrough) {
  using Clock = StreamWatch::Clock;
  using std::chrono::seconds;
  test::LanguageGuard lang(Language::TraditionalChinese);
  LtcSignalPlan plan;
  plan.segments = {LtcSegment{2, 0, 0, 0, 10, 0.05}};
  const std::vector<float> ltc = make_ltc_signal(plan).samples;
  auto sent = [](CommandReceiver& rx) {
    std::size_t n = 0;
    WorkerCommand cmd;
    while (rx.try_recv(cmd) == RecvStatus::Value) n += cmd.get_if<WorkerCommand::Timecode>() ? 1 : 0;
    return n;
  };

  {
    FakeService service;
    service.devices = {{"Card", f32(1, 48000)}};
    auto [tx, rx] = make_command_channel();
    auto r = open_audio_input(service, "Card", one_input(), 25, tx);
    ASSERT_TRUE(r.ok()) << r.error();
    const Clock::time_point now = Clock::now();
    // Without a silence limit there is no stop reason, even an hour after opening.
    EXPECT_EQ(r->stopped_reason(now + seconds(3600)), std::nullopt) << "a service without a silence limit";
    // Only the first error is kept; its invalid byte is replaced with U+FFFD, and the later error
    // is ignored.
    service.log->error(std::string("device \xff gone"));
    service.log->error("later error");
    EXPECT_EQ(r->stopped_reason(now), "device \uFFFD gone");
  }

  FakeService service;
  service.devices = {{"Card", f32(1, 48000)}};
  service.silence = seconds(3);
  auto [tx, rx] = make_command_channel();
  auto stats = std::make_shared<LtcStats>();
  // The final true opens the input held: it decodes, but sends no timecode until
  // pass_timecode(true).
  auto r = open_audio_input(service, "Card", {LtcInput{stats, 0, 0}}, 25, tx, true);
  ASSERT_TRUE(r.ok()) << r.error();
  const Clock::time_point opened = Clock::now();
  // Nothing has arrived yet.
  EXPECT_FALSE(r->delivered());
  EXPECT_EQ(r->stopped_reason(opened), std::nullopt);
  // Before any data the silence time counts from opening; four seconds is past the three-second
  // limit.
  EXPECT_EQ(r->stopped_reason(opened + seconds(4)), "超過 3 秒沒有收到音訊");

  service.log->data(ltc.data(), ltc.size() / 2);
  const Clock::time_point fed = Clock::now();
  EXPECT_TRUE(r->delivered());
  // Data restarts the silence time, so two seconds after delivery there is no reason.
  EXPECT_EQ(r->stopped_reason(fed + seconds(2)), std::nullopt);
  lang.set(Language::English);
  EXPECT_EQ(r->stopped_reason(fed + seconds(4)), "no audio for over 3 s");
  EXPECT_GT(stats->frames_decoded.load(), 0u) << "a held stream still decodes";
  // Frames were decoded, but none were sent while held.
  EXPECT_EQ(sent(rx), 0u);

  r->pass_timecode(true);
  service.log->data(ltc.data() + ltc.size() / 2, ltc.size() - ltc.size() / 2);
  // The decoder locked during the held half, so frames come out as soon as the second half
  // arrives.
  EXPECT_GT(sent(rx), 2u) << "the decoder was locked on already";
  r->pass_timecode(false);
  service.log->data(ltc.data(), ltc.size());
  // Holding again stops output even for a whole signal.
  EXPECT_EQ(sent(rx), 0u);
}

TEST(AudioDevices, ReceptionDiagnosisFromTheCounters) {
  struct Case {
    LtcCounts counts;
    const char* zh;
    const char* en;
  };
  // The first count decides first: zero means no samples even when the other two are set. After
  // that, a zero second count means no signal, and the third count separates receiving timecode
  // from a signal that does not decode.
  const Case cases[] = {
      {{0, 0, 0}, "沒有樣本：音訊沒進來（裝置沒開、選錯裝置，或麥克風權限被拒）",
       "No samples: no audio coming in (device not open, wrong device, or microphone permission denied)"},
      {{0, 5, 5}, "沒有樣本：音訊沒進來（裝置沒開、選錯裝置，或麥克風權限被拒）",
       "No samples: no audio coming in (device not open, wrong device, or microphone permission denied)"},
      {{100, 0, 0}, "有樣本沒有訊號：這一軌是靜音或音量太小（選錯聲道、線沒接，或音量開太小）",
       "Samples but no signal: this channel is silent or too quiet (wrong channel, cable not connected, or level too "
       "low)"},
      {{100, 7, 1}, "正在收時間碼", "Receiving timecode"},
      {{100, 7, 0}, "有訊號解不出時間碼：不是 LTC，或音量太低", "Signal but no timecode: not LTC, or level too low"},
  };
  test::LanguageGuard lang(Language::TraditionalChinese);
  for (const Case& c : cases) {
    lang.set(Language::TraditionalChinese);
    EXPECT_EQ(input_status_text(c.counts), c.zh);
    lang.set(Language::English);
    EXPECT_EQ(input_status_text(c.counts), c.en);
  }
}

}  // namespace
}  // namespace orvane::test
