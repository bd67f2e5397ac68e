// The real program under Xvfb: a show read from a settings file, timecode
// from a libltc WAV file, listening from launch; the cues must arrive as OSC
// on a loopback receiver, and the log file must tell the story.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <lo/lo.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>

#include "app/program.h"
#include "support/ltc_fixture.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A UDP socket on 127.0.0.1 with a port of the system's choice.
class OscReceiver {
 public:
  OscReceiver() {
    fd_ = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
  }
  ~OscReceiver() { close(fd_); }
  std::uint16_t port() const { return port_; }

  struct Message {
    std::string path;
    Clock::time_point at;
  };
  // Messages until `until` returns true or the time is up.
  std::vector<Message> receive(std::chrono::milliseconds limit, const std::function<bool(const std::vector<Message>&)>& until) {
    std::vector<Message> got;
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline && !until(got)) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buffer[2048];
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) continue;
      const Clock::time_point at = Clock::now();
      int err = 0;
      lo_message m = lo_message_deserialise(buffer, static_cast<std::size_t>(n), &err);
      if (!m) continue;
      const char* path = lo_get_path(buffer, n);
      got.push_back({path ? path : "", at});
      lo_message_free(m);
    }
    return got;
  }

 private:
  int fd_ = -1;
  std::uint16_t port_ = 0;
};

std::string settings_json(std::uint16_t port) {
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

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST(ProgramShow, RunsTheShowFromAWavFileAndQuitsCleanly) {
  if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.running()) << xvfb.error();

  test::TempDir dir;
  OscReceiver receiver;
  const fs::path settings = dir / "show" / "settings.json";
  const std::string settings_text = settings_json(receiver.port());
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
  auto columns = [](const std::vector<OscReceiver::Message>& got) {
    std::vector<OscReceiver::Message> firsts;
    for (const auto& m : got) {
      if (m.path.rfind("/composition/columns/", 0) != 0) continue;
      bool seen = false;
      for (const auto& f : firsts) seen = seen || f.path == m.path;
      if (!seen) firsts.push_back(m);
    }
    return firsts;
  };
  const auto got = receiver.receive(15s, [&](const auto& g) { return columns(g).size() >= 3; });
  const auto firsts = columns(got);
  auto log_text = [&] {
    std::string all;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir / "show" / "logs", ec)) all += test::read_file(e.path());
    return all;
  };
  ASSERT_EQ(firsts.size(), 3u) << program.stderr_text() << log_text();
  EXPECT_EQ(firsts[0].path, "/composition/columns/1/connect");
  EXPECT_EQ(firsts[1].path, "/composition/columns/2/connect");
  EXPECT_EQ(firsts[2].path, "/composition/columns/3/connect");
  for (int i = 1; i < 3; ++i) {
    const auto gap = std::chrono::duration_cast<std::chrono::milliseconds>(firsts[i].at - firsts[i - 1].at);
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

  const std::vector<std::string> lines = lines_of(test::read_file(files[0]));
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("Orvane 0.6.5 · linux · ", 0), 0u) << lines[0];
  EXPECT_NE(lines[1].find("專案 未命名 · 3 個 cue · Arena 127.0.0.1:" + std::to_string(receiver.port()) +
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
