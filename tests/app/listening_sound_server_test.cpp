// Listening to a real sound server, the tests' private PulseAudio with LTC
// played into its null sink (whose monitor is the default source), through
// the system's audio service and the real worker, while the input goes away
// and comes back, while the server itself ends and starts again, while it
// stops answering (held with SIGSTOP), while the input is changed as it is
// away (said with a reason the operator can act on), while the program ends
// during such a change, and while a stream never stops.

#include <alsa/asoundlib.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "app/app_rig.h"
#include "app/input_view.h"
#include "i18n/language_guard.h"
#include "platform/thread_priority.h"
#include "platform/utf8_path.h"
#include "support/ltc_fixture.h"
#include "support/pulse_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

// ALSA loads its PulseAudio plugin (and through it libpulse and libdbus) with
// dlopen and unloads it when PortAudio ends; what those libraries allocate in
// their load-time initialisers is then unreachable. Not ours to free.
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:_dl_init\n"; }

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Opening the audio service costs seconds under the sanitizers.
constexpr auto kAudioWait = 60s;

class ListeningOnASoundServer : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.ready()) << server.error() << "\n" << test::read_file(server.log_path());
    test::LtcSignalPlan plan;
    plan.segments = {test::LtcSegment{1, 0, 0, 0, 25 * 20, 0.1}};
    test::write_file(dir / "ltc.wav", test::wav_file_bytes(test::on_both_channels(test::make_ltc_signal(plan).samples),
                                                          2, 48000, test::WavEncoding::Pcm16));
    player.emplace(dir / "ltc.wav");
    test::set_env(test::kAppDataVariable, utf8_of(dir / "config"));
    Settings s = default_settings();
    s.fps = FpsMode::Fps25;
    test::write_file(dir / "settings.json", settings_to_json(s).value());
    LaunchOptions launch;
    launch.settings_file = dir / "settings.json";
    app = new_app(window, std::move(launch));
  }
  void TearDown() override {
    app.reset();
    // The server ends once nothing of the program is left inside the audio
    // library, where it can: a server that ends under a stream can leave the
    // stream stuck in the library for good.
    (void)audio_jobs_end_within(10s);
    player.reset();
  }

  std::string log_text() {
    std::string text;
    for (const auto& e : fs::directory_iterator(dir / "logs")) text += test::read_file(e.path());
    return text;
  }
  static std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
  }
  // Starts listening and waits for the timecode; the name of the input.
  std::string listen() {
    start_listening(*app);
    EXPECT_TRUE(is_listening(*app)) << log_text();
    if (!is_listening(*app)) return {};
    EXPECT_TRUE(log_shows("收到時間碼 01:00:")) << log_text();
    return app->ltc_inputs[0]->name;
  }
  // Runs frames until the log file holds `part` `times` times.
  bool log_shows(const std::string& part, std::size_t times = 1) {
    const auto deadline = Clock::now() + kAudioWait;
    while (count(log_text(), part) < times) {
      if (Clock::now() >= deadline) return false;
      frame_begin(*app);
      frame_end(*app);
      std::this_thread::sleep_for(20ms);
    }
    return true;
  }

  test::LanguageGuard zh{Language::TraditionalChinese};
  test::PulseServer server;
  test::TempDir dir;
  std::optional<test::LoopedPlayback> player;
  test::FakeWindow window;
  std::unique_ptr<AppState> app;
};

