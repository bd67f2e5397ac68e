// The real program under Xvfb listening to the tests' private sound server,
// LTC played into its sink over and over: the sink taken away and put back
// (an interface unplugged and plugged in again), the channel changed in the
// window while the sink is away, and the server ended and started again.
// Each stop is said once and taken up again without a new start, the loss
// and the return of timecode once each; the program then ends cleanly. A
// device changed in the first second of a freeze of the server; the device
// lists once the server comes up; the user's client settings whatever
// their path.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <thread>

#include "app/program.h"
#include "support/ltc_fixture.h"
#include "support/pulse_server.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::size_t count_in(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The program's log folder, read whole.
std::string log_in(const fs::path& folder) {
  std::string text;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec)) text += test::read_file(e.path());
  return text;
}

// The real program on a private X server beside the tests' private sound
// server, whose environment (this process's) points the program at it.
class ProgramSoundServer : public testing::Test {
 protected:
  void SetUp() override {
    if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
    ASSERT_TRUE(xvfb.running()) << xvfb.error();
    ASSERT_TRUE(server.ready()) << server.error() << "\n" << test::read_file(server.log_path());
  }

  // LTC played into the server's sink over and over.
  void play_ltc() {
    test::LtcSignalPlan plan;
    plan.segments = {test::LtcSegment{1, 0, 0, 0, 25 * 20, 0.3}};
    test::write_file(dir / "ltc.wav",
                     test::wav_file_bytes(test::on_both_channels(test::make_ltc_signal(plan).samples), 2, 48000,
                                          test::WavEncoding::Pcm16));
    player.emplace(dir / "ltc.wav");
  }
  // Starts the program in English at 25 fps with `args` after its settings
  // file, and finds its window.
  void start(const std::vector<std::string>& args) {
    test::write_file(dir / "settings.json", "{\"lang\": \"en\", \"fps\": \"25\", \"autoUpdate\": false}\n");
    std::vector<std::string> all{"--settings", (dir / "settings.json").string()};
    all.insert(all.end(), args.begin(), args.end());
    program.emplace(all, std::map<std::string, std::optional<std::string>>{
                             {"DISPLAY", xvfb.display()},
                             {"HOME", dir.path().string()},
                             {"XDG_CONFIG_HOME", (dir / "config").string()}});
    window = test::find_window(xvfb.display(), "Orvane", test::kWindowAppears);
    ASSERT_FALSE(window.empty()) << program->stderr_text();
  }
  std::string log() const { return log_in(dir / "logs"); }
  // Waits until the log holds `part` `times` times.
  bool shows(const std::string& part, std::size_t times = 1) const {
    const auto deadline = Clock::now() + 60s;
    while (count_in(log(), part) < times && Clock::now() < deadline) std::this_thread::sleep_for(100ms);
    return count_in(log(), part) >= times;
  }
  // A picture of the window, kept for a person to look at (in the test
  // programs' temporary folder), a moment after what it should show came.
  void keep_picture(const std::string& name) const {
    std::this_thread::sleep_for(300ms);
    std::string error;
    if (const auto img = test::capture_window(xvfb.display(), window, &error)) {
      EXPECT_TRUE(img->save_png(testing::TempDir() + name)) << name;
    } else {
      ADD_FAILURE() << name << ": " << error;
    }
  }

  test::Xvfb xvfb;
  test::PulseServer server;
  test::TempDir dir;
  std::optional<test::LoopedPlayback> player;
  std::optional<test::Program> program;
  std::string window;
};

