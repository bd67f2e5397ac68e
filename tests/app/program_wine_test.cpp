// The Windows build of the program, run under wine on Xvfb: a show read from
// the data folder %APPDATA%\ORVANE of the wine prefix, timecode from a libltc
// WAV file, listening from launch. The cues must arrive at a fake Arena on
// this side of wine as the Linux program sends them, the log must be written
// in the data folder with the settings changed in the window, and the
// program must end cleanly on the end of the session and on the window's
// close request. Keys, characters and clicks are taken in the order they
// came. While the show rolls, an import of the show itself (through the
// system's open dialog), its undo and redo send nothing, and Auto trigger
// turned on again after a clearing loss sends the scene again; the walks of
// playing_scene.h through list and settings changes, restarts of listening
// during a loss, the other input's return and batch after batch send what
// the Linux program sends. Started from a console (orvane_console_parent.exe, built
// beside the program), the program writes its usage text there, and Ctrl+C
// in that console or its closing ask as the window's close button does. The
// program also listens to a private PulseAudio through wine's WASAPI driver
// and runs the show from it. A picture of the window in several languages is
// kept when ORVANE_TEST_RESULTS names a folder.
//
// Runs when ORVANE_WINDOWS_EXE names the Windows program and wine is
// installed (scripts/test-windows runs it so, in its own wine prefix, given by
// WINEPREFIX); skipped otherwise. The data folders ORVANE and Tessmar of the
// prefix are removed first: the prefix belongs to the tests. One case starts
// with the earlier version's folder Tessmar only, as on a computer where
// Orvane starts for the first time.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "app/command_lines.h"
#include "app/playing_scene.h"
#include "app/program.h"
#include "platform/utf8_path.h"
#include "project/project_file.h"
#include "show/settings.h"
#include "support/fake_arena.h"
#include "support/ltc_fixture.h"
#include "support/process.h"
#include "support/pulse_server.h"
#include "support/scoped_env.h"
#include "support/screen_capture.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct Wine {
  std::string wine;      // the wine launcher
  fs::path exe;          // the Windows program
  fs::path prefix;       // WINEPREFIX
  fs::path app_data;     // %APPDATA% of the prefix, on this side
  fs::path results;      // where pictures go; empty for none
};

// What the test needs of wine; none, with the reason, when it cannot run.
std::optional<Wine> find_wine(std::string& why) {
  Wine w;
  const char* exe = std::getenv("ORVANE_WINDOWS_EXE");
  if (!exe || !*exe) {
    why = "ORVANE_WINDOWS_EXE does not name the Windows program (scripts/test-windows sets it)";
    return std::nullopt;
  }
  w.exe = fs::absolute(path_from_utf8(exe));
  std::error_code ec;
  if (!fs::is_regular_file(w.exe, ec)) {
    why = "no Windows program at " + w.exe.string();
    return std::nullopt;
  }
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    if (!dir.empty() && fs::is_regular_file(path_from_utf8(dir) / "wine", ec)) {
      w.wine = utf8_of(path_from_utf8(dir) / "wine");
      break;
    }
  }
  if (w.wine.empty()) {
    why = "wine is not installed";
    return std::nullopt;
  }
  const char* prefix = std::getenv("WINEPREFIX");
  const char* home = std::getenv("HOME");
  w.prefix = prefix && *prefix ? path_from_utf8(prefix) : path_from_utf8(home ? home : "") / ".wine";
  if (!fs::is_regular_file(w.prefix / "system.reg", ec)) {
    why = "no wine prefix at " + w.prefix.string() + " (scripts/test-windows makes one)";
    return std::nullopt;
  }
  // The one user of the prefix besides Public.
  for (const auto& e : fs::directory_iterator(w.prefix / "drive_c" / "users", ec)) {
    if (e.path().filename() != "Public" && fs::is_directory(e.path() / "AppData" / "Roaming", ec)) {
      w.app_data = e.path() / "AppData" / "Roaming";
    }
  }
  if (w.app_data.empty()) {
    why = "no AppData/Roaming folder in " + (w.prefix / "drive_c" / "users").string();
    return std::nullopt;
  }
  if (const char* results = std::getenv("ORVANE_TEST_RESULTS"); results && *results) {
    w.results = path_from_utf8(results);
  }
  return w;
}

// How a Windows program under wine names a file of this side: drive Z: is
// the root.
std::string windows_path(const fs::path& path) {
  std::string text = "Z:" + fs::absolute(path).string();
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

// The show of the Linux end-to-end test: three column cues, one second apart,
// listed out of time order.
std::string settings_json(std::uint16_t port, const char* lang) {
  std::ostringstream s;
  s << "{\n  \"host\": \"127.0.0.1\",\n  \"port\": " << port << ",\n  \"fps\": \"25\",\n";
  if (lang) s << "  \"lang\": \"" << lang << "\",\n";
  s << "  \"cues\": [\n";
  const char* times[] = {"00:00:02:00", "00:00:01:00", "00:00:03:00"};
  const int columns[] = {2, 1, 3};
  for (int i = 0; i < 3; ++i) {
    s << "    {\"id\": \"cue" << i << "\", \"num\": \"" << i + 1 << "\", \"time\": \"" << times[i]
      << "\", \"action\": \"column\", \"deck\": 1, \"layer\": 1, \"column\": " << columns[i]
      << ", \"label\": \"Cue\", \"ltc\": 1}" << (i < 2 ? ",\n" : "\n");
  }
  s << "  ]\n}\n";
  return s.str();
}

// The log files of the data folder.
std::vector<fs::path> log_files(const fs::path& data) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(data / "logs", ec)) files.push_back(e.path());
  return files;
}

std::string all_logs(const fs::path& data) {
  std::string text;
  for (const fs::path& f : log_files(data)) text += test::read_file(f);
  return text;
}

// The last `n` lines of `text`, on one line: a failure's first lines are all
// that a run's summary shows of it.
std::string last_lines(const std::string& text, std::size_t n) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::string tail;
  for (std::size_t i = lines.size() > n ? lines.size() - n : 0; i < lines.size(); ++i) tail += lines[i] + " | ";
  return tail;
}

// The files under `folder`, by their path below it, with their contents.
std::map<std::string, std::string> files_under(const fs::path& folder) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(folder, ec)) {
    if (e.is_regular_file()) files[fs::relative(e.path(), folder).generic_string()] = test::read_file(e.path());
  }
  return files;
}

// Neither the data folder nor the earlier version's, nor a leftover of a
// migration.
void remove_data_folders(const Wine& w) {
  std::error_code ec;
  for (const char* name : {"ORVANE", "Tessmar", "ORVANE.migrating"}) fs::remove_all(w.app_data / name, ec);
}

// A fresh data folder holding `settings` as its settings file.
fs::path fresh_data_folder(const Wine& w, const std::string& settings) {
  remove_data_folders(w);
  test::write_file(w.app_data / "ORVANE" / "settings-v2.json", settings);
  return w.app_data / "ORVANE";
}

// The window's picture, kept as `name` in the results folder; checks that
// the window was drawn (more than a few colours).
void keep_picture(const Wine& w, const std::string& display, const std::string& name) {
  const std::string window = test::find_window(display, "Orvane", 30s);
  ASSERT_FALSE(window.empty()) << "no window named Orvane";
  // The window drawn (more than a few colours) and settled.
  auto drawn = [](const test::Image& image) {
    std::set<std::uint32_t> colours;
    for (std::size_t i = 0; i + 2 < image.rgb.size() && colours.size() <= 20; i += 3) {
      colours.insert((image.rgb[i] << 16) | (image.rgb[i + 1] << 8) | image.rgb[i + 2]);
    }
    return colours.size() > 20;
  };
  std::string error;
  const std::optional<test::Image> image = test::capture_settled_window(display, window, 600ms, 60s, &error, drawn);
  ASSERT_TRUE(image) << "the window looks empty: " << error;
  if (!w.results.empty()) {
    std::error_code ec;
    fs::create_directories(w.results, ec);
    EXPECT_TRUE(image->save_png((w.results / name).string()));
  }
}

