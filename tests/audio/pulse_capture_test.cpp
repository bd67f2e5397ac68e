// Capture through a real audio server: a private PulseAudio daemon with a
// null sink, LTC played into it with paplay, and the sink's monitor opened as
// the default input device through PortAudio.

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <link.h>
#include <portaudio.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_input.h"
#include "platform/thread_priority.h"
#include "i18n/language_guard.h"
#include "support/ltc_fixture.h"
#include "support/pulse_server.h"
#include "support/temp_dir.h"

// ALSA loads its PulseAudio plugin (and through it libpulse and libdbus) with
// dlopen and unloads it when PortAudio ends; what those libraries allocate in
// their load-time initialisers is then unreachable. Not ours to free. Those
// libraries have no frame pointers, so the full unwinder is needed to see
// where such blocks came from.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:_dl_init\n"; }
// libpulse (reached through ALSA) is not built for ThreadSanitizer, which
// misreads the hand-over of its own mutexes between its threads.
extern "C" const char* __tsan_default_suppressions() { return "race:libpulse\n"; }

namespace orvane::test {
namespace {

using Clock = std::chrono::steady_clock;

// PortAudio held open for the whole test: it reads the device list once
// instead of at every call (each reading takes seconds under the sanitizers).
// Also tells PortAudio's own idea of the default input device.
class PortAudioHeld {
 public:
  PortAudioHeld() : ok_(Pa_Initialize() == paNoError) {}
  ~PortAudioHeld() {
    if (ok_) Pa_Terminate();
  }
  bool ok() const { return ok_; }
  std::string default_input_name() const {
    const PaDeviceIndex index = Pa_GetDefaultInputDevice();
    return index == paNoDevice ? std::string() : std::string(Pa_GetDeviceInfo(index)->name);
  }