TEST_F(ProgramSoundServer, AnInputTakenAwayIsTakenUpAgainAfterAnUnplugAChangeAndARestart) {
  play_ltc();
  start({"--listen"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(shows("Timecode in: 01:00:", 1)) << log();

  struct Round {
    const char* what;
    std::function<bool()> take_away;
    std::function<bool()> bring_back;
    bool change = false;  // LTC 1's channel changed in the window while it is away
  };
  const Round rounds[] = {
      {"unplugged", [&] { return server.remove_sink(); }, [&] { return server.add_sink(); }},
      {"unplugged, the channel changed", [&] { return server.remove_sink(); }, [&] { return server.add_sink(); },
       true},
      {"the server restarted", [&] { server.stop(); return true; }, [&] { return server.start(); }},
  };
  std::size_t n = 0;
  for (const Round& round : rounds) {
    SCOPED_TRACE(round.what);
    ++n;
    ASSERT_TRUE(round.take_away()) << server.error();
    ASSERT_TRUE(shows("\" stopped: ", n)) << log();
    ASSERT_TRUE(shows("LTC lost", n)) << log();
    if (round.change) {
      ASSERT_TRUE(test::choose_second_channel(xvfb.display(), window));
      ASSERT_TRUE(shows("\" cannot be opened yet: ", 1)) << log();
    }
    ASSERT_TRUE(round.bring_back()) << server.error();
    ASSERT_TRUE(shows("\" is back; listening again", n)) << log();
    ASSERT_TRUE(shows("LTC restored", n)) << log();
  }
  EXPECT_NE(test::read_file(dir / "settings.json").find("\"channel\": 1"), std::string::npos)
      << "the change is kept";

  program->signal(SIGTERM);
  EXPECT_EQ(program->wait(test::kSigtermEnd), 0);
  const std::string text = log();
  EXPECT_EQ(count_in(text, "Listening: "), 1u) << "taken up again without a new start\n" << text;
  EXPECT_EQ(count_in(text, "Could not open audio"), 0u) << text;
  EXPECT_EQ(count_in(text, "\" stopped: "), 3u) << text;
  EXPECT_EQ(count_in(text, "LTC lost"), 3u) << text;
  EXPECT_EQ(count_in(text, "LTC restored"), 3u) << text;
  EXPECT_NE(text.find("── Exited normally ──"), std::string::npos) << text;
}

// A change of device made in the window in the first second of a freeze of
// the server, before the silence says the input stopped, keeps listening:
// the new choice is said as not open yet and is opened by itself once the
// server answers; nothing asks for a new start.
TEST_F(ProgramSoundServer, AChangeEarlyInAFreezeKeepsListening) {
  play_ltc();
  start({"--listen"});
  if (HasFatalFailure()) return;
  ASSERT_TRUE(shows("Timecode in: 01:00:")) << log();

  // The device list opened before the freeze (a frame shows it below the
  // picker), so that the change comes at once.
  std::string error;
  const std::optional<test::Image> before = test::capture_window_when(
      xvfb.display(), window, [](const test::Image& img) { return test::device_picker_place(img).has_value(); },
      test::kDrawn, &error);
  ASSERT_TRUE(before) << error;
  const test::PickerPlace picker = *test::device_picker_place(*before);
  const int middle = picker.y + picker.height / 2;
  ASSERT_TRUE(test::click_in_window(xvfb.display(), window, picker.x + picker.width / 2, middle));
  const int entries = picker.y + picker.height + 16;  // below the level meter
  ASSERT_TRUE(test::capture_window_when(
      xvfb.display(), window,
      [&](const test::Image& img) {
        return img.differing(*before, picker.x, entries, picker.x + picker.width, entries + 2 * 24) > 1000;
      },
      20s, &error))
      << error;
  {
    test::HeldServer held(server.pid());
    // The list: the system default, "default", "pulse", an entry every 24
    // points below a gap.
    ASSERT_TRUE(test::click_in_window(xvfb.display(), window, picker.x + 40, middle + 30 + 2 * 24));
    ASSERT_TRUE(shows("Audio input \"pulse\" cannot be opened yet: the audio service did not answer within 2 s."))
        << log();
    ASSERT_TRUE(shows("LTC lost")) << log();
    keep_picture("input-rows-change-in-freeze.png");
  }
  ASSERT_TRUE(shows("Audio input \"pulse\" is back; listening again")) << log();
  ASSERT_TRUE(shows("LTC restored")) << log();
  keep_picture("input-rows-change-in-freeze-back.png");

  program->signal(SIGTERM);
  EXPECT_EQ(program->wait(test::kSigtermEnd), 0);
  EXPECT_NE(test::read_file(dir / "settings.json").find("\"device\": \"pulse\""), std::string::npos)
      << "the change is kept";
  const std::string text = log();
  EXPECT_EQ(count_in(text, "Listening: "), 1u) << "no new start\n" << text;
  EXPECT_EQ(count_in(text, "Could not open audio"), 0u) << text;
  EXPECT_EQ(count_in(text, "\" stopped: "), 0u) << "changed before the silence said the input stopped\n" << text;
  EXPECT_NE(text.find("── Exited normally ──"), std::string::npos) << text;
}

// Before listening, where the Start listening button is on its row: the
// middle of its fill (the accent, #7CF2C8, lighter under the pointer).
std::optional<std::pair<int, int>> start_button(const test::Image& img) {
  for (int y = 150; y < std::min(img.height, 300); ++y) {
    int left = -1;
    int right = -1;
    for (int x = 600; x < std::min(img.width, 1100); ++x) {
      const test::Pixel p = img.at(x, y);
      if (!(p == test::Pixel{0x7C, 0xF2, 0xC8}) && !(p == test::Pixel{0x8C, 0xF4, 0xCF})) continue;
      if (left < 0) left = x;
      right = x;
    }
    if (left >= 0 && right - left >= 80) return std::pair{(left + right) / 2, y + 10};
  }
  return std::nullopt;
}

// The program started while the server is down lists no device; once the
// server is up, a start that opens reads the lists again, so that the
// pickers show the server's devices, closed and open, without a press of ↻.
TEST_F(ProgramSoundServer, TheDeviceListsAreReadAgainOnceTheServiceAnswers) {
  server.stop();
  start({});
  if (HasFatalFailure()) return;
  std::string error;
  const std::optional<test::Image> before = test::capture_settled_window(
      xvfb.display(), window, 600ms, test::kDrawn, &error,
      [](const test::Image& img) { return start_button(img).has_value(); });
  ASSERT_TRUE(before) << error;
  keep_picture("input-rows-no-service.png");
  const std::optional<test::PickerPlace> picker = test::device_picker_place(*before);
  const auto button = start_button(*before);
  ASSERT_TRUE(picker && button);

  ASSERT_TRUE(server.start()) << server.error();
  ASSERT_TRUE(test::click_in_window(xvfb.display(), window, button->first, button->second));
  ASSERT_TRUE(shows("Listening: ")) << log();
  // The closed picker no longer reads "(no input device)".
  const std::optional<test::Image> listed = test::capture_window_when(
      xvfb.display(), window,
      [&](const test::Image& img) {
        return img.differing(*before, picker->x, picker->y, picker->x + picker->width, picker->y + picker->height) >
               100;
      },
      20s, &error);
  EXPECT_TRUE(listed) << "the device picker still shows the list read while the server was down: " << error;
  keep_picture("input-rows-after-start.png");
  // The open list holds the server's devices.
  const std::optional<test::Image> closed = test::capture_settled_window(xvfb.display(), window, 600ms, 20s, &error);
  ASSERT_TRUE(closed) << error;
  ASSERT_TRUE(test::click_in_window(xvfb.display(), window, picker->x + picker->width / 2,
                                    picker->y + picker->height / 2));
  const std::optional<test::Image> open =
      test::capture_changed_window(xvfb.display(), window, *closed, 500, 300ms, 20s, &error);
  ASSERT_TRUE(open) << error;
  open->save_png(testing::TempDir() + "input-rows-list-open.png");
  // Three entries below the picker: the system default, "default", "pulse".
  const int below = picker->y + picker->height;
  EXPECT_GT(open->differing(*closed, picker->x, below, picker->x + picker->width, below + 3 * 24), 1000);
  EXPECT_EQ(log().find("Could not open audio"), std::string::npos) << log();

  program->signal(SIGTERM);
  EXPECT_EQ(program->wait(test::kSigtermEnd), 0);
}

// The user's own client settings reach the sound server whatever their
// path: a server found only through them (no PULSE_SERVER, no socket where
// the library looks by itself) is listened to when the home folder or the
// file PULSE_CLIENTCONFIG names holds '#' or ';' (which a configuration
// file cannot name: the program then leaves the user's configuration as it
// is), and when the user's file has a line the library refuses before a
// file of the folder beside it names the server (the library reads on).
TEST_F(ProgramSoundServer, TheUsersClientSettingsAreObeyedWhateverTheirPath) {
  // The server's socket, as the environment names it for the tests.
  const std::string reach = "default-server = " + test::get_env("PULSE_SERVER").value_or("") + "\n";

  struct Case {
    const char* what;
    fs::path home;
    std::optional<fs::path> named;  // PULSE_CLIENTCONFIG
    std::vector<std::pair<fs::path, std::string>> files;
  };
  const fs::path odd = dir / "home #1; x";
  const fs::path plain = dir / "home";
  const Case cases[] = {
      {"a home holding # and ;", odd, std::nullopt, {{odd / ".config" / "pulse" / "client.conf", reach}}},
      {"a named file holding ;", plain, dir / "conf;2" / "client.conf", {{dir / "conf;2" / "client.conf", reach}}},
      {"a refused line, then the folder beside it", plain / "3", std::nullopt,
       {{plain / "3" / ".config" / "pulse" / "client.conf", "no equals sign on this line\n"},
        {plain / "3" / ".config" / "pulse" / "client.conf.d" / "server.conf", reach}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path run = dir / ("run-" + std::to_string(++n));
    for (const auto& [file, text] : c.files) {
      fs::create_directories(file.parent_path());
      test::write_file(file, text);
    }
    fs::create_directories(c.home);
    fs::create_directories(run);
    test::write_file(run / "settings.json", "{\"lang\": \"en\", \"autoUpdate\": false}\n");
    std::map<std::string, std::optional<std::string>> env{
        {"DISPLAY", xvfb.display()},
        {"HOME", c.home.string()},
        {"XDG_CONFIG_HOME", (run / "config").string()},
        {"XDG_CACHE_HOME", (run / "cache").string()},
        // Where the library would look for a server by itself: nothing.
        {"XDG_RUNTIME_DIR", run.string()},
        {"PULSE_SERVER", std::nullopt},
        {"PULSE_CLIENTCONFIG", std::nullopt},
    };
    if (c.named) env["PULSE_CLIENTCONFIG"] = c.named->string();
    test::Program program({"--settings", (run / "settings.json").string(), "--listen"}, env);
    const auto deadline = Clock::now() + 60s;
    const auto said = [&] {
      const std::string text = log_in(run / "logs");
      return text.find("Listening: ") != std::string::npos || text.find("Could not open audio") != std::string::npos;
    };
    while (!said() && Clock::now() < deadline) std::this_thread::sleep_for(100ms);
    const std::string text = log_in(run / "logs");
    EXPECT_NE(text.find("Listening: "), std::string::npos) << text << program.stderr_text();
    EXPECT_EQ(text.find("Could not open audio"), std::string::npos) << text;
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(test::kSigtermEnd), 0);
  }
}

}  // namespace
}  // namespace orvane