// Waits until the wine processes of the prefix have ended (wineserver -w; at
// most a minute). A program started into a running wine session would draw
// on the display that session's desktop process was started with (such as
// none, by the test programs run before), not on this test's Xvfb.
bool wine_ended(const Wine& w) {
  test::ScopedEnv prefix("WINEPREFIX", w.prefix.string());
  return test::run_command({"timeout", "60", "wineserver", "-w"}, true) == 0;
}

// Ends the wine session of the prefix, as when the user logs off (wineboot
// -e); whether wineboot did.
bool end_session(const Wine& w, const test::Xvfb& xvfb) {
  test::ScopedEnv display("DISPLAY", xvfb.display());
  test::ScopedEnv prefix("WINEPREFIX", w.prefix.string());
  test::ScopedEnv debug("WINEDEBUG", "-all");
  return test::run_command({"wineboot", "-e"}, true) == 0;
}

std::map<std::string, std::optional<std::string>> wine_env(const Wine& w, const test::Xvfb& xvfb) {
  return {{"DISPLAY", xvfb.display()}, {"WINEPREFIX", w.prefix.string()}, {"WINEDEBUG", "-all"}};
}

// Each case runs with wine found, no wine process of the prefix left running
// and an X server of its own; it is skipped, with the reason, where wine
// cannot be found.
class ProgramUnderWine : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    wine_ = find_wine(why);
    if (!wine_) GTEST_SKIP() << why;
    ASSERT_TRUE(wine_ended(*wine_)) << "the wine processes of " << wine_->prefix << " did not end";
    xvfb_.emplace();
    ASSERT_TRUE(xvfb_->running()) << xvfb_->error();
  }

  // Asks the program's window to close, as its close box does: the program
  // must end with status 0.
  void close_window(test::Program& program, const std::string& window) {
    ASSERT_TRUE(test::request_window_close(xvfb_->display(), window));
    const std::optional<int> status = program.wait(60s);
    // Wine's message for a fault, if any, is on standard error.
    ASSERT_TRUE(status) << "still running after the close request\n" << program.stderr_text();
    EXPECT_EQ(*status, 0) << (*status == -9 ? "killed: wine's server ends a process with SIGKILL when its Unix side "
                                              "has not ended half a second after its last thread (a starved machine)"
                                            : "")
                          << "\n"
                          << program.stderr_text();
  }

  // What a failed case left running in the prefix (a program that did not
  // end, wine's debugger on a fault) is ended, so that the next case starts
  // in a prefix of its own and says only its own failures.
  void TearDown() override {
    if (!wine_ || !HasFailure()) return;
    test::ScopedEnv prefix("WINEPREFIX", wine_->prefix.string());
    test::run_command({"wineserver", "-k"}, true);
    test::run_command({"timeout", "60", "wineserver", "-w"}, true);
  }

  std::optional<Wine> wine_;
  std::optional<test::Xvfb> xvfb_;
};

TEST_F(ProgramUnderWine, RunsTheShowFromAWavFileAndEndsWithTheSession) {
  const Wine* w = &*wine_;
  test::Xvfb& xvfb = *xvfb_;

  test::TempDir dir;
  test::FakeArena arena;
  const std::string settings_text = settings_json(arena.osc_port(), nullptr);
  const fs::path data = fresh_data_folder(*w, settings_text);

  // Five seconds of 25 fps timecode from 00:00:00:00, 16-bit PCM.
  test::LtcSignalPlan plan;
  plan.fps = 25.0;
  plan.segments = {test::LtcSegment{0, 0, 0, 0, 125, 0.02}};
  const test::LtcSignal signal = test::make_ltc_signal(plan);
  const fs::path wav = dir / "ltc.wav";
  test::write_file(wav, test::wav_file_bytes(signal.samples, 1, 48000, test::WavEncoding::Pcm16));

  test::Program program(w->wine, {w->exe.string(), "--wav", windows_path(wav), "--listen"}, wine_env(*w, xvfb));

  auto columns = [&arena] { return arena.first_column_datagrams(); };
  // Wine takes its time to start a program.
  const auto deadline = Clock::now() + 90s;
  std::vector<test::OscDatagram> firsts = columns();
  while (firsts.size() < 3 && Clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
    firsts = columns();
  }
  ASSERT_EQ(firsts.size(), 3u) << all_logs(data);
  EXPECT_EQ(firsts[0].address(), "/composition/columns/1/connect");
  EXPECT_EQ(firsts[1].address(), "/composition/columns/2/connect");
  EXPECT_EQ(firsts[2].address(), "/composition/columns/3/connect");
  for (int i = 1; i < 3; ++i) {
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(firsts[i].arrival - firsts[i - 1].arrival);
    EXPECT_NEAR(static_cast<double>(gap.count()), 1000.0, 150.0) << "between cue " << i << " and " << i + 1;
  }
  // The whole datagrams of the cues, as the Linux program sends them.
  for (const test::OscDatagram& d : firsts) {
    const std::optional<test::OscMessageSpec> m = d.decoded();
    ASSERT_TRUE(m) << d.address();
    EXPECT_EQ(d.bytes, test::osc_message_bytes(*m)) << d.address();
  }

  keep_picture(*w, xvfb.display(), "orvane-wine-zh.png");

  // The end of the session, as when the user logs off.
  EXPECT_TRUE(end_session(*w, xvfb));
  const std::optional<int> status = program.wait(60s);
  // The system ends the process once its session-end handler returns (under
  // wine with SIGKILL): what the program did before that is in its log.
  ASSERT_TRUE(status) << "still running after the session ended";

  const std::vector<fs::path> files = log_files(data);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".log");
  const std::vector<std::string> lines = test::lines_of(test::read_file(files[0]));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("Orvane 0.6.5 · windows · ", 0), 0u) << lines[0];
  EXPECT_NE(lines[1].find("專案 未命名 · 3 個 cue · Arena 127.0.0.1:" + std::to_string(arena.osc_port()) +
                          " · 影格率 25 · 第 1 軌 · 切 deck 後等待 60 ms · 提早 0 格"),
            std::string::npos)
      << lines[1];
  int osc_lines = 0;
  for (const std::string& line : lines) {
    if (line.size() > 13 && line.compare(13, 4, "OSC ") == 0 && line.find("/composition/columns/") != std::string::npos) {
      ++osc_lines;
    }
  }
  EXPECT_GE(osc_lines, 3);
  EXPECT_NE(lines.back().find("── 正常結束 ──"), std::string::npos) << lines.back();
  // Nothing in the show changed, so the settings file is as it was.
  EXPECT_EQ(test::read_file(data / "settings-v2.json"), settings_text);
  EXPECT_TRUE(wine_ended(*w));
}

