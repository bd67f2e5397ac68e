// The real program under Xvfb: a show read from a settings file, timecode
// from a libltc WAV file, listening from launch; the cues must arrive as OSC
// at a fake Arena on loopback, and the log file must tell the story.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <sstream>
#include <thread>

#include "app/program.h"
#include "support/fake_arena.h"
#include "support/ltc_fixture.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

std::string wav_show_settings(std::uint16_t port) {
  std::ostringstream s;
  s << "{\n  \"host\": \"127.0.0.1\",\n  \"port\": " << port << ",\n  \"fps\": \"25\",\n  \"cues\": [\n";
  const char* times[] = {"00:00:02:00", "00:00:01:00", "00:00:03:00"};  // out of order on purpose
  const int columns[] = {2, 1, 3};
  for (int i = 0; i < 3; ++i) {
    s << "    {\"id\": \"cue" << i << "\", \"num\": \"" << i + 1 << "\", \"time\": \"" << times[i]
      << "\", \"action\": \"column\", \"deck\": 1, \"layer\": 1, \"column\": " << columns[i] << ", \"label\": \"Cue\", \"ltc\": 1}"
      << (i < 2 ? ",\n" : "\n");
  }
  s << "  ]\n}\n";
  return s.str();
}

TEST(ProgramShow, RunsTheShowFromAWavFileAndQuitsCleanly) {
  if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.running()) << xvfb.error();

  test::TempDir dir;
  test::FakeArena arena;
  const fs::path settings = dir / "show" / "settings.json";
  const std::string settings_text = wav_show_settings(arena.osc_port());
  test::write_file(settings, settings_text);

  // Five seconds of 25 fps timecode from 00:00:00:00, 16-bit PCM.
  test::LtcSignalPlan plan;
  plan.fps = 25.0;
  plan.segments = {test::LtcSegment{0, 0, 0, 0, 125, 0.02}};
  const test::LtcSignal signal = test::make_ltc_signal(plan);
  const fs::path wav = dir / "ltc.wav";
  test::write_file(wav, test::wav_file_bytes(signal.samples, 1, 48000, test::WavEncoding::Pcm16));

  test::Program program({"--settings", settings.string(), "--wav", wav.string(), "--listen"},
                        {{"DISPLAY", xvfb.display()}, {"XDG_CONFIG_HOME", (dir / "config").string()},
                         {"HOME", dir.path().string()}});

  // The three column cues, in time order, one second apart.
  auto columns = [&arena] { return arena.first_column_datagrams(); };
  const auto deadline = Clock::now() + 15s;
  std::vector<test::OscDatagram> firsts = columns();
  while (firsts.size() < 3 && Clock::now() < deadline) {
    std::this_thread::sleep_for(50ms);
    firsts = columns();
  }
  auto log_text = [&] {
    std::string all;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir / "show" / "logs", ec)) all += test::read_file(e.path());
    return all;
  };
  ASSERT_EQ(firsts.size(), 3u) << program.stderr_text() << log_text();
  EXPECT_EQ(firsts[0].address(), "/composition/columns/1/connect");
  EXPECT_EQ(firsts[1].address(), "/composition/columns/2/connect");
  EXPECT_EQ(firsts[2].address(), "/composition/columns/3/connect");
  for (int i = 1; i < 3; ++i) {
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(firsts[i].arrival - firsts[i - 1].arrival);
    EXPECT_NEAR(static_cast<double>(gap.count()), 1000.0, 150.0) << "between cue " << i << " and " << i + 1;
  }

  // The log file beside the settings.
  const fs::path logs = dir / "show" / "logs";
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(logs)) files.push_back(e.path());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].extension(), ".log");

  program.signal(SIGTERM);
  ASSERT_EQ(program.wait(20s), 0) << program.stderr_text();

  const std::vector<std::string> lines = test::lines_of(test::read_file(files[0]));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("Orvane 0.6.5 · linux · ", 0), 0u) << lines[0];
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
  EXPECT_EQ(test::read_file(settings), settings_text);
}

}  // namespace
}  // namespace orvane