 private:
  bool ok_;
};

int frame_index(const LtcMark& m) { return ((m.hours * 60 + m.minutes) * 60 + m.seconds) * 25 + m.frames; }

TEST(AudioCapture, DecodesLtcFromARealAudioServerInRealTimeAndStopsWhenDropped) {
  test::LanguageGuard zh(Language::TraditionalChinese);
  PulseServer server;
  ASSERT_TRUE(server.ready()) << server.error() << "\n" << read_file(server.log_path());
  const PortAudioHeld portaudio;
  ASSERT_TRUE(portaudio.ok());

  // The device list, through its job: the default device first.
  auto [list_tx, list_rx] = make_channel<std::vector<InputDevice>>();
  int repaints = 0;
  list_audio_inputs_job(list_tx, [&] { ++repaints; });
  std::vector<InputDevice> devices;
  ASSERT_EQ(list_rx.try_recv(devices), RecvStatus::Value);
  EXPECT_EQ(repaints, 1);
  ASSERT_FALSE(devices.empty());
  EXPECT_EQ(devices.front().name, portaudio.default_input_name());

  auto [tx, rx] = make_command_channel();
  {
    auto missing = open_audio_input("no such device", {LtcInput{std::make_shared<LtcStats>(), 0, 0}}, 25, tx);
    ASSERT_FALSE(missing.ok());
    EXPECT_EQ(missing.error(), "找不到輸入裝置「no such device」（拔掉了？）");
  }

  // Three seconds of 25 fps LTC on both channels, after a short pre-roll.
  LtcSignalPlan plan;
  plan.segments = {LtcSegment{6, 0, 0, 0, 75, 0.2}};
  const LtcSignal signal = make_ltc_signal(plan);
  TempDir dir;
  write_file(dir / "ltc.wav", wav_file_bytes(on_both_channels(signal.samples), 2, 48000, WavEncoding::Pcm16));

  auto stats = std::make_shared<LtcStats>();
  auto opened = open_audio_input(devices.front().name, {LtcInput{stats, 0, 0}}, 25, tx);
  tx.reset();
  ASSERT_TRUE(opened.ok()) << opened.error();
  std::optional<AudioInput> input(std::move(opened.value()));
  EXPECT_EQ(input->name, devices.front().name);
  EXPECT_EQ(input->channels, devices.front().channels);
  EXPECT_EQ(input->sample_rate, devices.front().sample_rate);

  // Capture is running before anything is played.
  const auto flowing_deadline = Clock::now() + std::chrono::seconds(15);
  while (stats->samples.load() == 0 && Clock::now() < flowing_deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(stats->samples.load(), 0u) << "no samples from the capture stream";
  EXPECT_EQ(stats->frames_decoded.load(), 0u);

  const auto player = spawn_command({"paplay", (dir / "ltc.wav").string()});
  ASSERT_TRUE(player.has_value());
  std::vector<std::pair<LtcMark, Clock::time_point>> received;
  const auto deadline = Clock::now() + std::chrono::seconds(15);
  while (Clock::now() < deadline) {
    WorkerCommand cmd;
    if (rx.recv_for(cmd, std::chrono::milliseconds(50)) != RecvStatus::Value) {
      if (!received.empty() && Clock::now() - received.back().second > std::chrono::seconds(1)) break;
      continue;
    }
    const auto* tc = cmd.get_if<WorkerCommand::Timecode>();
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->input, 0u);
    received.emplace_back(mark_of(*tc), Clock::now());
    if (same_time(received.back().first, signal.frames.back())) break;
  }
  stop_child(*player);

  // Every frame after lock-in, in order, none invented.
  ASSERT_GE(received.size(), signal.frames.size() - 3) << "frames lost";
  EXPECT_EQ(mark_text(received.back().first), mark_text(signal.frames.back()));
  for (std::size_t i = 1; i < received.size(); ++i) {
    EXPECT_EQ(frame_index(received[i].first), frame_index(received[i - 1].first) + 1)
        << mark_text(received[i - 1].first) << " then " << mark_text(received[i].first);
  }
  // In real time: the frames span as long as the signal does, give or take
  // the capture buffering, and none is held back long.
  const double span = std::chrono::duration<double>(received.back().second - received.front().second).count();
  const double expected = static_cast<double>(received.size() - 1) / 25.0;
  EXPECT_NEAR(span, expected, 0.5);
  for (std::size_t i = 1; i < received.size(); ++i) {
    EXPECT_LT(received[i].second - received[i - 1].second, std::chrono::milliseconds(400));
  }
  EXPECT_EQ(stats->frames_decoded.load(), received.size());
  EXPECT_GT(stats->crossings.load(), 0u);

  // Dropping the input stops capture: the count of samples stands still and
  // the decoder's sender is gone.
  input.reset();
  const std::uint64_t samples = stats->samples.load();
  WorkerCommand cmd;
  while (rx.try_recv(cmd) == RecvStatus::Value) {
  }
  EXPECT_EQ(rx.recv_for(cmd, std::chrono::milliseconds(300)), RecvStatus::Disconnected);
  EXPECT_EQ(stats->samples.load(), samples);

  // The callback's thread runs with what the system gives a thread that asks
  // for real-time scheduling, by the time it delivers the first buffer.
  ThreadPriority granted = ThreadPriority::Normal;
  std::thread([&] { granted = raise_thread_priority(); }).join();
  CaptureService& service = portaudio_capture_service();
  const auto device = service.default_input_device();
  ASSERT_TRUE(device);
  const auto format = device->default_input_format();
  ASSERT_TRUE(format.ok()) << format.error();
  std::atomic<int> seen{-1};
  auto stream = service.build_input_stream(
      *device, format.value(),
      [&seen](const void*, std::size_t) {
        if (seen.load() < 0) seen.store(static_cast<int>(current_thread_priority()));
      },
      [](const std::string&) {});
  ASSERT_TRUE(stream.ok()) << stream.error();
  ASSERT_TRUE(stream.value()->play());
  const auto callback_deadline = Clock::now() + std::chrono::seconds(15);
  while (seen.load() < 0 && Clock::now() < callback_deadline) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  (void)stream.value()->pause();
  stream.value().reset();
  EXPECT_EQ(seen.load(), static_cast<int>(granted));
}

// Whether a library whose file is named `file` is loaded in this process.
bool library_loaded(const std::string& file) {
  std::pair<const std::string*, bool> search{&file, false};
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        auto* s = static_cast<std::pair<const std::string*, bool>*>(data);
        const std::string path = info->dlpi_name ? info->dlpi_name : "";
        if (path.size() >= s->first->size() && path.compare(path.size() - s->first->size(), std::string::npos,
                                                             *s->first) == 0) {
          s->second = true;
        }
        return 0;
      },
      &search);
  return search.second;
}

// ALSA loads its plugins each time PortAudio starts and unloads them each
// time it ends, and some libraries they link leave what they allocate as
// they load behind at every unload: a program that starts PortAudio again
// and again (an input opened again once a second while it is away) grew by
// some 12 KB each time. The plugins stay loaded once they have been, and
// load once.
TEST(AudioCapture, TheSoundServersPluginStaysLoadedOncePortAudioEnds) {
  PulseServer server;
  ASSERT_TRUE(server.ready()) << server.error() << "\n" << read_file(server.log_path());
  EXPECT_FALSE(list_input_devices().empty());
  EXPECT_TRUE(library_loaded("/libasound_module_pcm_pulse.so"));
}

}  // namespace
}  // namespace orvane::test