// Timecode from the sound server: the Windows program opens the default
// capture endpoint, which wine's audio driver serves from a private
// PulseAudio, and LTC is played into the server's sink. Half a minute of it
// must come through without a break (a lost piece of audio shows in the log
// as "時間碼跳點", a timecode jump) and fire the show in order.
TEST_F(ProgramUnderWine, ListensToTheSoundServerThroughWasapiWithoutBreaks) {
  const Wine* w = &*wine_;
  test::Xvfb& xvfb = *xvfb_;
  test::PulseServer pulse;  // points this process's environment, and so wine's, at it
  ASSERT_TRUE(pulse.ready()) << pulse.error() << "\n" << test::read_file(pulse.log_path());

  test::TempDir dir;
  test::FakeArena arena;
  const fs::path data = fresh_data_folder(*w, settings_json(arena.osc_port(), nullptr));
  test::Program program(w->wine, {w->exe.string(), "--listen"}, wine_env(*w, xvfb));

  // Listening has started once its line is in the log.
  const auto listening_by = Clock::now() + 90s;
  while (all_logs(data).find("開始監聽：") == std::string::npos && Clock::now() < listening_by) {
    std::this_thread::sleep_for(100ms);
  }
  ASSERT_NE(all_logs(data).find("開始監聽："), std::string::npos) << all_logs(data);

  // Thirty seconds of 25 fps timecode from 00:00:00:00 on both channels.
  test::LtcSignalPlan plan;
  plan.segments = {test::LtcSegment{0, 0, 0, 0, 750, 0.3}};
  const test::LtcSignal signal = test::make_ltc_signal(plan);
  test::write_file(dir / "ltc.wav",
                   test::wav_file_bytes(test::on_both_channels(signal.samples), 2, 48000, test::WavEncoding::Pcm16));
  int played = -1;
  std::thread player([&] { played = test::run_command({"paplay", (dir / "ltc.wav").string()}, true); });

  auto columns = [&arena] { return arena.first_column_datagrams(); };
  const auto cues_by = Clock::now() + 30s;
  std::vector<test::OscDatagram> firsts = columns();
  while (firsts.size() < 3 && Clock::now() < cues_by) {
    std::this_thread::sleep_for(50ms);
    firsts = columns();
  }
  player.join();
  EXPECT_EQ(played, 0) << "paplay failed";
  ASSERT_EQ(firsts.size(), 3u) << all_logs(data);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(firsts[i].address(), "/composition/columns/" + std::to_string(i + 1) + "/connect");
  }
  for (int i = 1; i < 3; ++i) {
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(firsts[i].arrival - firsts[i - 1].arrival);
    EXPECT_NEAR(static_cast<double>(gap.count()), 1000.0, 150.0) << "between cue " << i << " and " << i + 1;
  }

  EXPECT_TRUE(end_session(*w, xvfb));
  ASSERT_TRUE(program.wait(60s)) << "still running after the session ended";

  const std::string log = all_logs(data);
  EXPECT_NE(log.find("收到時間碼 00:00:00:"), std::string::npos) << log;
  std::vector<std::string> jumps;
  for (const std::string& line : test::lines_of(log)) {
    if (line.find("時間碼跳點") != std::string::npos) jumps.push_back(line);
  }
  EXPECT_TRUE(jumps.empty()) << jumps.size() << " timecode jumps, the first: " << jumps.front();
  EXPECT_TRUE(wine_ended(*w));
}

// The capture error path of the Windows program: while it listens to the
// sound server through wine's WASAPI driver, the server's sink (the capture
// endpoint's source) is taken away and put back, as an interface unplugged
// and plugged in again. The log file says, as an error naming it, that the
// input stopped, then that it is back; the timecode that comes then is a
// return (the recovery action's line), with no new start of listening. The
// same once more with LTC 1's channel changed in the window while the sink
// is away: the new choice is said as not open yet, and opened once it is
// back.
TEST_F(ProgramUnderWine, SaysAnInputThatStopsAndTakesItUpAgainOnceItIsBack) {
  const Wine* w = &*wine_;
  test::Xvfb& xvfb = *xvfb_;
  test::PulseServer pulse;  // points this process's environment, and so wine's, at it
  ASSERT_TRUE(pulse.ready()) << pulse.error() << "\n" << test::read_file(pulse.log_path());

  test::TempDir dir;
  test::LtcSignalPlan plan;
  plan.segments = {test::LtcSegment{0, 0, 0, 0, 500, 0.3}};
  test::write_file(dir / "ltc.wav", test::wav_file_bytes(test::on_both_channels(test::make_ltc_signal(plan).samples),
                                                         2, 48000, test::WavEncoding::Pcm16));
  test::LoopedPlayback player(dir / "ltc.wav");
  test::FakeArena arena;
  const fs::path data = fresh_data_folder(*w, settings_json(arena.osc_port(), nullptr));
  test::Program program(w->wine, {w->exe.string(), "--listen"}, wine_env(*w, xvfb));

  auto count = [&](const std::string& part) {
    const std::string log = all_logs(data);
    std::size_t n = 0;
    for (std::size_t at = log.find(part); at != std::string::npos; at = log.find(part, at + part.size())) ++n;
    return n;
  };
  auto shows = [&](const std::string& part, std::size_t times) {
    const auto deadline = Clock::now() + 90s;
    while (count(part) < times && Clock::now() < deadline) std::this_thread::sleep_for(100ms);
    return count(part) >= times;
  };
  ASSERT_TRUE(shows("收到時間碼 00:00:", 1)) << all_logs(data);

  const std::string window = test::find_window(xvfb.display(), "Orvane", 30s);
  ASSERT_FALSE(window.empty()) << "no window named Orvane";
  for (std::size_t n = 1; n <= 2; ++n) {
    const bool change = n == 2;
    SCOPED_TRACE(change ? "the channel changed while the input is away" : "unplugged and plugged in again");
    ASSERT_TRUE(pulse.remove_sink());
    ASSERT_TRUE(shows("」停了：", n)) << all_logs(data);
    ASSERT_TRUE(shows("LTC 中斷", n)) << all_logs(data);
    if (change) {
      ASSERT_TRUE(test::choose_second_channel(xvfb.display(), window));
      ASSERT_TRUE(shows("」還開不了：", 1)) << all_logs(data);
    }
    ASSERT_TRUE(pulse.add_sink());
    ASSERT_TRUE(shows("」回來了，繼續監聽", n)) << all_logs(data);
    ASSERT_TRUE(shows("LTC 恢復", n)) << all_logs(data);
  }

  EXPECT_TRUE(end_session(*w, xvfb));
  ASSERT_TRUE(program.wait(60s)) << "still running after the session ended";
  const std::string log = all_logs(data);
  bool error_line = false;
  for (const std::string& line : test::lines_of(log)) {
    if (line.find("」停了：") != std::string::npos) error_line = line.compare(13, 4, "ERR ") == 0;
  }
  EXPECT_TRUE(error_line) << log;
  EXPECT_EQ(count("開始監聽："), 1u) << "taken up again without a new start\n" << log;
  EXPECT_EQ(count("開啟音訊失敗"), 0u) << log;
  EXPECT_TRUE(wine_ended(*w));
}