TEST_F(ListeningOnASoundServer, AnInputThatGoesIsSaidAndListeningTakesItUpAgain) {
  const std::string name = listen();
  ASSERT_FALSE(name.empty());

  const std::string stopped = " ERR  音訊輸入「" + name + "」停了：";
  const std::string back = "音訊輸入「" + name + "」回來了，繼續監聽";
  struct Round {
    const char* what;
    std::function<bool()> take_away;
    std::function<bool()> bring_back;
  };
  const Round rounds[] = {
      {"the input removed", [&] { return server.remove_sink(); }, [&] { return server.add_sink(); }},
      {"the server stopped", [&] { server.stop(); return true; }, [&] { return server.start(); }},
  };
  std::size_t n = 0;
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.what);
    ++n;
    ASSERT_TRUE(round.take_away());
    ASSERT_TRUE(log_shows("音訊輸入「" + name + "」停了：", n)) << log_text();
    EXPECT_TRUE(is_listening(*app)) << "listening goes on";
    const std::optional<ReceptionDiagnosis> said =
        reception_diagnosis(*app, app->worker->status->snapshot(), 0, is_listening(*app));
    ASSERT_TRUE(said.has_value());
    EXPECT_EQ(said->text, "音訊輸入停了：裝置回來就會自動重新開啟");
    ASSERT_TRUE(log_shows("LTC 中斷", n)) << log_text();

    ASSERT_TRUE(round.bring_back()) << server.error();
    ASSERT_TRUE(log_shows(back, n)) << log_text();
    ASSERT_TRUE(log_shows("LTC 恢復", n)) << log_text();
    EXPECT_FALSE(reception_diagnosis(*app, app->worker->status->snapshot(), 0, true).has_value());
  }
  const std::string log = log_text();
  EXPECT_EQ(count(log, "開始監聽："), 1u) << "taken up again without a new start\n" << log;
  EXPECT_EQ(count(log, "LTC 中斷"), 2u) << log;
  EXPECT_NE(log.find(stopped), std::string::npos) << "an error line\n" << log;
  EXPECT_NE(log.find("擷取串流意外結束"), std::string::npos) << log;
}

using test::HeldServer;

// A server that stops answering: its silent input counts as stopped after
// 3 s and is taken up again once the server answers; and a stop or a start
// meanwhile holds the window up no longer than the bounded wait, then says
// so.
TEST_F(ListeningOnASoundServer, AServerThatDoesNotAnswerHoldsNothingUp) {
  const std::string name = listen();
  ASSERT_FALSE(name.empty());
  {
    HeldServer held(server.pid());
    ASSERT_TRUE(log_shows("音訊輸入「" + name + "」停了：超過 3 秒沒有收到音訊")) << log_text();
    ASSERT_TRUE(log_shows("LTC 中斷")) << log_text();
  }
  ASSERT_TRUE(log_shows("音訊輸入「" + name + "」回來了，繼續監聽")) << log_text();
  ASSERT_TRUE(log_shows("LTC 恢復")) << log_text();

  {
    HeldServer held(server.pid());
    stop_listening(*app);
    EXPECT_FALSE(is_listening(*app));
    ASSERT_TRUE(log_shows("音訊服務 2 秒內沒有回應：音訊輸入「" + name + "」的串流留給它處理")) << log_text();
    ASSERT_TRUE(log_shows("已停止監聽")) << log_text();
    start_listening(*app);
    EXPECT_FALSE(is_listening(*app));
    ASSERT_TRUE(log_shows("開啟音訊失敗：音訊服務 2 秒內沒有回應")) << log_text();
  }
  // Once it answers again (it first works off what waited for it, which
  // may take longer than the window waits), listening starts.
  for (int i = 0; i < 10 && !is_listening(*app); ++i) {
    std::this_thread::sleep_for(500ms);
    start_listening(*app);
  }
  EXPECT_TRUE(is_listening(*app)) << log_text();
  ASSERT_TRUE(log_shows("收到時間碼 01:00:", 2)) << log_text();
}

