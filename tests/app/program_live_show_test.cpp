// The real program under Xvfb running a show from a rolling libltc WAV file:
// the playing cue's time nudged in its row, then Ctrl+Z and Ctrl+Y, sends its
// column once in all; a dropout of the timecode with Auto trigger off and a
// backup clip as the loss action sends nothing at all. OSC goes to a fake
// Arena on 127.0.0.1.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "app/program.h"
#include "support/fake_arena.h"
#include "support/ltc_fixture.h"
#include "support/screen_capture.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::size_t count_sent(const test::FakeArena& arena, const std::string& address) {
  std::size_t n = 0;
  for (const test::OscDatagram& d : arena.datagrams()) n += d.address() == address ? 1 : 0;
  return n;
}

template <class F>
bool before_long(std::chrono::milliseconds wait, F done) {
  const auto until = Clock::now() + wait;
  while (!done()) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// 25 fps LTC from 00:00:00:00 for `frames` frames (then, with a gap, more).
fs::path rolling_wav(const test::TempDir& dir, std::vector<test::LtcSegment> segments) {
  test::LtcSignalPlan plan;
  plan.fps = 25.0;
  plan.segments = std::move(segments);
  const fs::path wav = dir / "ltc.wav";
  test::write_file(wav, test::wav_file_bytes(test::make_ltc_signal(plan).samples, 1, 48000, test::WavEncoding::Pcm16));
  return wav;
}

std::string show_log_text(const fs::path& logs) {
  std::string all;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(logs, ec)) all += test::read_file(e.path());
  return all;
}

// The playing row in a picture of the window, found by its bar in the
// warning colour (#F54A21) at its left edge.
std::optional<test::RowOnScreen> playing_row(const test::Image& img) {
  constexpr test::Pixel kWarn{0xF5, 0x4A, 0x21};
  for (int x = 0; x < img.width / 3; ++x) {
    int top = -1;
    for (int y = 0; y <= img.height; ++y) {
      const bool warn = y < img.height && img.at(x, y) == kWarn;
      if (warn && top < 0) top = y;
      if (!warn && top >= 0) {
        if (y - top >= 20 && y - top <= 60) return test::RowOnScreen{x, (top + y) / 2, x};
        top = -1;
      }
    }
  }
  return std::nullopt;
}

class ProgramLiveShow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
    xvfb_ = std::make_unique<test::Xvfb>();
    ASSERT_TRUE(xvfb_->running()) << xvfb_->error();
  }

  void start(const std::string& settings, const fs::path& wav) {
    test::write_file(dir / "settings.json", settings);
    program = std::make_unique<test::Program>(
        std::vector<std::string>{"--settings", (dir / "settings.json").string(), "--wav", wav.string(), "--listen"},
        std::map<std::string, std::optional<std::string>>{{"DISPLAY", xvfb_->display()},
                                                          {"HOME", dir.path().string()},
                                                          {"XDG_CONFIG_HOME", (dir / "config").string()}});
    window = test::find_window(xvfb_->display(), "Orvane", test::kWindowAppears);
    ASSERT_FALSE(window.empty()) << program->stderr_text();
  }

  // The time of cue `id` in the settings file the program keeps.
  std::string stored_time(const std::string& id) {
    const std::string text = test::read_file(dir / "settings.json");
    const std::size_t at = text.find("\"id\": \"" + id + "\"");
    if (at == std::string::npos) return {};
    const std::size_t time = text.find("\"time\": \"", at);
    if (time == std::string::npos) return {};
    const std::size_t begin = time + 9;
    return text.substr(begin, text.find('"', begin) - begin);
  }

  std::unique_ptr<test::Xvfb> xvfb_;
  test::TempDir dir;
  test::FakeArena arena;
  std::unique_ptr<test::Program> program;
  std::string window;
};