TEST_F(ProgramUnderWine, ShowsItsEnglishTextsAndEndsOnTheWindowsCloseRequest) {
  const Wine* w = &*wine_;
  test::Xvfb& xvfb = *xvfb_;

  const std::string settings_text = settings_json(7000, "en");
  const fs::path data = fresh_data_folder(*w, settings_text);
  test::Program program(w->wine, {w->exe.string()}, wine_env(*w, xvfb));

  // The first frame is drawn once the log has its first status line.
  const auto deadline = Clock::now() + 90s;
  while (test::lines_of(all_logs(data)).size() < 3 && Clock::now() < deadline) std::this_thread::sleep_for(100ms);
  const std::vector<std::string> started = test::lines_of(all_logs(data));
  ASSERT_GE(started.size(), 3u) << all_logs(data);
  EXPECT_NE(started[1].find("Project 未命名 · 3 cues · Arena 127.0.0.1:7000 · fps 25"), std::string::npos)
      << started[1];
  // The fonts found are on standard error as soon as they are looked up, not
  // kept in a buffer that a killed process would lose.
  EXPECT_NE(program.stderr_text().find("中文字型：C:/Windows/Fonts/msjh.ttc\n"), std::string::npos)
      << program.stderr_text();
  keep_picture(*w, xvfb.display(), "orvane-wine-en.png");

  const std::string window = test::find_window(xvfb.display(), "Orvane", 10s);
  ASSERT_FALSE(window.empty());

  // A setting changed in the window (the pin of the top bar: always on top)
  // is written to the data folder's settings file.
  ASSERT_TRUE(test::click_in_window(xvfb.display(), window, 1169, 33));
  auto on_top = [&] {
    std::string text = test::read_file(data / "settings-v2.json");
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
    return text.find("\"onTop\":true") != std::string::npos;
  };
  const auto saved_by = Clock::now() + 60s;
  while (!on_top() && Clock::now() < saved_by) std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(on_top()) << test::read_file(data / "settings-v2.json");

  ASSERT_NO_FATAL_FAILURE(close_window(program, window));

  const std::vector<std::string> lines = test::lines_of(all_logs(data));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("── Exited normally ──"), std::string::npos) << lines.back();
  EXPECT_TRUE(on_top());
  EXPECT_TRUE(wine_ended(*w));
}

// A show of texts far longer than the window shows (the Linux program's
// case in program_long_texts_test.cpp): the Windows program, whose toolkit
// has no assertions, must not garble its window (wrapped indices draw
// stretches of black) where the Linux one would stop.
TEST_F(ProgramUnderWine, ALongNoteIsTypedIntoAndTheWindowStaysWhole) {
  const Wine* w = &*wine_;
  test::Xvfb& xvfb = *xvfb_;
  test::FakeArena arena;
  const test::LongTextShow show = test::long_text_show();
  arena.set_composition(test::long_text_composition(show));
  const std::string before = test::long_text_settings(show, arena.rest_port());
  const fs::path data = fresh_data_folder(*w, before);

  test::Program program(w->wine, {w->exe.string()}, wine_env(*w, xvfb));
  const std::string window = test::find_window(xvfb.display(), "Orvane", 90s);
  ASSERT_FALSE(window.empty()) << program.stderr_text();
  test::walk_long_texts(program, xvfb.display(), window,
                        w->results.empty() ? path_from_utf8(testing::TempDir()) : w->results, "orvane-wine-long-texts",
                        !w->results.empty());
  ASSERT_NO_FATAL_FAILURE(close_window(program, window));
  test::expect_long_texts_kept(show, before, test::read_file(data / "settings-v2.json"));
  EXPECT_TRUE(wine_ended(*w));
}

// A note holding characters past U+FFFF, combining marks, right-to-left
// text and a NUL (the Linux program's case in program_typing_test.cpp),
// typed at its end (a letter and an emoji, which reaches the Windows
// program as a pair of UTF-16 halves) and saved: the project and the
// settings file hold exactly the note with what was typed.
TEST_F(ProgramUnderWine, ANoteOfEveryKindOfCharacterIsEditedAndSavedWhole) {
  const Wine* w = &*wine_;
  test::Xvfb& xvfb = *xvfb_;
  test::TempDir dir;
  const fs::path project = dir / "gig.orvs";
  const fs::path data =
      fresh_data_folder(*w, test::every_kind_of_character_settings(windows_path(project), project));
  test::Program program(w->wine, {w->exe.string()}, wine_env(*w, xvfb));
  const std::string window = test::find_window(xvfb.display(), "Orvane", 90s);
  ASSERT_FALSE(window.empty()) << program.stderr_text();
  const fs::path picture = (w->results.empty() ? path_from_utf8(testing::TempDir()) : w->results) /
                           "orvane-wine-every-character.png";
  ASSERT_NO_FATAL_FAILURE(test::edit_note_and_save(xvfb.display(), window, project, "Z🎆", picture));
  ASSERT_NO_FATAL_FAILURE(close_window(program, window));
  auto settings = settings_from_json(test::read_file(data / "settings-v2.json"));
  ASSERT_TRUE(settings.ok());
  ASSERT_EQ(settings->cues.size(), 1u);
  EXPECT_EQ(settings->cues[0].label, test::every_kind_of_character() + "Z🎆");
  EXPECT_TRUE(wine_ended(*w));
}

// Ctrl+S while a cue's time is still being typed in (the Linux program's
// case in program_typing_test.cpp): the Windows program saves the time typed
// to the project file, and its top bar says unsaved while it is typed, saved
// after.
TEST_F(ProgramUnderWine, CtrlSWhileATimeIsTypedSavesIt) {
  const Wine* w = &*wine_;
  test::Xvfb& xvfb = *xvfb_;
  test::TempDir dir;
  Settings s = test::two_cue_show();
  ASSERT_TRUE(save_project(dir / "gig.orvs", show_from_settings(s)).ok());
  s.project = path_from_utf8(windows_path(dir / "gig.orvs"));
  s.savedHash = show_hash(s);
  Result<std::string> text = settings_to_json(s);
  ASSERT_TRUE(text.ok());
  test::write_file(dir / "settings.json", *text);

  test::Program program(w->wine, {w->exe.string(), "--settings", windows_path(dir / "settings.json")},
                        wine_env(*w, xvfb));
  const std::string window = test::find_window(xvfb.display(), "Orvane", 90s);
  ASSERT_FALSE(window.empty()) << program.stderr_text();
  std::string error;
  const std::optional<test::Image> shot = test::capture_settled_window(
      xvfb.display(), window, 600ms, 60s, &error,
      [](const test::Image& img) { return test::green_rows(img).size() == 2 && test::shows_saved(img); });
  ASSERT_TRUE(shot) << error;
  const std::vector<test::RowOnScreen> rows = test::green_rows(*shot);
  ASSERT_EQ(rows.size(), 2u) << "rows found by their green bars";
  const std::string typed = "00:00:30:00";
  ASSERT_NO_FATAL_FAILURE(test::type_into_field(xvfb.display(), window, rows[1].left + test::kTimeFieldFromRowEdge,
                                                rows[1].middle, typed));
  EXPECT_TRUE(test::capture_window_when(xvfb.display(), window, test::shows_unsaved, 60s, &error)) << error;
  ASSERT_TRUE(test::press_keys(xvfb.display(), {"ctrl+s"}));
  auto saved = [&] {
    const Result<Show> project = load_project(dir / "gig.orvs");
    return project.ok() && project->cues.size() == 2 && project->cues[1].time == typed;
  };
  const auto saved_by = Clock::now() + 60s;
  while (!saved() && Clock::now() < saved_by) std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(saved()) << test::read_file(dir / "gig.orvs");
  EXPECT_TRUE(test::capture_window_when(xvfb.display(), window, test::shows_saved, 60s, &error)) << error;
  // Saved: the window closes without a question.
  ASSERT_NO_FATAL_FAILURE(close_window(program, window));
  EXPECT_TRUE(wine_ended(*w));
}

// Keys, characters and clicks are taken in the order they came (the Linux
// program's case in program_typing_test.cpp). A frame takes about 50 ms
// under wine: ordinary typing is quicker than the frames.
TEST_F(ProgramUnderWine, InputIsTakenInTheOrderItCame) {
  const Wine* w = &*wine_;
  test::Xvfb& xvfb = *xvfb_;
  const fs::path data = fresh_data_folder(*w, test::two_cue_settings());
  test::Program program(w->wine, {w->exe.string()}, wine_env(*w, xvfb));
  const std::string window = test::find_window(xvfb.display(), "Orvane", 90s);
  ASSERT_FALSE(window.empty()) << program.stderr_text();
  test::walk_input_order(xvfb.display(), window, data / "settings-v2.json",
                         w->results.empty() ? path_from_utf8(testing::TempDir()) : w->results,
                         "orvane-wine-input-order");
  ASSERT_NO_FATAL_FAILURE(close_window(program, window));
  EXPECT_TRUE(wine_ended(*w));
}