// While the input is away (its sink removed, or the server held), a change of
// channel, of device or of LTC 2 keeps listening on: the new choice is said
// as not open yet, and is opened by itself once the input is back; the
// timecode then is a return, never a new start.
TEST_F(ListeningOnASoundServer, AChangeWhileTheInputIsAwayIsOpenedOnceItIsBack) {
  refresh_input_devices(*app);
  bool pulse_listed = false;
  for (const InputDevice& d : app->input_devices) pulse_listed = pulse_listed || d.name == "pulse";
  ASSERT_TRUE(pulse_listed) << "the sound server's ALSA device \"pulse\" is not listed";
  start_listening(*app);
  ASSERT_TRUE(is_listening(*app)) << log_text();
  ASSERT_TRUE(log_shows("收到時間碼 01:00:")) << log_text();

  struct Round {
    const char* what;
    bool hold;  // the server held, where otherwise its sink is removed
    std::function<void(AppState&)> change;
  };
  const Round rounds[] = {
      {"the channel", false,
       [](AppState& a) {
         a.settings.channel = 1;
         input_choice_changed(a);
       }},
      {"the device", false,
       [](AppState& a) {
         a.settings.device = "pulse";
         ltc1_device_chosen(a);
       }},
      {"LTC 2 ticked", false,
       [](AppState& a) {
         a.settings.ltc2 = true;
         a.settings.device2 = a.settings.device;
         a.settings.channel2 = 0;
         input_choice_changed(a);
       }},
      {"the channel, the server held", true,
       [](AppState& a) {
         a.settings.channel = 0;
         input_choice_changed(a);
       }},
  };
  std::size_t n = 0;
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.what);
    ++n;
    std::optional<HeldServer> held;
    if (round.hold) {
      held.emplace(server.pid());
    } else {
      ASSERT_TRUE(server.remove_sink());
    }
    ASSERT_TRUE(log_shows("」停了：", n)) << log_text();
    round.change(*app);
    EXPECT_TRUE(is_listening(*app)) << "listening goes on";
    ASSERT_TRUE(log_shows("」還開不了：", n)) << log_text();
    if (round.hold) {
      held.reset();
    } else {
      ASSERT_TRUE(server.add_sink()) << server.error();
    }
    ASSERT_TRUE(log_shows("」回來了，繼續監聽", n)) << log_text();
    ASSERT_TRUE(log_shows("LTC 恢復", n)) << log_text();
  }
  ASSERT_TRUE(log_shows("LTC 2 · 收到時間碼 01:00:")) << log_text();
  const std::string log = log_text();
  EXPECT_EQ(count(log, "開始監聽："), 1u) << "no new start\n" << log;
  EXPECT_EQ(count(log, "開啟音訊失敗"), 0u) << log;
  EXPECT_NE(log.find("音訊輸入「pulse」還開不了："), std::string::npos) << log;
  EXPECT_NE(log.find("還開不了：音訊服務 2 秒內沒有回應。"), std::string::npos) << log;
  // Reasons the operator can act on, not the audio library's words.
  EXPECT_NE(log.find("還開不了：音訊服務沒有輸入裝置。"), std::string::npos) << log;
  for (const char* words : {"讀不到裝置設定", "Illegal combination", "Unanticipated host error"}) {
    EXPECT_EQ(log.find(words), std::string::npos) << words << "\n" << log;
  }
}

// A change made in the first seconds of a hold, before the silence says the
// input stopped, keeps listening as well: the window's wait for the server
// runs out, the new choice is said as not open yet, and it is opened by
// itself once the server answers.
TEST_F(ListeningOnASoundServer, AChangeEarlyInAHoldKeepsListening) {
  const std::string name = listen();
  ASSERT_FALSE(name.empty());
  {
    HeldServer held(server.pid());
    app->settings.device = "pulse";
    ltc1_device_chosen(*app);
    EXPECT_TRUE(is_listening(*app)) << "listening goes on\n" << log_text();
    ASSERT_TRUE(log_shows("音訊輸入「pulse」還開不了：音訊服務 2 秒內沒有回應。")) << log_text();
    ASSERT_TRUE(log_shows("LTC 中斷")) << log_text();
  }
  ASSERT_TRUE(log_shows("音訊輸入「pulse」回來了，繼續監聽")) << log_text();
  ASSERT_TRUE(log_shows("LTC 恢復")) << log_text();
  EXPECT_EQ(app->ltc_inputs[0]->name, "pulse");
  const std::string log = log_text();
  EXPECT_EQ(count(log, "開啟音訊失敗"), 0u) << log;
  EXPECT_EQ(count(log, "開始監聽："), 1u) << "no new start\n" << log;
}

