// The whole road of a frame, headless and in real time: LTC encoded by
// libltc into a WAV file, fed by the WAV test input to the decoder, the
// worker thread, and OSC received over UDP on 127.0.0.1 by fake Arenas and
// decoded with liblo. Also lost and returning timecode, keep-playing against
// the fake Arena's REST interface, and the two ways the worker ends.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/wav.h"
#include "i18n/language_guard.h"
#include "support/ltc_fixture.h"
#include "support/peers.h"
#include "support/this_system.h"
#include "worker/engine_rig.h"
#include "worker/worker_rig.h"

namespace orvane::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// A mono 48 kHz float WAV of 25 fps LTC made of these segments.
std::filesystem::path write_ltc_wav(const test::TempDir& dir, std::vector<test::LtcSegment> segments) {
  test::LtcSignalPlan plan;
  plan.fps = 25.0;
  plan.segments = std::move(segments);
  const test::LtcSignal signal = test::make_ltc_signal(plan);
  const std::filesystem::path path = dir / "ltc.wav";
  test::write_file(path, test::wav_file_bytes(signal.samples, 1, 48000, test::WavEncoding::Float32));
  return path;
}

// Seconds from `start` to each datagram's arrival.
std::vector<double> arrivals(const test::FakeArena& arena, Clock::time_point start) {
  std::vector<double> out;
  for (const test::OscDatagram& d : arena.datagrams()) out.push_back(std::chrono::duration<double>(d.arrival - start).count());
  return out;
}

bool has_thread_named(std::string_view name) {
  const std::vector<std::string> names = test::thread_names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

// The application's start-up order: target, options, cue list, frame rate,
// then listening and the timecode source.
struct LiveWorker {
  test::TempDir dir;
  std::atomic<int> repaints{0};
  std::optional<WorkerHandle> handle;
  std::optional<AudioInput> source;
  Clock::time_point started;

  LiveWorker(const Options& options, std::vector<Cue> cues, const test::FakeArena& main) {
    handle.emplace(spawn_worker(options, [this] { ++repaints; }));
    handle->send(WorkerCommand::ArenaTarget{test::FakeArena::host(), main.osc_port()});
    handle->send(WorkerCommand::Options{options});
    handle->send(WorkerCommand::CueList{std::move(cues)});
    handle->send(WorkerCommand::FrameRate{std::nullopt});
    handle->send(WorkerCommand::SetListening{true});
  }
  void play(std::vector<test::LtcSegment> segments) {
    const std::filesystem::path path = write_ltc_wav(dir, std::move(segments));
    started = Clock::now();
    Result<AudioInput> input =
        start_wav_source(path, {LtcInput{std::make_shared<LtcStats>(), 0, 0}}, 25.0, handle->sender);
    ASSERT_TRUE(input.ok()) << input.error();
    source.emplace(std::move(input).value());
  }
  std::vector<std::string> log() const {
    std::vector<std::string> out;
    const WorkerStatus s = handle->status_copy();
    for (auto it = s.log.rbegin(); it != s.log.rend(); ++it) out.push_back((it->is_error ? "ERR " : "") + it->text);
    return out;
  }
  bool logged(std::string_view line) const {
    const std::vector<std::string> lines = log();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }
};

TEST(WorkerEndToEnd, TheWorkerThreadIsNamed) {
  WorkerHandle handle = spawn_worker(default_options(), [] {});
  EXPECT_TRUE(eventually([] { return has_thread_named("tessmar-worker"); }));
  stop_worker(handle);
}

TEST(WorkerEndToEnd, PlaysAShowFromLtcToEveryTarget) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  LogCapture file;
  test::FakeArena main;
  test::FakeArena extra;
  Options options = default_options();
  options.extraTargets = {extra_target(extra)};
  const std::vector<Cue> show = {
      C::column("A", "00:00:00:10", 1),
      C::clip("B", "00:00:00:20", 2, 3).fade_in(1.0f),
      C::clear_layer("C", "00:00:01:05", 2),
      C::column("D", "00:00:01:15", 2).deck(2),
      C::clear_all("E", "00:00:02:00"),
  };
  LiveWorker live(options, show, main);
  live.play({test::LtcSegment{0, 0, 0, 0, 70, 0.05}});

  // Each step counts from the frame after the one received; a deck change
  // is selected early, one frame plus the deck wait (100 ms) before its cue.
  const std::vector<std::string> expected = {
      "/composition/decks/1/select 1",  // early, for A
      "/composition/decks/1/select 1",  // A
      "/composition/columns/1/connect 1",
      "/composition/decks/1/select 1",  // B: a one-second fade
      "/composition/layers/2/transition/duration f0.1",
      "/composition/layers/2/clips/3/connect 1",
      "/composition/layers/2/transition/duration f0",  // C
      "/composition/layers/2/clear 0",
      "/composition/layers/2/clear 1",
      "/composition/layers/2/clear 0",
      "/composition/decks/2/select 1",  // early, for D
      "/composition/decks/2/select 1",  // D
      "/composition/columns/2/connect 1",
      "/composition/layers/2/transition/duration f0",  // E
      "/composition/disconnectall 0",
      "/composition/disconnectall 1",
      "/composition/disconnectall 0",
  };
  ASSERT_TRUE(main.wait_for_datagrams(expected.size(), kWait)) << ::testing::PrintToString(received_texts(main));
  ASSERT_TRUE(extra.wait_for_datagrams(expected.size(), kWait));
  live.source.reset();  // before the file loops back to its start
  // Counted once the message reached every target, after the sends.
  EXPECT_TRUE(eventually([&] { return live.handle->status_copy().sent_count == expected.size(); }));
  const WorkerStatus status = live.handle->status_copy();
  live.handle.reset();

  EXPECT_THAT(received_texts(main), ElementsAreArray(expected));
  EXPECT_THAT(received_texts(extra), ElementsAreArray(expected));

  // Spacing: a frame is taken once it has ended (40 ms a frame after 50 ms
  // of silence), never earlier, and a step counts from the frame after the
  // one received, so the group fired at step T leaves 0.05 + T * 0.04 s after
  // the file starts playing at the earliest. The file starts once it has
  // been read, a little after `started`, so each group's lateness is at
  // least 0 and all are alike. A clear's release leaves 30 ms after its press.
  struct Group {
    std::size_t index;  // first message of the group
    int step;           // frame of the step that fires it
    double after;       // its delay within the step
  };
  const std::vector<Group> groups = {{0, 8, 0},   {1, 10, 0},  {3, 20, 0},  {6, 30, 0},    {9, 30, 0.030},
                                     {10, 38, 0}, {11, 40, 0}, {13, 50, 0}, {16, 50, 0.030}};
  for (const test::FakeArena* arena : {&main, &extra}) {
    const std::vector<double> at = arrivals(*arena, live.started);
    std::vector<double> lateness;
    for (const Group& g : groups) {
      lateness.push_back(at[g.index] - (0.05 + 0.04 * g.step + g.after));
      EXPECT_GE(lateness.back(), -0.005) << "message " << g.index << ": " << expected[g.index];
    }
    const auto [least, most] = std::minmax_element(lateness.begin(), lateness.end());
    EXPECT_LE(*most - *least, 0.250) << ::testing::PrintToString(lateness);
  }

  // One "OSC" line per message in the log file, written once for both targets.
  std::vector<std::string> display;
  for (std::string text : expected) {
    if (auto f = text.find(" f"); f != std::string::npos) text.erase(f + 1, 1);
    display.push_back(text);
  }
  EXPECT_THAT(file.messages("OSC"), ElementsAreArray(display));
  EXPECT_EQ(status.sent_count, expected.size());
  EXPECT_EQ(status.playing_ids, std::vector<std::string>{"E"});
  EXPECT_EQ(status.inputs[0].state, LtcState::Receiving);
  EXPECT_EQ(status.inputs[0].fps, 25u);
  EXPECT_EQ(status.inputs[0].detected_fps, 25u);
  EXPECT_EQ(status.inputs[1].state, LtcState::Waiting);
  EXPECT_GT(live.repaints.load(), 0);
}