// A rolling 25 fps WAV file of `segments` at `wav`.
void write_rolling_wav(const fs::path& wav, std::vector<test::LtcSegment> segments) {
  test::LtcSignalPlan plan;
  plan.fps = 25.0;
  plan.segments = std::move(segments);
  test::write_file(wav, test::wav_file_bytes(test::make_ltc_signal(plan).samples, 1, 48000, test::WavEncoding::Pcm16));
}

// The show itself imported through the system's open dialog while it plays
// (the Linux program's case in program_live_show_test.cpp), then Ctrl+Z and
// Ctrl+Y: nothing is sent again.
TEST_F(ProgramUnderWine, AnImportOfTheShowItselfItsUndoAndRedoSendNothing) {
  const Wine* w = &*wine_;
  test::Xvfb& xvfb = *xvfb_;
  test::TempDir dir;
  test::FakeArena arena;
  test::write_cue_file(dir / "cues.json", test::import_show_cues());
  const fs::path data = fresh_data_folder(
      *w, test::show_settings(arena.osc_port(), "zh", test::kImportShowOptions, test::import_show_cues()));
  const fs::path settings = data / "settings-v2.json";
  write_rolling_wav(dir / "ltc.wav", {test::LtcSegment{0, 0, 12, 0, 2000, 0.02}});
  test::Program program(w->wine, {w->exe.string(), "--wav", windows_path(dir / "ltc.wav"), "--listen"},
                        wine_env(*w, xvfb));
  const std::string window = test::find_window(xvfb.display(), "Orvane", 90s);
  ASSERT_FALSE(window.empty()) << program.stderr_text();
  const std::string column = "/composition/columns/2/connect";
  ASSERT_TRUE(test::before_long(90s, [&] { return test::count_sent(arena, test::kImportShowClip) == 1; })) << all_logs(data);

  ASSERT_TRUE(test::click_in_window(xvfb.display(), window, test::kBelowRows[0], test::kBelowRows[1]));
  ASSERT_TRUE(test::click_in_window(xvfb.display(), window, test::kImportButton[0], test::kImportButton[1]));
  // The file named in the dialog's file name field, which has its keys. The
  // first dialog of a new prefix can be slow on a busy machine.
  const std::string dialog = test::find_window(xvfb.display(), "Open", 120s);
  if (dialog.empty() && !w->results.empty()) {
    if (const std::optional<test::Image> screen = test::capture_screen(xvfb.display(), nullptr)) {
      screen->save_png((w->results / "orvane-wine-no-open-dialog.png").string());
    }
  }
  ASSERT_FALSE(dialog.empty()) << "no open dialog; windows: " << test::visible_window_names(xvfb.display())
                               << " the log ends: " << last_lines(all_logs(data), 3)
                               << " wine ends: " << last_lines(program.stderr_text(), 3);
  const std::optional<test::WindowPlace> place = test::window_place(xvfb.display(), dialog);
  ASSERT_TRUE(place);
  ASSERT_TRUE(test::move_pointer_in_window(xvfb.display(), dialog, place->width / 2, place->height / 2));
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(test::type_path(xvfb.display(), windows_path(dir / "cues.json")));
  ASSERT_TRUE(test::press_keys(xvfb.display(), {"Return"}));
  ASSERT_TRUE(test::before_long(60s, [&] { return all_logs(data).find("已匯入 4 個 cue") != std::string::npos; }))
      << all_logs(data);
  ASSERT_TRUE(test::before_long(30s, [&] { return test::cue_ids_in(settings).find("b ") == std::string::npos; }))
      << test::cue_ids_in(settings);
  ASSERT_TRUE(test::click_in_window(xvfb.display(), window, test::kBelowRows[0], test::kBelowRows[1]));
  ASSERT_TRUE(test::press_keys(xvfb.display(), {"ctrl+z"}));
  ASSERT_TRUE(test::before_long(30s, [&] { return test::cue_ids_in(settings) == "a b p c "; })) << test::cue_ids_in(settings);
  ASSERT_TRUE(test::press_keys(xvfb.display(), {"ctrl+y"}));
  ASSERT_TRUE(test::before_long(30s, [&] { return test::cue_ids_in(settings).find("b ") == std::string::npos; }))
      << test::cue_ids_in(settings);
  // Frames go on arriving after the last change.
  std::this_thread::sleep_for(1500ms);

  EXPECT_TRUE(end_session(*w, xvfb));
  ASSERT_TRUE(program.wait(60s)) << "still running after the session ended";
  const std::string log = all_logs(data);
  EXPECT_EQ(test::count_sent(arena, column), 1u) << log;
  EXPECT_EQ(test::count_sent(arena, test::kImportShowClip), 1u) << log;
  EXPECT_EQ(test::count_sent(arena, "/composition/disconnectall"), 3u) << log;
  EXPECT_TRUE(wine_ended(*w));
}

// Auto trigger turned off after a loss cleared Arena, the timecode back
// while it is off, then Auto trigger on (the Linux program's case in
// program_live_show_test.cpp): the scene is sent again.
TEST_F(ProgramUnderWine, AutoTriggerOnAgainAfterAClearingLossAndAReturnWhileOffSendsTheSceneAgain) {
  const Wine* w = &*wine_;
  test::Xvfb& xvfb = *xvfb_;
  test::TempDir dir;
  test::FakeArena arena;
  const fs::path data = fresh_data_folder(
      *w, test::show_settings(arena.osc_port(), "en", test::kClearingLossOptions, test::clearing_loss_cues()));
  // Two seconds of timecode, six of silence, a minute more.
  write_rolling_wav(dir / "ltc.wav", {test::LtcSegment{0, 0, 0, 0, 50, 0.02}, test::LtcSegment{0, 0, 8, 0, 1500, 6.0}});
  test::Program program(w->wine, {w->exe.string(), "--wav", windows_path(dir / "ltc.wav"), "--listen"},
                        wine_env(*w, xvfb));
  const std::string window = test::find_window(xvfb.display(), "Orvane", 90s);
  ASSERT_FALSE(window.empty()) << program.stderr_text();
  const std::string column = "/composition/columns/1/connect";
  ASSERT_TRUE(test::before_long(90s, [&] { return test::count_sent(arena, test::kClearingLossClip) == 1; })) << all_logs(data);
  ASSERT_TRUE(test::before_long(30s, [&] { return all_logs(data).find("LTC lost → clear all") != std::string::npos; }))
      << all_logs(data);
  ASSERT_TRUE(test::click_in_window(xvfb.display(), window, test::kAutoTriggerSwitch[0], test::kAutoTriggerSwitch[1]));
  ASSERT_TRUE(test::before_long(30s, [&] {
    return test::read_file(data / "settings-v2.json").find("\"armed\": false") != std::string::npos;
  }));
  ASSERT_TRUE(test::before_long(30s, [&] {
    return all_logs(data).find("LTC restored (Auto trigger is off: recovery action not sent)") != std::string::npos;
  })) << all_logs(data);
  EXPECT_EQ(test::count_sent(arena, column), 1u);
  ASSERT_TRUE(test::click_in_window(xvfb.display(), window, test::kAutoTriggerSwitch[0], test::kAutoTriggerSwitch[1]));
  EXPECT_TRUE(test::before_long(20s, [&] {
    return test::count_sent(arena, column) == 2 && test::count_sent(arena, test::kClearingLossClip) == 2;
  })) << all_logs(data);

  EXPECT_TRUE(end_session(*w, xvfb));
  ASSERT_TRUE(program.wait(60s)) << "still running after the session ended";
  const std::string log = all_logs(data);
  EXPECT_EQ(test::count_sent(arena, column), 2u) << log;
  EXPECT_EQ(test::count_sent(arena, test::kClearingLossClip), 2u) << log;
  EXPECT_TRUE(wine_ended(*w));
}