// The device lists follow the service: read while it is away, they are read
// again once it answers, after a start that opens (the program started
// while the service was down) and after an input that comes back.
TEST_F(ListeningOnASoundServer, TheDeviceListsAreReadAgainOnceTheServiceAnswers) {
  const auto listed = [&](const char* device) {
    for (const InputDevice& d : app->input_devices) {
      if (d.name == device) return true;
    }
    return false;
  };
  // Runs frames until the listing the window started has come in.
  const auto listing_done = [&] {
    return test::poll_until([&] { return app->frame_count >= 3 && !app->device_list_job; },
                            [&] {
                              frame_begin(*app);
                              frame_end(*app);
                            },
                            20ms);
  };
  app.reset();
  server.stop();
  LaunchOptions launch;
  launch.settings_file = dir / "settings.json";
  app = new_app(window, std::move(launch));
  ASSERT_TRUE(listing_done());
  ASSERT_FALSE(listed("pulse"));
  EXPECT_EQ(device_closed_text(*app, ""), "（找不到輸入裝置）");

  ASSERT_TRUE(server.start()) << server.error();
  start_listening(*app);
  ASSERT_TRUE(is_listening(*app)) << log_text();
  ASSERT_TRUE(listing_done());
  EXPECT_TRUE(listed("pulse"));
  EXPECT_EQ(device_closed_text(*app, ""), "系統預設（default）");
  EXPECT_EQ(device_closed_text(*app, "pulse"), "pulse");

  // Read again while the server is away (↻), the list is empty (once the
  // stream that stopped has been let go: the list is the open streams'
  // while there are any); the input that comes back brings it back.
  server.stop();
  ASSERT_TRUE(log_shows("」停了：")) << log_text();
  ASSERT_TRUE(test::poll_until([&] { return !listed("pulse"); }, [&] { list_input_devices_within(*app); }, 200ms));
  ASSERT_TRUE(server.start()) << server.error();
  ASSERT_TRUE(log_shows("」回來了，繼續監聽")) << log_text();
  ASSERT_TRUE(listing_done());
  EXPECT_TRUE(listed("pulse"));
  EXPECT_EQ(device_closed_text(*app, ""), "系統預設（default）");
}

// The system's audio service, where the server comes up once in the middle
// of a device scan, as it may while an input that stopped is tried again
// once a second: ALSA has read its configuration for the scan, and so tied
// its "default" device to no server, while the server was away, and the
// server answers by the time the scan reaches the server's own device.
class ServerUpMidScan : public CaptureService {
 public:
  explicit ServerUpMidScan(std::function<void()> bring_up) : bring_up_(std::move(bring_up)) {}

  // The next scan for the default input meets the server coming up.
  void arm() { armed_ = true; }

  std::unique_ptr<CaptureDevice> default_input_device() override {
    if (armed_.exchange(false)) {
      // ALSA's "default" is looked up, and so its configuration read, with
      // the server away; it is kept for the scan that follows.
      snd_pcm_t* pcm = nullptr;
      if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_CAPTURE, SND_PCM_NONBLOCK) >= 0) snd_pcm_close(pcm);
      bring_up_();
    }
    return system().default_input_device();
  }
  Result<std::vector<std::unique_ptr<CaptureDevice>>> input_devices() override { return system().input_devices(); }
  Result<std::unique_ptr<CaptureStream>> build_input_stream(const CaptureDevice& device, const DeviceFormat& format,
                                                            CaptureDataCallback data,
                                                            CaptureErrorCallback error) override {
    return system().build_input_stream(device, format, std::move(data), std::move(error));
  }
  std::optional<std::chrono::milliseconds> silence_limit() const override { return system().silence_limit(); }
  std::optional<std::string> unavailable_reason(std::string_view name) override {
    return system().unavailable_reason(name);
  }

 private:
  static CaptureService& system() { return portaudio_capture_service(); }

  std::function<void()> bring_up_;
  std::atomic<bool> armed_{false};
};

