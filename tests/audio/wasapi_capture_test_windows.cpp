// Capture through the system's audio service as the Windows program does it
// (WASAPI, shared mode), under wine: wine's WASAPI driver reads a private
// PulseAudio that the Linux peers run (scripts/test-windows points the
// driver at it), and the peers play LTC into its sink, whose monitor is the
// default capture source. Twenty seconds of timecode must come through
// whole: a capture buffer that overflows while the stream's thread is held
// up loses audio, which shows as frames missing from the sequence.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/audio_input.h"
#include "i18n/language_guard.h"
#include "support/ltc_fixture.h"
#include "support/peers.h"
#include "support/temp_dir.h"

namespace orvane::test {
namespace {

using Clock = std::chrono::steady_clock;

int frame_index(const LtcMark& m) { return ((m.hours * 60 + m.minutes) * 60 + m.seconds) * 25 + m.frames; }

TEST(WasapiCapture, DecodesTimecodeFromTheDefaultEndpointWholeAndStopsWhenDropped) {
  ORVANE_SKIP_WITHOUT_PEERS();
  const char* server = std::getenv("PULSE_SERVER");
  if (!server || !*server) {
    GTEST_SKIP() << "no sound server for wine's audio driver: scripts/test-windows starts one in the Linux peers "
                    "and sets PULSE_SERVER";
  }
  test::LanguageGuard zh(Language::TraditionalChinese);

  // The default endpoint (the system's console default) leads the list.
  const std::vector<InputDevice> devices = list_input_devices();
  ASSERT_FALSE(devices.empty()) << "wine's audio driver lists no capture endpoint";
  auto [tx, rx] = make_command_channel();
  auto stats = std::make_shared<LtcStats>();
  auto opened = open_audio_input("", {LtcInput{stats, 0, 0}}, 25, tx);
  tx.reset();
  ASSERT_TRUE(opened.ok()) << opened.error();
  std::optional<AudioInput> input(std::move(opened.value()));
  EXPECT_EQ(input->name, devices.front().name);
  EXPECT_EQ(input->channels, devices.front().channels);
  EXPECT_EQ(input->sample_rate, devices.front().sample_rate);

  const auto flowing_deadline = Clock::now() + std::chrono::seconds(15);
  while (stats->samples.load() == 0 && Clock::now() < flowing_deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_GT(stats->samples.load(), 0u) << "no samples from the capture stream";

  // Twenty seconds of 25 fps LTC on both channels, after a short pre-roll.
  LtcSignalPlan plan;
  plan.segments = {LtcSegment{3, 0, 0, 0, 500, 0.2}};
  const LtcSignal signal = make_ltc_signal(plan);
  TempDir dir;
  write_file(dir / "ltc.wav", wav_file_bytes(on_both_channels(signal.samples), 2, 48000, WavEncoding::Pcm16));
  PeerSession peers;
  const nlohmann::json played = peers.call({{"op", "sound.play"}, {"file", peer_path(dir / "ltc.wav")}});
  ASSERT_FALSE(played.contains("error")) << played.dump();

  std::vector<LtcMark> received;
  Clock::time_point last_arrival = Clock::now();
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < deadline) {
    WorkerCommand cmd;
    if (rx.recv_for(cmd, std::chrono::milliseconds(50)) != RecvStatus::Value) {
      if (!received.empty() && Clock::now() - last_arrival > std::chrono::seconds(2)) break;
      continue;
    }
    const auto* tc = cmd.get_if<WorkerCommand::Timecode>();
    ASSERT_NE(tc, nullptr);
    received.push_back(mark_of(*tc));
    last_arrival = Clock::now();
    if (same_time(received.back(), signal.frames.back())) break;
  }
  peers.call({{"op", "sound.stop"}});

  // Every frame after lock-in, in order: none lost, none invented.
  ASSERT_GE(received.size(), signal.frames.size() - 3) << "frames lost";
  EXPECT_EQ(mark_text(received.back()), mark_text(signal.frames.back()));
  int out_of_order = 0;
  for (std::size_t i = 1; i < received.size(); ++i) {
    if (frame_index(received[i]) != frame_index(received[i - 1]) + 1) {
      ++out_of_order;
      ADD_FAILURE() << mark_text(received[i - 1]) << " then " << mark_text(received[i]);
      if (out_of_order > 5) break;
    }
  }
  EXPECT_EQ(stats->frames_decoded.load(), received.size());

  // Dropping the input stops capture: the decoder's sender is gone and the
  // count of samples stands still.
  input.reset();
  const std::uint64_t samples = stats->samples.load();
  WorkerCommand cmd;
  while (rx.try_recv(cmd) == RecvStatus::Value) {
  }
  EXPECT_EQ(rx.recv_for(cmd, std::chrono::milliseconds(300)), RecvStatus::Disconnected);
  EXPECT_EQ(stats->samples.load(), samples);
}

}  // namespace
}  // namespace orvane::test