// The Windows program running the show of the walks of the playing scene
// (playing_scene.h) from `wav`, started listening or not, from a fresh data
// folder holding `settings`. The walks leave their imports out: the system's
// open dialog takes seconds under wine (the import of the show itself goes
// through it above), and the Linux program's walks take them.
struct SceneUnderWine {
  fs::path data;
  std::unique_ptr<test::Program> program;
  test::ShowUnderTest show;
};
SceneUnderWine start_scene_under_wine(const Wine& w, const test::Xvfb& xvfb, const test::FakeArena& arena,
                                      const std::string& settings, const fs::path& wav, bool listen,
                                      const std::string& prefix) {
  SceneUnderWine run;
  run.data = fresh_data_folder(w, settings);
  std::vector<std::string> args = {w.exe.string(), "--wav", windows_path(wav)};
  if (listen) args.push_back("--listen");
  run.program = std::make_unique<test::Program>(w.wine, args, wine_env(w, xvfb));
  test::ShowUnderTest& show = run.show;
  show.display = xvfb.display();
  show.window = test::find_window(xvfb.display(), "Orvane", 90s);
  show.arena = &arena;
  show.settings = run.data / "settings-v2.json";
  show.logs = run.data / "logs";
  show.pictures = w.results.empty() ? path_from_utf8(testing::TempDir()) : w.results;
  show.prefix = prefix;
  return run;
}

// A clip and a column cue leave the playing scene, and its targets change,
// in every way the list can change (the Linux program's case in
// program_live_show_test.cpp).
TEST_F(ProgramUnderWine, ACueLeavingThePlayingSceneSendsTheSceneAgain) {
  const Wine* w = &*wine_;
  test::Xvfb& xvfb = *xvfb_;
  test::TempDir dir;
  test::FakeArena arena;
  write_rolling_wav(dir / "ltc.wav", test::rolling_from_12s(180));
  SceneUnderWine run = start_scene_under_wine(*w, xvfb, arena, test::scene_show_settings(arena.osc_port()),
                                              dir / "ltc.wav", true, "orvane-wine-scene-list-changes");
  ASSERT_FALSE(run.show.window.empty()) << run.program->stderr_text();
  test::walk_list_changes_of_the_playing_scene(run.show);
  EXPECT_TRUE(end_session(*w, xvfb));
  ASSERT_TRUE(run.program->wait(60s)) << "still running after the session ended";
  EXPECT_TRUE(wine_ended(*w));
}

// Settings changed while a dropout plays the backup clip (the Linux
// program's case in program_live_show_test.cpp): the return takes the clip
// away where the loss put it.
TEST_F(ProgramUnderWine, TheReturnTakesTheBackupClipAwayWhereTheLossPutIt) {
  const Wine* w = &*wine_;
  test::Xvfb& xvfb = *xvfb_;
  test::TempDir dir;
  test::FakeArena arena;
  test::write_file(dir / "ltc.wav", test::stereo_wav_bytes(test::loss_walk_timecode(2, 6)));
  SceneUnderWine run = start_scene_under_wine(*w, xvfb, arena, test::scene_show_settings(arena.osc_port(), "", true),
                                              dir / "ltc.wav", false, "orvane-wine-backup-clip");
  ASSERT_FALSE(run.show.window.empty()) << run.program->stderr_text();
  test::walk_a_backup_clip_after_settings_changes(run.show);
  EXPECT_TRUE(end_session(*w, xvfb));
  ASSERT_TRUE(run.program->wait(60s)) << "still running after the session ended";
  EXPECT_TRUE(wine_ended(*w));
}

// The Windows program rolling `wav` from a fresh data folder holding
// `settings`, listening from launch, with `check` (of playing_scene.h) run
// on it; it ends with the session.
void roll_under_wine(const Wine& w, const test::Xvfb& xvfb, const test::FakeArena& arena, const std::string& settings,
                     const fs::path& wav, const std::string& prefix,
                     const std::function<void(const test::ShowUnderTest&)>& check) {
  SceneUnderWine run = start_scene_under_wine(w, xvfb, arena, settings, wav, true, prefix);
  ASSERT_FALSE(run.show.window.empty()) << run.program->stderr_text();
  check(run.show);
  EXPECT_TRUE(end_session(w, xvfb));
  ASSERT_TRUE(run.program->wait(60s)) << "still running after the session ended";
  EXPECT_TRUE(wine_ended(w));
}

// A playing clip that leaves while nothing else is due is taken off its
// layer (the Linux program's case in program_live_show_test.cpp).
TEST_F(ProgramUnderWine, AClipLeavingWhileNothingElseIsDueIsTakenOffItsLayer) {
  test::TempDir dir;
  test::FakeArena arena;
  test::write_file(dir / "ltc.wav", test::leaving_clip_wav_bytes());
  roll_under_wine(*wine_, *xvfb_, arena, test::leaving_clip_settings(arena.osc_port()), dir / "ltc.wav",
                  "orvane-wine-leaving-clip", test::walk_a_clip_leaving_while_nothing_is_due);
}

// Listening started again while a loss plays the backup clip (the Linux
// program's case in program_live_show_test.cpp).
TEST_F(ProgramUnderWine, ListeningStartedAgainDuringALossTakesTheBackupClipAway) {
  test::TempDir dir;
  test::FakeArena arena;
  test::write_file(dir / "ltc.wav", test::restart_walk_wav_bytes());
  roll_under_wine(*wine_, *xvfb_, arena, test::scene_show_settings(arena.osc_port()), dir / "ltc.wav",
                  "orvane-wine-restarts", test::walk_a_backup_clip_across_restarts_of_listening);
}

// LTC 1's return sends again LTC 2's clip that its loss cleared, after a
// clear all or a backup clip (the Linux program's cases in
// program_live_show_test.cpp).
TEST_F(ProgramUnderWine, TheReturnOfLtc1SendsAgainTheClipOfLtc2ItsLossCleared) {
  for (const bool with_backup_clip : {false, true}) {
    SCOPED_TRACE(with_backup_clip ? "on loss: the backup clip" : "on loss: clear all");
    test::TempDir dir;
    test::FakeArena arena;
    test::write_file(dir / "ltc.wav", test::other_input_loss_wav_bytes());
    roll_under_wine(*wine_, *xvfb_, arena, test::other_input_loss_settings(arena.osc_port(), with_backup_clip),
                    dir / "ltc.wav", "orvane-wine-other-input", [&](const test::ShowUnderTest& show) {
                      test::expect_the_return_to_send_the_other_inputs_clip_again(show, with_backup_clip);
                    });
    if (HasFatalFailure()) return;
  }
}

// No batch overtakes the one before it, at 25 fps and at 29.97 drop-frame
// (the Linux program's cases in program_live_show_test.cpp).
TEST_F(ProgramUnderWine, NoBatchOvertakesTheOneBeforeIt) {
  for (const bool drop_frame : {false, true}) {
    SCOPED_TRACE(drop_frame ? "29.97 drop-frame" : "25 fps");
    test::TempDir dir;
    test::FakeArena arena;
    test::write_file(dir / "ltc.wav", test::batch_after_batch_wav_bytes(drop_frame));
    roll_under_wine(*wine_, *xvfb_, arena, test::batch_after_batch_settings(arena.osc_port(), drop_frame),
                    dir / "ltc.wav", "orvane-wine-batches", test::expect_each_batch_after_the_one_before);
    if (HasFatalFailure()) return;
  }
}