// An input on the system default that comes back after the server restarted
// opens the system default that it was, "default", and is named as it was,
// also when the server came up while the device list was being read.
TEST_F(ListeningOnASoundServer, TheSystemDefaultComesBackAsItWas) {
  std::atomic<bool> brought_up{false};
  auto service = std::make_shared<ServerUpMidScan>([&] { brought_up = server.start(); });
  app.reset();
  LaunchOptions launch;
  launch.settings_file = dir / "settings.json";
  AppEnvironment env;
  env.capture = service;
  app = new_app(window, std::move(launch), std::move(env));
  const std::string name = listen();
  ASSERT_EQ(name, "系統預設（default）");

  server.stop();
  ASSERT_TRUE(log_shows("音訊輸入「" + name + "」停了：")) << log_text();
  service->arm();
  ASSERT_TRUE(log_shows("」回來了，繼續監聽")) << log_text();
  ASSERT_TRUE(brought_up) << server.error();
  EXPECT_TRUE(log_shows("音訊輸入「" + name + "」回來了，繼續監聽")) << log_text();
  EXPECT_EQ(app->ltc_inputs[0]->name, name);
  EXPECT_EQ(log_text().find("系統預設（pulse）"), std::string::npos) << log_text();
}

// The waits for a server that does not answer do not add up: a change made
// while it is held waits for it once (2 s), and the program's end, asked
// for then, waits no more.
TEST_F(ListeningOnASoundServer, AQuitAfterAChangeOnAHeldServerEndsWithinOneWait) {
  const std::string name = listen();
  ASSERT_FALSE(name.empty());
  std::optional<HeldServer> held(std::in_place, server.pid());
  ASSERT_TRUE(log_shows("音訊輸入「" + name + "」停了：超過 3 秒沒有收到音訊")) << log_text();
  ASSERT_TRUE(log_shows("音訊輸入「" + name + "」的舊串流留給它處理，監聽繼續")) << log_text();

  const auto changed_at = Clock::now();
  app->settings.channel = 1;
  input_choice_changed(*app);
  EXPECT_TRUE(is_listening(*app));
  app.reset();
  const auto took = Clock::now() - changed_at;
  // One bounded wait, and a margin for a loaded machine; two took 4 s.
  EXPECT_LT(took, 3500ms);
  held.reset();  // what the program left inside the audio library then ends (TearDown)
}

// A gate for the capture threads of the system's audio service: once shut
// for the stream numbered `stream` (in the order built), its next buffer
// holds its capture thread until the gate opens, as the sound server's
// client library holds it when stuck on a lock of its own. Stopping that
// stream waits for its thread for as long.
struct CaptureGate {
  std::mutex mutex;
  std::condition_variable opened;
  std::optional<std::size_t> shut_for;
  std::set<std::size_t> released;  // the streams released, by number
  pid_t held_thread = 0;            // the capture thread the gate holds

  void pass(std::size_t stream) {
    std::unique_lock<std::mutex> lock(mutex);
    if (shut_for == stream) held_thread = static_cast<pid_t>(current_thread_ref());
    opened.wait(lock, [&] { return shut_for != stream; });
  }
  pid_t held() {
    std::lock_guard<std::mutex> lock(mutex);
    return held_thread;
  }
  void shut(std::size_t stream) {
    std::lock_guard<std::mutex> lock(mutex);
    shut_for = stream;
  }
  void open() {
    std::lock_guard<std::mutex> lock(mutex);
    shut_for.reset();
    opened.notify_all();
  }
  bool was_released(std::size_t stream) {
    std::lock_guard<std::mutex> lock(mutex);
    return released.count(stream) != 0;
  }
};

// The system's audio service, its capture threads passing `gate`.
class GatedService : public CaptureService {
 public:
  explicit GatedService(std::shared_ptr<CaptureGate> gate) : gate_(std::move(gate)) {}

  std::unique_ptr<CaptureDevice> default_input_device() override { return system().default_input_device(); }
  Result<std::vector<std::unique_ptr<CaptureDevice>>> input_devices() override { return system().input_devices(); }
  Result<std::unique_ptr<CaptureStream>> build_input_stream(const CaptureDevice& device, const DeviceFormat& format,
                                                            CaptureDataCallback data,
                                                            CaptureErrorCallback error) override {
    const std::size_t number = built_++;
    auto stream = system().build_input_stream(
        device, format,
        [gate = gate_, data = std::move(data), number](const void* samples, std::size_t count) {
          gate->pass(number);
          data(samples, count);
        },
        std::move(error));
    if (!stream) return stream;
    return std::unique_ptr<CaptureStream>(std::make_unique<Released>(std::move(stream.value()), gate_, number));
  }
  std::optional<std::chrono::milliseconds> silence_limit() const override { return system().silence_limit(); }
  std::optional<std::string> unavailable_reason(std::string_view name) override {
    return system().unavailable_reason(name);
  }

