// The real program under Xvfb listening to the tests' private sound server,
// LTC played into its sink over and over: the sink taken away and put back
// (an interface unplugged and plugged in again), the channel changed in the
// window while the sink is away, and the server ended and started again.
// Each stop is said once and taken up again without a new start, the loss
// and the return of timecode once each; the program then ends cleanly.

#include <gtest/gtest.h>
#include <signal.h>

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

TEST(ProgramSoundServer, AnInputTakenAwayIsTakenUpAgainAfterAnUnplugAChangeAndARestart) {
  if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.running()) << xvfb.error();
  test::PulseServer server;  // points this process's environment, and so the program's, at it
  ASSERT_TRUE(server.ready()) << server.error() << "\n" << test::read_file(server.log_path());

  test::TempDir dir;
  test::LtcSignalPlan plan;
  plan.segments = {test::LtcSegment{1, 0, 0, 0, 25 * 20, 0.3}};
  test::write_file(dir / "ltc.wav", test::wav_file_bytes(test::on_both_channels(test::make_ltc_signal(plan).samples),
                                                         2, 48000, test::WavEncoding::Pcm16));
  test::LoopedPlayback player(dir / "ltc.wav");
  test::write_file(dir / "settings.json", "{\"lang\": \"en\", \"fps\": \"25\", \"autoUpdate\": false}\n");
  test::Program program({"--settings", (dir / "settings.json").string(), "--listen"},
                        {{"DISPLAY", xvfb.display()},
                         {"HOME", dir.path().string()},
                         {"XDG_CONFIG_HOME", (dir / "config").string()}});
  const std::string window = test::find_window(xvfb.display(), "Orvane", test::kWindowAppears);
  ASSERT_FALSE(window.empty()) << program.stderr_text();

  auto log = [&] {
    std::string text;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir / "logs", ec)) text += test::read_file(e.path());
    return text;
  };
  auto shows = [&](const std::string& part, std::size_t times) {
    const auto deadline = Clock::now() + 60s;
    while (count_in(log(), part) < times && Clock::now() < deadline) std::this_thread::sleep_for(100ms);
    return count_in(log(), part) >= times;
  };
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

  program.signal(SIGTERM);
  EXPECT_EQ(program.wait(test::kSigtermEnd), 0);
  const std::string text = log();
  EXPECT_EQ(count_in(text, "Listening: "), 1u) << "taken up again without a new start\n" << text;
  EXPECT_EQ(count_in(text, "Could not open audio"), 0u) << text;
  EXPECT_EQ(count_in(text, "\" stopped: "), 3u) << text;
  EXPECT_EQ(count_in(text, "LTC lost"), 3u) << text;
  EXPECT_EQ(count_in(text, "LTC restored"), 3u) << text;
  EXPECT_NE(text.find("── Exited normally ──"), std::string::npos) << text;
}

// The user's own client settings reach the sound server whatever their
// path: a server found only through them (no PULSE_SERVER, no socket where
// the library looks by itself) is listened to when the home folder or the
// file PULSE_CLIENTCONFIG names holds '#' or ';' (which a configuration
// file cannot name: the program then leaves the user's configuration as it
// is), and when the user's file has a line the library refuses before a
// file of the folder beside it names the server (the library reads on).
TEST(ProgramSoundServer, TheUsersClientSettingsAreObeyedWhateverTheirPath) {
  if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.running()) << xvfb.error();
  test::PulseServer server;
  ASSERT_TRUE(server.ready()) << server.error() << "\n" << test::read_file(server.log_path());
  const std::string socket = "unix:" + (fs::path(*test::get_env("XDG_RUNTIME_DIR")) / "pulse" / "native").string();
  const std::string reach = "default-server = " + socket + "\n";

  test::TempDir dir;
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
    auto log = [&] {
      std::string text;
      std::error_code ec;
      for (const auto& e : fs::directory_iterator(run / "logs", ec)) text += test::read_file(e.path());
      return text;
    };
    const auto deadline = Clock::now() + 60s;
    while (log().find("Listening: ") == std::string::npos && log().find("Could not open audio") == std::string::npos &&
           Clock::now() < deadline) {
      std::this_thread::sleep_for(100ms);
    }
    const std::string text = log();
    EXPECT_NE(text.find("Listening: "), std::string::npos) << text << program.stderr_text();
    EXPECT_EQ(text.find("Could not open audio"), std::string::npos) << text;
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(test::kSigtermEnd), 0);
  }
}

}  // namespace
}  // namespace orvane