// Every key after a field counts (the Linux program's case in
// program_typing_test.cpp). A frame takes about 50 ms under wine: each step,
// sent in one go, reaches the program between two frames.
TEST_F(ProgramUnderWine, EveryKeyAfterAFieldCounts) {
  const Wine* w = &*wine_;
  test::Xvfb& xvfb = *xvfb_;
  test::TempDir dir;
  const fs::path project = dir / "gig.orvs";
  const fs::path data = fresh_data_folder(*w, test::three_cue_settings(windows_path(project), project));
  test::Program program(w->wine, {w->exe.string()}, wine_env(*w, xvfb));
  const std::string window = test::find_window(xvfb.display(), "Orvane", 90s);
  ASSERT_FALSE(window.empty()) << program.stderr_text();
  test::walk_every_key_counts(xvfb.display(), window, data / "settings-v2.json", project,
                              w->results.empty() ? path_from_utf8(testing::TempDir()) : w->results,
                              "orvane-wine-every-key");
  // The show differs from its project: the end of the session ends the
  // program without a question.
  ASSERT_TRUE(end_session(*w, xvfb));
  EXPECT_TRUE(program.wait(60s).has_value()) << "still running after the end of the session";
  EXPECT_TRUE(wine_ended(*w));
}

// The console the program is started from (orvane_console_parent.exe):
// started in a folder of its own, told what to do there by files.
class ConsoleParent {
 public:
  ConsoleParent(const Wine& w, const test::Xvfb& xvfb, const std::vector<std::string>& args) {
    const fs::path parent = w.exe.parent_path() / "orvane_console_parent.exe";
    if (!fs::is_regular_file(parent)) {
      ADD_FAILURE() << "no " << parent << " (scripts/build windows builds it)";
      return;
    }
    std::vector<std::string> all = {parent.string(), windows_path(folder_.path()), windows_path(w.exe)};
    all.insert(all.end(), args.begin(), args.end());
    program_ = std::make_unique<test::Program>(w.wine, all, wine_env(w, xvfb));
  }

  bool started() const { return program_ != nullptr; }
  test::Program& program() { return *program_; }
  const fs::path& folder() const { return folder_.path(); }

  // Ctrl+C typed in the console ("ctrl-c"), the console closed ("close"),
  // the user logging off ("end-session"); true once the console took the
  // word.
  bool send(const char* word) const {
    const fs::path file = folder_ / word;
    test::write_file(file, "");
    const auto deadline = Clock::now() + 20s;
    while (fs::exists(file) && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
    return !fs::exists(file);
  }
  // What the console shows, once the program has ended.
  std::string text() const { return test::read_file(folder_ / "console.txt"); }
  std::string error() const { return test::read_file(folder_ / "error"); }

 private:
  test::TempDir folder_;
  std::unique_ptr<test::Program> program_;
};

TEST_F(ProgramUnderWine, ABadCommandLineShowsTheUsageWhereStandardErrorGoes) {
  const Wine* w = &*wine_;
  test::Xvfb& xvfb = *xvfb_;
  test::TempDir dir;
  const std::string original = "{\"host\": \"10.0.0.9\"}";
  test::write_file(dir / "settings.json", original);

  // Standard error redirected (here to a file): the text as UTF-8 bytes.
  for (const auto& bad : test::kBadCommandLines) {
    std::vector<std::string> args = {w->exe.string(), "--settings", windows_path(dir / "settings.json")};
    args.insert(args.end(), bad.begin(), bad.end());
    SCOPED_TRACE(testing::PrintToString(args));
    test::Program program(w->wine, args, wine_env(*w, xvfb));
    EXPECT_EQ(program.wait(60s), 2);
    EXPECT_EQ(program.stderr_text(), test::kUsage);
  }
  // Started from a console with nothing redirected: the text in that
  // console, as its own characters.
  ConsoleParent console(*w, xvfb, {"--settings", windows_path(dir / "settings.json"), "--listen", "--bogus"});
  ASSERT_TRUE(console.started());
  EXPECT_EQ(console.program().wait(60s), 2) << console.error();
  EXPECT_EQ(console.text(), test::kUsage);

  EXPECT_EQ(test::read_file(dir / "settings.json"), original);
  EXPECT_FALSE(fs::exists(dir / "logs"));
  EXPECT_TRUE(wine_ended(*w));
}

// A show of two cues in a project whose file holds one (unsaved changes), as
// the settings file dir/settings.json and the project dir/Gala.orvs.
void write_unsaved_show(const fs::path& dir, bool locked, const char* lang) {
  Settings s = test::unsaved_show(dir / "Gala.orvs");
  s.project = path_from_utf8(windows_path(dir / "Gala.orvs"));
  s.locked = locked;
  s.lang = lang;
  Result<std::string> text = settings_to_json(s);
  ASSERT_TRUE(text.ok());
  test::write_file(dir / "settings.json", *text);
}

// Where a dialog's primary button (filled with the accent colour, lighter
// under the pointer) begins on the left, and its vertical middle.
std::optional<std::pair<int, int>> primary_button(const test::Image& img) {
  constexpr test::Pixel kAccent{0x7C, 0xF2, 0xC8};
  constexpr test::Pixel kAccentHovered{0x8C, 0xF4, 0xCF};
  int left = img.width, top = img.height, bottom = -1;
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      if (!(img.at(x, y) == kAccent) && !(img.at(x, y) == kAccentHovered)) continue;
      left = std::min(left, x);
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  }
  if (bottom < 0) return std::nullopt;
  return std::pair{left, (top + bottom) / 2};
}

// Whether a modal dialog darkens the window: the panel's colour (#0E0F12)
// under black at 170 of 255, at the window's left edge.
bool darkened(const test::Image& img) {
  const test::Pixel p = img.at(8, img.height / 2);
  return p.r <= 6 && p.g <= 6 && p.b <= 7 && p.b >= 4;
}

// Whether a dialog is drawn: the window darkened, the dialog's buttons there.
bool dialog_drawn(const test::Image& img) { return darkened(img) && primary_button(img).has_value(); }

// The window's picture once a dialog is drawn on it, or once none is (or
// the last one, after `wait`).
std::optional<test::Image> picture_when(const std::string& display, const std::string& window, bool dialog,
                                        std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  std::optional<test::Image> image;
  do {
    std::this_thread::sleep_for(200ms);
    std::string error;
    image = test::capture_window(display, window, &error);
    if (image && (dialog ? dialog_drawn(*image) : !darkened(*image))) return image;
  } while (Clock::now() < deadline);
  return image;
}

std::string last_line(const fs::path& data) {
  const std::vector<std::string> lines = test::lines_of(all_logs(data));
  return lines.empty() ? std::string() : lines.back();
}