 private:
  static CaptureService& system() { return portaudio_capture_service(); }

  // A stream that notes when it has been released.
  struct Released : CaptureStream {
    Released(std::unique_ptr<CaptureStream> stream, std::shared_ptr<CaptureGate> gate, std::size_t number)
        : stream(std::move(stream)), gate(std::move(gate)), number(number) {}
    ~Released() override {
      stream.reset();
      std::lock_guard<std::mutex> lock(gate->mutex);
      gate->released.insert(number);
    }
    Status<> play() override { return stream->play(); }
    Status<> pause() override { return stream->pause(); }
    std::unique_ptr<CaptureStream> stream;
    std::shared_ptr<CaptureGate> gate;
    std::size_t number;
  };

  std::shared_ptr<CaptureGate> gate_;
  std::atomic<std::size_t> built_{0};
};

// A stream whose capture thread is held for good (the sound server's client
// library stuck) delivers nothing and is said as stopped; releasing it waits
// for good. It is left behind after the bounded wait, said once, and holds
// up nothing else: the input is opened again, the device list is read, and
// listening stops and starts as ever.
TEST_F(ListeningOnASoundServer, AStreamThatNeverStopsIsLeftBehindAndListeningComesBack) {
  auto gate = std::make_shared<CaptureGate>();
  // Opened when the test ends, however it ends: the held thread goes on,
  // and the stream left behind closes.
  struct OpenedAtTheEnd {
    std::shared_ptr<CaptureGate> gate;
    ~OpenedAtTheEnd() { gate->open(); }
  } opened_at_the_end{gate};
  app.reset();
  LaunchOptions launch;
  launch.settings_file = dir / "settings.json";
  AppEnvironment env;
  env.capture = std::make_shared<GatedService>(gate);
  app = new_app(window, std::move(launch), std::move(env));
  start_listening(*app);
  ASSERT_TRUE(is_listening(*app)) << log_text();
  ASSERT_TRUE(log_shows("收到時間碼 01:00:")) << log_text();

  const std::string name = app->ltc_inputs[0]->name;
  const std::string left = "音訊服務 2 秒內沒有回應：音訊輸入「" + name + "」的舊串流留給它處理，監聽繼續";
  gate->shut(0);
  ASSERT_TRUE(log_shows("」停了：超過 3 秒沒有收到音訊")) << log_text();
  ASSERT_TRUE(log_shows(left)) << log_text();
  // The thread held inside the library runs only on time nothing else wants.
  ASSERT_NE(gate->held(), 0);
  EXPECT_EQ(sched_getscheduler(gate->held()) & ~SCHED_RESET_ON_FORK, SCHED_IDLE);
  ASSERT_TRUE(log_shows("」回來了，繼續監聽")) << log_text();
  ASSERT_TRUE(log_shows("LTC 恢復")) << log_text();

  app->input_devices.clear();
  list_input_devices_within(*app);
  EXPECT_FALSE(app->input_devices.empty()) << "the device list is read";
  stop_listening(*app);
  start_listening(*app);
  EXPECT_TRUE(is_listening(*app)) << log_text();
  ASSERT_TRUE(log_shows("收到時間碼 01:00:", 2)) << log_text();
  EXPECT_EQ(count(log_text(), "音訊服務 2 秒內沒有回應"), 1u) << "said once\n" << log_text();
  EXPECT_FALSE(gate->was_released(0));

  gate->open();
  const auto deadline = Clock::now() + kAudioWait;
  while (!gate->was_released(0) && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
  EXPECT_TRUE(gate->was_released(0)) << "the stream left behind closes once its thread goes on";
}

}  // namespace
}  // namespace orvane
