// Listening to a real sound server, the tests' private PulseAudio with LTC
// played into its null sink (whose monitor is the default source), through
// the system's audio service and the real worker, while the input goes away
// and comes back, while the server itself ends and starts again, and while
// it stops answering (held with SIGSTOP).

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "app/app_rig.h"
#include "app/input_view.h"
#include "i18n/language_guard.h"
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
  start_listening(*app);
  ASSERT_TRUE(is_listening(*app)) << log_text();
  const std::string name = app->ltc_inputs[0]->name;
  ASSERT_TRUE(log_shows("收到時間碼 01:00:")) << log_text();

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

// The server held (SIGSTOP) as long as it lives, let go (SIGCONT) when it
// ends.
class HeldServer {
 public:
  explicit HeldServer(pid_t pid) : pid_(pid) { kill(pid_, SIGSTOP); }
  ~HeldServer() { kill(pid_, SIGCONT); }
  HeldServer(const HeldServer&) = delete;
  HeldServer& operator=(const HeldServer&) = delete;

 private:
  pid_t pid_;
};

// A server that stops answering: its silent input counts as stopped after
// 3 s and is taken up again once the server answers; and a stop or a start
// meanwhile holds the window up no longer than the bounded wait, then says
// so.
TEST_F(ListeningOnASoundServer, AServerThatDoesNotAnswerHoldsNothingUp) {
  start_listening(*app);
  ASSERT_TRUE(is_listening(*app)) << log_text();
  const std::string name = app->ltc_inputs[0]->name;
  ASSERT_TRUE(log_shows("收到時間碼 01:00:")) << log_text();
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
    ASSERT_TRUE(log_shows("音訊服務 2 秒內沒有回應：音訊輸入等它回應後才會關閉")) << log_text();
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

}  // namespace
}  // namespace orvane