TEST(WorkerEndToEnd, ActsOnLostTimecodeAfterTheTimeoutAndOnItsReturn) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  LogCapture file;
  test::FakeArena main;
  Options options = default_options();
  options.lossTimeoutMs = 300;
  options.onLossOsc = "/show/lost 1";
  options.onRecoverOsc = "/show/back 1";
  LiveWorker live(options, {}, main);
  // One second of timecode, one second of silence, then timecode again.
  live.play({test::LtcSegment{0, 0, 0, 0, 25, 0.05}, test::LtcSegment{0, 0, 2, 0, 25, 1.0}});
  ASSERT_TRUE(main.wait_for_datagrams(2, kWait));
  live.source.reset();
  EXPECT_TRUE(eventually([&] { return live.logged("LTC restored → /show/back 1"); }));
  EXPECT_TRUE(live.logged("LTC lost → /show/lost 1"));
  EXPECT_EQ(live.handle->status_copy().inputs[0].state, LtcState::Receiving);
  live.handle.reset();

  EXPECT_THAT(received_texts(main), ElementsAre("/show/lost 1", "/show/back 1"));
  const std::vector<double> at = arrivals(main, live.started);
  // The last frame before the gap ends at 1.05 s into the file: lost more
  // than 300 ms later. After the silence the decoder needs one whole frame
  // before it sends one, the second frame then ends at 2.13 s. The file
  // starts playing a little after `started`, which delays both alike.
  const double lost_late = at[0] - (1.05 + 0.300);
  const double back_late = at[1] - (2.05 + 0.080);
  EXPECT_GE(lost_late, 0.0);
  EXPECT_GE(back_late, -0.045);  // the first frame after the gap may decode too
  EXPECT_LE(std::abs(lost_late - back_late), 0.250) << lost_late << " " << back_late;
  // The first frame after the gap is compared with the last before it.
  std::vector<std::string> jumps;
  for (const std::string& m : file.messages("")) {
    if (m.starts_with("Timecode jump")) jumps.push_back(m);
  }
  ASSERT_EQ(jumps.size(), 1u);
  EXPECT_TRUE(jumps[0].starts_with("Timecode jump 00:00:00:24 → 00:00:02:0")) << jumps[0];
}