// Started from a console, with the show lock on or with unsaved changes:
// the window's close button, Ctrl+C in the console and the closing of the
// console all ask first, and the program stays open while the answer keeps
// it; only the end of the session ends it without asking.
TEST_F(ProgramUnderWine, EveryCloseButTheSessionsEndAsksFirst) {
  const Wine* w = &*wine_;

  struct Path {
    const char* name;
    std::function<bool(const ConsoleParent&, const std::string& display, const std::string& window)> close;
  };
  const Path paths[] = {
      {"the window's close button",
       [](const ConsoleParent&, const std::string& display, const std::string& window) {
         return test::request_window_close(display, window);
       }},
      {"Ctrl+C in the console", [](const ConsoleParent& c, const std::string&, const std::string&) { return c.send("ctrl-c"); }},
      // Last: under wine the console's event handlers wait behind this one
      // while the program stays.
      {"the console closed", [](const ConsoleParent& c, const std::string&, const std::string&) { return c.send("close"); }},
  };
  struct Case {
    bool locked;
    const char* lang;
    const char* picture;
  };
  for (const Case c : {Case{true, "en", "orvane-wine-quit-blocked-en.png"}, Case{false, "zh", "orvane-wine-unsaved-zh.png"}}) {
    SCOPED_TRACE(c.locked ? "show lock on" : "unsaved changes");
    ASSERT_TRUE(wine_ended(*w)) << "the wine processes of " << w->prefix << " did not end";
    test::Xvfb xvfb;
    ASSERT_TRUE(xvfb.running()) << xvfb.error();
    test::TempDir dir;
    write_unsaved_show(dir.path(), c.locked, c.lang);
    ConsoleParent console(*w, xvfb, {"--settings", windows_path(dir / "settings.json")});
    ASSERT_TRUE(console.started());
    const std::string window = test::find_window(xvfb.display(), "Orvane", 90s);
    ASSERT_FALSE(window.empty()) << console.error();
    const auto deadline = Clock::now() + 60s;
    while (test::lines_of(all_logs(dir.path())).size() < 3 && Clock::now() < deadline) std::this_thread::sleep_for(100ms);
    std::string error;
    ASSERT_TRUE(test::capture_settled_window(xvfb.display(), window, 600ms, 60s, &error, [](const test::Image& img) {
      return img.at(8, img.height / 2) == test::kPanel;
    })) << "the window was not drawn: " << error;

    for (std::size_t i = 0; i < std::size(paths); ++i) {
      const Path& path = paths[i];
      SCOPED_TRACE(path.name);
      ASSERT_TRUE(path.close(console, xvfb.display(), window)) << console.error();
      const std::optional<test::Image> asked = picture_when(xvfb.display(), window, true, 20s);
      ASSERT_TRUE(asked);
      if (!w->results.empty() && !dialog_drawn(*asked)) asked->save_png((w->results / "no-dialog.png").string());
      ASSERT_TRUE(darkened(*asked)) << "no dialog";
      EXPECT_FALSE(console.program().wait(0ms).has_value()) << "ended without asking";
      EXPECT_EQ(last_line(dir.path()).find("──"), std::string::npos) << last_line(dir.path());
      const std::optional<std::pair<int, int>> primary = primary_button(*asked);
      ASSERT_TRUE(primary) << "no primary button";
      if (i == 1 && !w->results.empty()) {
        std::error_code ec;
        fs::create_directories(w->results, ec);
        EXPECT_TRUE(asked->save_png((w->results / c.picture).string()));
      }
      if (i + 1 < std::size(paths)) {
        // Under the lock: OK (the primary button; on the unsaved-changes
        // question it would save and quit). Otherwise a click beside the
        // dialog, which dismisses it.
        ASSERT_TRUE(c.locked ? test::click_in_window(xvfb.display(), window, primary->first + 10, primary->second)
                             : test::click_in_window(xvfb.display(), window, 8, asked->height / 2));
        const std::optional<test::Image> answered = picture_when(xvfb.display(), window, false, 20s);
        ASSERT_TRUE(answered);
        EXPECT_FALSE(darkened(*answered)) << "the dialog stayed";
        EXPECT_FALSE(console.program().wait(0ms).has_value()) << "ended on the answer";
      }
    }

    if (c.locked) {
      // The end of the session ends it under the lock, without asking, once
      // it has done its ending work.
      ASSERT_TRUE(console.send("end-session"));
      ASSERT_TRUE(console.program().wait(60s).has_value()) << "still running after the session ended";
      EXPECT_NE(last_line(dir.path()).find("── Exited normally ──"), std::string::npos)
          << all_logs(dir.path()) << console.program().stderr_text() << console.error();
    } else {
      // "Not now" stands left of "Save": the program ends, the changes kept
      // on this computer.
      const std::optional<test::Image> asked = picture_when(xvfb.display(), window, true, 20s);
      ASSERT_TRUE(asked);
      const std::optional<std::pair<int, int>> save = primary_button(*asked);
      ASSERT_TRUE(save);
      ASSERT_TRUE(test::click_in_window(xvfb.display(), window, save->first - 8 - 24, save->second));
      EXPECT_EQ(console.program().wait(60s), 0) << console.error();
      EXPECT_NE(last_line(dir.path()).find("── 正常結束 ──"), std::string::npos) << last_line(dir.path());
      // What it wrote to its console, in the console's own characters.
      EXPECT_NE(console.text().find("中文字型：C:/Windows/Fonts/msjh.ttc\n"), std::string::npos) << console.text();
    }
    const auto settings = settings_from_json(test::read_file(dir / "settings.json"));
    ASSERT_TRUE(settings.ok());
    EXPECT_EQ(settings->locked, c.locked);
    EXPECT_EQ(settings->cues.size(), 2u);
    EXPECT_TRUE(wine_ended(*w));
  }
}

// The first start where only the earlier version's folder is there: its
// settings, backups and logs are copied into the new data folder (nothing
// else of it, and a leftover of an interrupted migration goes), the earlier
// folder stays as it was, and the program runs the show it found.
TEST_F(ProgramUnderWine, FirstStartMovesTheEarlierVersionsFolder) {
  const Wine* w = &*wine_;
  test::Xvfb& xvfb = *xvfb_;

  remove_data_folders(*w);
  const fs::path earlier = w->app_data / "Tessmar";
  const fs::path data = w->app_data / "ORVANE";
  const std::string settings_text = settings_json(7000, "en");
  test::write_file(earlier / "settings-v2.json", settings_text);
  test::write_file(earlier / "backups" / "Gala" / "20240101-000000-000.orvs", "backup");
  test::write_file(earlier / "logs" / "20240101-000000.log", "an earlier launch\n");
  test::write_file(earlier / "settings.json", "{}");
  test::write_file(w->app_data / "ORVANE.migrating" / "stale", "left by an interrupted start");
  const std::map<std::string, std::string> before = files_under(earlier);

  test::Program program(w->wine, {w->exe.string()}, wine_env(*w, xvfb));

  // The launch's own log file, beside the one copied over.
  auto launch_log = [&] {
    for (const fs::path& f : log_files(data)) {
      if (f.filename() != "20240101-000000.log") return test::read_file(f);
    }
    return std::string();
  };
  const auto deadline = Clock::now() + 90s;
  while (test::lines_of(launch_log()).size() < 3 && Clock::now() < deadline) std::this_thread::sleep_for(100ms);
  const std::vector<std::string> started = test::lines_of(launch_log());
  ASSERT_GE(started.size(), 3u) << all_logs(data);
  EXPECT_NE(started[1].find("Project 未命名 · 3 cues · Arena 127.0.0.1:7000 · fps 25"), std::string::npos)
      << started[1];

  EXPECT_EQ(test::read_file(data / "settings-v2.json"), settings_text);
  EXPECT_EQ(test::read_file(data / "backups" / "Gala" / "20240101-000000-000.orvs"), "backup");
  EXPECT_EQ(test::read_file(data / "logs" / "20240101-000000.log"), "an earlier launch\n");
  EXPECT_FALSE(fs::exists(data / "settings.json"));
  EXPECT_FALSE(fs::exists(w->app_data / "ORVANE.migrating"));
  EXPECT_EQ(files_under(earlier), before);

  const std::string window = test::find_window(xvfb.display(), "Orvane", 30s);
  ASSERT_FALSE(window.empty());
  ASSERT_NO_FATAL_FAILURE(close_window(program, window));
  EXPECT_EQ(files_under(earlier), before);
  EXPECT_TRUE(wine_ended(*w));
}

}  // namespace
}  // namespace orvane