TEST_F(ProgramLiveShow, ThePlayingCueNudgedThenUndoneAndRedoneSendsItsColumnOnce) {
  std::ostringstream s;
  s << "{\n  \"lang\": \"en\",\n  \"host\": \"127.0.0.1\",\n  \"port\": " << arena.osc_port()
    << ",\n  \"fps\": \"25\",\n  \"opts\": {\"deckDelayMs\": 0},\n  \"cues\": [\n"
    << "    {\"id\": \"a\", \"num\": \"1\", \"time\": \"00:00:01:00\", \"column\": 1, \"label\": \"A\"},\n"
    << "    {\"id\": \"b\", \"num\": \"2\", \"time\": \"00:50:00:00\", \"column\": 2, \"label\": \"B\"}\n"
    << "  ]\n}\n";
  // Four minutes of timecode: the edits are done long before it loops.
  ASSERT_NO_FATAL_FAILURE(start(s.str(), rolling_wav(dir, {test::LtcSegment{0, 0, 0, 0, 6000, 0.02}})));
  const std::string column = "/composition/columns/1/connect";
  ASSERT_TRUE(before_long(60s, [&] { return count_sent(arena, column) == 1; })) << program->stderr_text();

  // A's row plays: its bar in the warning colour.
  std::string error;
  const std::optional<test::Image> shot = test::capture_window_when(
      xvfb_->display(), window, [](const test::Image& img) { return playing_row(img).has_value(); }, 60s, &error);
  ASSERT_TRUE(shot) << error;
  const test::RowOnScreen row = *playing_row(*shot);

  // The window never settles while the timecode runs: the stored time tells
  // that the text was typed.
  std::optional<test::Image> selected;
  ASSERT_NO_FATAL_FAILURE(test::select_field_text(xvfb_->display(), window, row.left + test::kTimeFieldFromRowEdge,
                                                  row.middle, false, selected));
  ASSERT_TRUE(test::type_text(xvfb_->display(), "00:00:02:00"));
  ASSERT_TRUE(test::press_keys(xvfb_->display(), {"Return"}));
  ASSERT_TRUE(before_long(20s, [&] { return stored_time("a") == "00:00:02:00"; })) << stored_time("a");
  ASSERT_TRUE(test::press_keys(xvfb_->display(), {"ctrl+z"}));
  ASSERT_TRUE(before_long(20s, [&] { return stored_time("a") == "00:00:01:00"; })) << stored_time("a");
  ASSERT_TRUE(test::press_keys(xvfb_->display(), {"ctrl+y"}));
  ASSERT_TRUE(before_long(20s, [&] { return stored_time("a") == "00:00:02:00"; })) << stored_time("a");
  // Frames go on arriving after the last edit.
  std::this_thread::sleep_for(1500ms);

  program->signal(SIGTERM);
  EXPECT_EQ(program->wait(20s), 0) << program->stderr_text();
  EXPECT_EQ(count_sent(arena, column), 1u) << show_log_text(dir / "logs");
  EXPECT_EQ(count_sent(arena, "/composition/columns/2/connect"), 0u);
}

TEST_F(ProgramLiveShow, ADropoutWithAutoTriggerOffAndABackupClipSendsNothing) {
  std::ostringstream s;
  s << "{\n  \"lang\": \"en\",\n  \"host\": \"127.0.0.1\",\n  \"port\": " << arena.osc_port()
    << ",\n  \"fps\": \"25\",\n"
    << "  \"opts\": {\"armed\": false, \"lossTimeoutMs\": 300, \"lossAction\": \"backup\", \"backupLayer\": 2, "
       "\"backupColumn\": 3, \"recoverAction\": \"refire\"},\n"
    << "  \"cues\": [\n"
    << "    {\"id\": \"a\", \"num\": \"1\", \"time\": \"00:00:00:10\", \"column\": 1, \"label\": \"A\"}\n"
    << "  ]\n}\n";
  // Two seconds of timecode, two of silence, two more.
  ASSERT_NO_FATAL_FAILURE(start(s.str(), rolling_wav(dir, {test::LtcSegment{0, 0, 0, 0, 50, 0.02},
                                                       test::LtcSegment{0, 0, 4, 0, 50, 2.0}})));
  const std::string back = "LTC restored (Auto trigger is off: recovery action not sent)";
  ASSERT_TRUE(before_long(60s, [&] { return show_log_text(dir / "logs").find(back) != std::string::npos; }))
      << show_log_text(dir / "logs");
  // Anything sent on the way would have arrived by now.
  std::this_thread::sleep_for(300ms);
  program->signal(SIGTERM);
  EXPECT_EQ(program->wait(20s), 0) << program->stderr_text();
  const std::string log = show_log_text(dir / "logs");
  EXPECT_NE(log.find("LTC lost (Auto trigger is off: nothing sent)"), std::string::npos) << log;
  EXPECT_TRUE(arena.datagrams().empty()) << arena.datagrams().front().address();
  for (const std::string& line : test::lines_of(log)) {
    EXPECT_FALSE(line.size() > 17 && line.compare(13, 4, "OSC ") == 0) << line;
  }
}

}  // namespace
}  // namespace orvane