std::string two_smpte_clips() {
  test::FakeComposition c;
  c.layers = {{test::FakeClip{"a", "Connected", "SMPTE 1", {}}},
              {test::FakeClip::empty(), test::FakeClip{"b", "Connected", "SMPTE 1", {}}},
              {test::FakeClip{"c", "Connected", "SMPTE 2", {}}}};
  return c.to_json();
}

TEST(WorkerEndToEnd, KeepsSmpteClipsPlayingWhileTimecodeIsLost) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  test::FakeArena arena;
  arena.set_composition(two_smpte_clips());
  Options options = default_options();
  options.lossTimeoutMs = 300;
  options.lossAction = LossAction::FreePlay;
  options.restPort = arena.rest_port();
  LiveWorker live(options, {}, arena);
  live.play({test::LtcSegment{0, 0, 0, 0, 25, 0.05}, test::LtcSegment{0, 0, 2, 0, 25, 1.0}});
  ASSERT_TRUE(arena.wait_for_datagrams(4, kWait)) << ::testing::PrintToString(received_texts(arena));
  live.source.reset();
  // Lines are published at the end of the pass that sent the messages.
  EXPECT_TRUE(eventually([&] { return live.logged("LTC restored → 2 clip(s) back to SMPTE"); }));
  EXPECT_TRUE(live.logged("LTC lost → keep playing"));
  EXPECT_TRUE(live.logged("Keep playing: 2 SMPTE 1 clip(s) switched to Timeline"));
  live.handle.reset();

  EXPECT_THAT(received_texts(arena),
              ElementsAre("/composition/layers/1/clips/1/transporttype 0", "/composition/layers/2/clips/2/transporttype 0",
                          "/composition/layers/1/clips/1/transporttype 2",
                          "/composition/layers/2/clips/2/transporttype 2"));
  const std::vector<double> at = arrivals(arena, live.started);
  EXPECT_GE(at[0], 1.05 + 0.300);
  EXPECT_GE(at[2], 2.05 + 0.040);
  EXPECT_EQ(arena.requests().size(), 1u);
}

TEST(WorkerEndToEnd, StopSwitchesClipsBackAndAClosedChannelDoesNot) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  for (const bool stop : {true, false}) {
    test::FakeArena arena;
    arena.set_composition(two_smpte_clips());
    Options options = default_options();
    options.lossTimeoutMs = 100;
    options.lossAction = LossAction::FreePlay;
    options.restPort = arena.rest_port();
    LiveWorker live(options, {}, arena);
    live.play({test::LtcSegment{0, 0, 0, 0, 10, 0.05}, test::LtcSegment{0, 0, 1, 0, 10, 3.0}});
    ASSERT_TRUE(arena.wait_for_datagrams(2, kWait));
    ASSERT_TRUE(eventually([&] { return live.logged("Keep playing: 2 SMPTE 1 clip(s) switched to Timeline"); }));
    live.source.reset();
    const std::size_t lines = live.log().size();
    std::shared_ptr<SharedWorkerStatus> status = live.handle->status;
    if (stop) {
      stop_worker(*live.handle);
    } else {
      // Every sender gone: the worker ends by itself; the join finds it ended.
      live.handle->sender.reset();
      stop_worker(*live.handle);
    }
    EXPECT_FALSE(live.handle->thread.joinable());
    EXPECT_FALSE(live.handle->send(WorkerCommand::Log{"too late", false}));
    if (stop) {
      ASSERT_TRUE(arena.wait_for_datagrams(4, kWait));
      EXPECT_THAT(received_texts(arena),
                  ElementsAre("/composition/layers/1/clips/1/transporttype 0",
                              "/composition/layers/2/clips/2/transporttype 0",
                              "/composition/layers/1/clips/1/transporttype 2",
                              "/composition/layers/2/clips/2/transporttype 2"));
    } else {
      // Nothing was sent when the worker ended; a restore would have gone
      // out before it did.
      std::this_thread::sleep_for(50ms);
      EXPECT_EQ(arena.datagrams().size(), 2u);
    }
    EXPECT_EQ(status->snapshot().log.size(), lines);
  }
}

}  // namespace
}  // namespace orvane::test
