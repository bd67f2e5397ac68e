// The worker's passes stepped by hand on a clock the test moves: timecode
// handling (rate detection, jumps, the one-frame advance, lookahead, the
// mismatch warning), loss timing, the queue's timing, the commands, and the
// switch back of recorded clips on listening changes and on Stop. OSC goes
// over real UDP to a fake Arena on 127.0.0.1.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "i18n/language_guard.h"
#include "support/peers.h"
#include "worker/engine_rig.h"
#include "worker/worker_rig.h"

namespace orvane::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Each helper wraps one WorkerCommand so a test can hand the rig a single command per pass; target
// points the worker at the fake Arena's host and its OSC port.
WorkerCommand listen(bool on) { return WorkerCommand::SetListening{on}; }
WorkerCommand rate(std::optional<std::uint32_t> fps) { return WorkerCommand::FrameRate{fps}; }
WorkerCommand cue_list(std::vector<Cue> list) { return WorkerCommand::CueList{std::move(list)}; }
WorkerCommand options_command(Options o) { return WorkerCommand::Options{std::move(o)}; }
WorkerCommand target(const test::FakeArena& arena) {
  return WorkerCommand::ArenaTarget{test::FakeArena::host(), arena.osc_port()};
}

// Matches whole lines exactly, not substrings, so a prefixed line such as "LTC 2 · LTC lost" does
// not count as "LTC lost".
bool contains(const std::vector<std::string>& lines, std::string_view text) {
  return std::find(lines.begin(), lines.end(), text) != lines.end();
}
// Counts exact whole-line matches; tests use it to check that a line was logged once and not on
// every pass.
std::size_t count_of(const std::vector<std::string>& lines, std::string_view text) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), text));
}

// Replaces, rather than appends to, the restore list of one input, taking the list's own mutex, so
// the worker sees clips as if they had been recorded for that input.
void fill(Worker& worker, int input, std::vector<arena::SmpteClipRef> clips) {
  RestoreList& list = *worker.restore_list(input);
  std::lock_guard<std::mutex> lock(list.mutex);
  list.clips = std::move(clips);
}

// Returns a copy taken under the list's mutex, so the caller can inspect it without holding the
// lock.
std::vector<arena::SmpteClipRef> clips_of(Worker& worker, int input) {
  RestoreList& list = *worker.restore_list(input);
  std::lock_guard<std::mutex> lock(list.mutex);
  return list.clips;
}

// The rate is read from a pair of frames, the last frame of one second followed by frame 00 of the
// next: 29 then 00 gives 30, 24 gives 25, 23 gives 24. A last frame of 27 or 22, a skipped second,
// a next frame other than 00, or a lone frame detects nothing.
TEST(WorkerTimecode, DetectsTheFrameRateFromTheLastFrameOfASecond) {
  struct Case {
    std::vector<const char*> frames;
    std::optional<std::uint32_t> detected;
  };
  const std::vector<Case> cases = {
      {{"00:00:59:29", "00:01:00:00"}, 30},
      {{"00:00:10:24", "00:00:11:00"}, 25},
      {{"00:00:10:23", "00:00:11:00"}, 24},
      {{"23:59:59:24", "00:00:00:00"}, 25},  // seconds wrap; minutes and hours are not compared
      {{"00:00:10:27", "00:00:11:00"}, std::nullopt},
      {{"00:00:10:22", "00:00:11:00"}, std::nullopt},
      {{"00:00:10:24", "00:00:12:00"}, std::nullopt},
      {{"00:00:10:24", "00:00:11:01"}, std::nullopt},
      {{"00:00:10:24"}, std::nullopt},
      // A frame that reveals nothing keeps what was detected.
      {{"00:00:10:24", "00:00:11:00", "00:00:11:05", "00:00:10:27", "00:00:11:00"}, 25},
      // A later second at another rate changes it.
      {{"00:00:10:24", "00:00:11:00", "00:00:11:29", "00:00:12:00"}, 30},
  };
  for (const Case& c : cases) {
    // Each case runs on both inputs, each with a fresh rig, so detection on one input is checked
    // not to leak into the other.
    for (std::uint64_t input : {0u, 1u}) {
      WorkerRig rig;
      rig.pass(listen(true));
      for (const char* f : c.frames) rig.frame(f, input);
      // With no fixed rate set, the rate shown in the status is expected to equal the detected
      // one, and the track holds the same value.
      const LtcInputStatus s = rig.status().inputs[input];
      EXPECT_EQ(s.detected_fps, c.detected) << c.frames.back() << " input " << input;
      EXPECT_EQ(s.fps, c.detected) << c.frames.back();
      EXPECT_EQ(rig.worker().track(input).detected_fps, c.detected);
      EXPECT_FALSE(rig.status().inputs[1 - input].detected_fps);
    }
  }
}

// Jumps go to the log file captured by LogCapture and never to the status lines the GUI shows;
// input 1's lines carry the "LTC 2 · " prefix.
TEST(WorkerTimecode, WritesJumpsToTheLogFileOnly) {
  LanguageGuard language(Language::English);
  struct Case {
    std::uint64_t input;
    std::vector<const char*> frames;
    std::vector<std::string> jumps;
  };
  const std::vector<Case> cases = {
      {0, {"10:00:00:05", "10:00:00:05", "10:00:00:05"}, {}},  // repeated frames
      {0, {"10:00:00:05", "10:00:00:06", "10:00:00:07"}, {}},
      {0, {"00:00:59:29", "00:01:00:00"}, {}},
      {0, {"10:00:00:05", "10:00:00:07"}, {"Timecode jump 10:00:00:05 → 10:00:00:07"}},
      {1, {"10:00:00:05", "10:00:00:07"}, {"LTC 2 · Timecode jump 10:00:00:05 → 10:00:00:07"}},
      {0, {"10:00:00:05", "10:00:00:04"}, {"Timecode jump 10:00:00:05 → 10:00:00:04"}},
      // Drop-frame at rate 30 skips frames 0 and 1 of most minutes.
      {0, {"00:00:59;29", "00:01:00;02"}, {}},
      {0, {"00:00:59;29", "00:01:00;00"}, {"Timecode jump 00:00:59;29 → 00:01:00;00"}},
      {0, {"01:00:00:00", "01:00:00:01", "02:00:00:00", "02:00:00:01"}, {"Timecode jump 01:00:00:01 → 02:00:00:00"}},
  };
  // Repeated frames, consecutive frames and a wrap into the next minute are not jumps. A skipped
  // frame or a step back is. In drop-frame, 59;29 followed by 00;02 is normal because frames 00
  // and 01 are dropped at that minute, so 00;00 there counts as a jump.
  for (const Case& c : cases) {
    LogCapture log;
    WorkerRig rig;
    rig.pass(listen(true));
    for (const char* f : c.frames) rig.frame(f, c.input);
    std::vector<std::string> jumps;
    // The empty filter takes the captured log-file lines, of which only those mentioning a jump
    // are kept for comparison.
    for (const std::string& m : log.messages("")) {
      if (m.find("jump") != std::string::npos) jumps.push_back(m);
    }
    EXPECT_EQ(jumps, c.jumps) << c.frames.back();
    // Status lines must never mention a jump, whatever the case.
    for (const std::string& line : rig.log_texts()) EXPECT_EQ(line.find("jump"), std::string::npos) << line;
  }
}

// A received frame is stepped one frame ahead before cues are matched. At 25 fps, 01:00:00:24
// becomes 01:00:01:00 and fires a. A lookahead of 2 matches up to 01:00:01:02, which also fires b
// but not c at 01:00:01:03.
TEST(WorkerTimecode, StepsTheFrameAfterTheOneReceivedPlusTheLookahead) {
  LanguageGuard language(Language::English);
  const std::vector<Cue> show = {C::clip("a", "01:00:01:00", 1, 1), C::clip("b", "01:00:01:02", 2, 1),
                                 C::clip("c", "01:00:01:03", 3, 1)};
  struct Case {
    std::int32_t lookahead;
    std::vector<std::string> playing;
  };
  for (const Case& c : {Case{0, {"a"}}, Case{2, {"a", "b"}}}) {
    Options options = default_options();
    options.lookaheadFrames = c.lookahead;
    WorkerRig rig(options);
    // The rate is fixed at 25 so the one-frame step wraps 24 into the next second without waiting
    // for detection.
    rig.pass(rate(25));
    rig.pass(cue_list(show));
    rig.pass(listen(true));
    rig.frame("01:00:00:24");
    const WorkerStatus s = rig.status();
    EXPECT_EQ(s.playing_ids, c.playing) << c.lookahead;
    // The status shows the stepped frame without the lookahead; Timecode's fields run hours,
    // minutes, seconds, frames.
    EXPECT_EQ(s.inputs[0].timecode, (Timecode{1, 0, 1, 0}));
    EXPECT_EQ(s.inputs[0].state, LtcState::Receiving);
    EXPECT_EQ(s.inputs[0].fps, 25u);
    EXPECT_EQ(s.inputs[1].state, LtcState::Waiting);
    EXPECT_EQ(count_of(rig.log_texts(), "Timecode in: 01:00:01:00"), 1u);
    // Only the first frame after Waiting is announced.
    rig.frame("01:00:01:00");
    // A second frame is stepped again, 01:00:01:00 to 01:00:01:01, but is not announced, so
    // exactly one "Timecode in" line exists.
    EXPECT_EQ(rig.status().inputs[0].timecode, (Timecode{1, 0, 1, 1}));
    EXPECT_EQ(count_of(rig.log_texts(), "Timecode in: 01:00:01:00"), 1u);
    const std::vector<std::string> lines = rig.log_texts();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.starts_with("Timecode in"); }),
              1);
  }
  // Input 2, drop-frame: the announced frame carries ";" and the prefix.
  WorkerRig rig;
  rig.pass(listen(true));
  // On input 1, 00:00:59;29 steps over the two dropped frames to 00:01:00;02, and the announced
  // line keeps the ";" separator.
  rig.frame("00:00:59;29", 1);
  EXPECT_TRUE(contains(rig.log_texts(), "LTC 2 · Timecode in: 00:01:00;02"));
  EXPECT_TRUE(rig.status().inputs[1].drop_frame);
}

// With the rate fixed at 25, the warning appears only once a 30 fps detection exists, and then
// only once per input however often 30 is detected again.
TEST(WorkerTimecode, WarnsOnceForEachFixedAndDetectedRatePair) {
  LanguageGuard language(Language::English);
  const std::string warning =
      "ERR Frame rate mismatch: set to 25 fps, incoming LTC is 30 fps (cues will fire at the wrong time)";
  const std::string warning2 =
      "ERR LTC 2 · Frame rate mismatch: set to 25 fps, incoming LTC is 30 fps (cues will fire at the wrong time)";
  WorkerRig rig;
  rig.pass(rate(25));
  rig.pass(listen(true));
  // 28 and 29 alone reveal nothing; detection needs the following frame 00, which arrives in the
  // next loop.
  for (const char* f : {"00:00:00:28", "00:00:00:29"}) rig.frame(f);
  EXPECT_EQ(count_of(rig.log_texts(), warning), 0u);
  for (const char* f : {"00:00:01:00", "00:00:01:01", "00:00:01:29", "00:00:02:00"}) rig.frame(f);
  EXPECT_EQ(count_of(rig.log_texts(), warning), 1u);
  // The fixed rate stays the one shown while the detected rate is kept apart.
  EXPECT_EQ(rig.status().inputs[0].fps, 25u);
  EXPECT_EQ(rig.status().inputs[0].detected_fps, 30u);

  for (const char* f : {"00:00:00:29", "00:00:01:00", "00:00:01:29", "00:00:02:00"}) rig.frame(f, 1);
  EXPECT_EQ(count_of(rig.log_texts(), warning2), 1u);

  // Setting the rate again allows one more warning per input.
  rig.pass(rate(25));
  rig.frame("00:00:02:01");
  rig.frame("00:00:02:02");
  EXPECT_EQ(count_of(rig.log_texts(), warning), 2u);
  // Automatic detection: the rate shown is the detected one, no warning.
  rig.pass(rate(std::nullopt));
  EXPECT_EQ(rig.status().inputs[0].fps, 30u);
  rig.frame("00:00:02:03");
  EXPECT_EQ(count_of(rig.log_texts(), warning), 2u);
}

// Loss needs a gap strictly longer than the timeout: with 500 ms the input is still Receiving at
// exactly 500 ms and Lost at 501. Timeouts of 0 and 20 ms behave like 50 ms, while 80 ms is kept
// as given.
TEST(WorkerLoss, ActsOnceWhenTheGapIsLongerThanTheTimeout) {
  LanguageGuard language(Language::English);
  struct Case {
    std::uint32_t timeout_ms;
    std::chrono::milliseconds still_receiving;
  };
  for (const Case& c : {Case{500, 500ms}, Case{0, 50ms}, Case{20, 50ms}, Case{80, 80ms}}) {
    Options options = default_options();
    options.lossTimeoutMs = c.timeout_ms;
    WorkerRig rig(options);
    rig.pass(listen(true));
    rig.advance(1s);
    // Before any frame there is no timestamp to measure from, so even a second of silence leaves
    // the input Waiting.
    rig.pass();  // no frame yet: nothing to lose
    EXPECT_EQ(rig.status().inputs[0].state, LtcState::Waiting);
    rig.frame("01:00:00:00");
    rig.advance(c.still_receiving);
    // A pass that changes nothing asks for no repaint; the pass that turns the input to Lost does
    // ask for one.
    EXPECT_FALSE(rig.pass().repaint);
    EXPECT_EQ(rig.status().inputs[0].state, LtcState::Receiving) << c.timeout_ms;
    rig.advance(1ms);
    EXPECT_TRUE(rig.pass().repaint);
    EXPECT_EQ(rig.status().inputs[0].state, LtcState::Lost) << c.timeout_ms;
    EXPECT_EQ(rig.status().inputs[1].state, LtcState::Waiting);
    // Further passes after the loss must not log it again.
    rig.advance(2s);
    rig.pass();
    EXPECT_EQ(count_of(rig.log_texts(), "LTC lost"), 1u);

    rig.frame("01:00:03:00");
    EXPECT_EQ(rig.status().inputs[0].state, LtcState::Receiving);
    EXPECT_EQ(rig.log_texts().back(), "LTC restored");
  }
}

// Input 1 gets its frame 300 ms before input 0, so at 600 ms only input 1's gap passes the default
// timeout; input 0 is lost 300 ms later, as these checks require of that default.
TEST(WorkerLoss, EachInputIsLostOnItsOwnAndLtc2HasNoActionOfItsOwn) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  test::FakeArena arena;
  Options options = default_options();
  options.lossAction = LossAction::ClearAll;
  options.recoverAction = RecoverAction::Custom;
  options.onRecoverOsc = "/show/back 1";
  WorkerRig rig(options);
  rig.pass(target(arena));
  rig.pass(listen(true));
  rig.frame("01:00:00:00", 1);
  rig.advance(300ms);
  rig.frame("01:00:00:00", 0);
  rig.advance(300ms);
  rig.pass();
  EXPECT_EQ(rig.status().inputs[1].state, LtcState::Lost);
  EXPECT_EQ(rig.status().inputs[0].state, LtcState::Receiving);
  // LTC 2's loss is logged with its prefix and no action, since its engine's options carry no loss
  // action.
  EXPECT_EQ(rig.log_texts().back(), "LTC 2 · LTC lost");
  rig.advance(300ms);
  rig.pass();
  EXPECT_EQ(rig.status().inputs[0].state, LtcState::Lost);
  // LTC 1's loss runs ClearAll, which sends disconnectall 0 and then 1 at once.
  EXPECT_EQ(rig.log_texts().back(), "LTC lost → clear all");
  rig.frame("01:00:01:00", 1);
  EXPECT_EQ(rig.log_texts().back(), "LTC 2 · LTC restored");
  rig.frame("01:00:01:00", 0);
  // LTC 1's return sends the custom OSC text as given in the options; LTC 2's return only logs.
  EXPECT_EQ(rig.log_texts().back(), "LTC restored → /show/back 1");
  ASSERT_TRUE(arena.wait_for_datagrams(3, kWait));
  // The closing disconnectall 0 of the clear pulse is held in the queue and goes out only after
  // the clock moves on 30 ms, so it comes after the custom recover message.
  rig.advance(30ms);
  rig.pass();
  ASSERT_TRUE(arena.wait_for_datagrams(4, kWait));
  EXPECT_THAT(received_texts(arena),
              ElementsAre("/composition/disconnectall 0", "/composition/disconnectall 1", "/show/back 1",
                          "/composition/disconnectall 0"));
}

// LTC 1's clearing loss takes LTC 2's clip off Arena too: LTC 1's re-firing
// return sends its own scene again, and LTC 2's next frame its clip.
TEST(WorkerLoss, Ltc1sReFiringReturnSendsWhatItsLossClearedOfLtc2Again) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  test::FakeArena arena;
  Options options = default_options();
  // With no deck wait, every message of a fire goes out in the same pass, which keeps the expected
  // datagram order fixed.
  options.deckDelayMs = 0;
  options.lossAction = LossAction::ClearAll;
  options.recoverAction = RecoverAction::Refire;
  WorkerRig rig(options);
  rig.pass(target(arena));
  Cue m1 = C::clip("m1", "00:00:01:00", 7, 2).label("M1");
  // m1 belongs to LTC 2, the column a to LTC 1; the first frames fire both, five datagrams in all.
  m1.ltc = 2;
  rig.pass(cue_list({C::column("a", "00:00:01:00", 1).label("A"), m1}));
  rig.pass(listen(true));
  rig.frame("00:00:02:00", 0);
  rig.frame("00:00:02:00", 1);
  ASSERT_TRUE(arena.wait_for_datagrams(5, kWait));
  arena.clear_datagrams();
  // LTC 1 stops, LTC 2 rolls on: LTC 1 is lost.
  for (int frame = 1; frame <= 15; ++frame) {
    rig.advance(40ms);
    // Builds a two-digit frame field, so frame 5 gives "00:00:02:05".
    rig.frame("00:00:02:" + std::string(frame < 10 ? "0" : "") + std::to_string(frame), 1);
  }
  ASSERT_EQ(rig.status().inputs[0].state, LtcState::Lost);
  EXPECT_EQ(rig.status().playing_ids, std::vector<std::string>{});
  // LTC 1's return re-fires its own column, and LTC 2's next frame then sends m1 again, since the
  // loss cleared it too.
  rig.frame("00:00:02:16", 0);
  rig.advance(40ms);
  rig.frame("00:00:02:16", 1);
  EXPECT_EQ(rig.status().playing_ids, (std::vector<std::string>{"a", "m1"}));
  ASSERT_TRUE(arena.wait_for_datagrams(8, kWait));
  EXPECT_THAT(received_texts(arena),
              ElementsAre("/composition/disconnectall 0", "/composition/disconnectall 1",
                          "/composition/disconnectall 0", "/composition/decks/1/select 1",
                          "/composition/columns/1/connect 1", "/composition/decks/1/select 1",
                          "/composition/layers/7/transition/duration f0", "/composition/layers/7/clips/2/connect 1"));
  const std::vector<std::string> log = rig.log_texts();
  // LTC 2 logs its re-send once, in its own prefixed line.
  EXPECT_EQ(count_of(log, "LTC 2 · LTC 1 restored → re-fire what its loss cleared"), 1u);
  EXPECT_TRUE(contains(log, "LTC restored → re-fire the current cue"));
}

// A playing clip given the other input is handed over where that input has
// it due too: neither input sends it again, and it stays listed as playing.
// Where the other input has not reached it, the input it left takes it off.
TEST(WorkerCommands, APlayingClipGivenTheOtherInputIsSentAgainByNeitherWhereItIsDueThere) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  test::FakeArena arena;
  Options options = default_options();
  options.deckDelayMs = 0;
  WorkerRig rig(options);
  rig.pass(target(arena));
  // Both cues start on LTC 1, and both inputs stand past them at 02:00, so both are fired and
  // playing.
  const Cue a = C::column("a", "00:00:01:00", 2).label("A");
  Cue k = C::clip("k", "00:00:01:10", 3, 6).label("K");
  rig.pass(cue_list({a, k}));
  rig.pass(listen(true));
  rig.frame("00:00:02:00", 0);
  rig.frame("00:00:02:00", 1);
  ASSERT_EQ(rig.status().playing_ids, (std::vector<std::string>{"a", "k"}));
  // Counts lines tagged "[LTC]", the tag fired cues carry, so a re-send would raise the count.
  const auto fired = [&rig] {
    std::size_t n = 0;
    for (const std::string& line : rig.log_texts()) n += line.find("[LTC]") != std::string::npos ? 1 : 0;
    return n;
  };
  const std::size_t before = fired();

  // Moving K to LTC 2 while LTC 2 is past 01:10 hands it over: no line is added and K stays
  // playing.
  k.ltc = 2;
  rig.pass(cue_list({a, k}));
  rig.frame("00:00:02:01", 0);
  rig.frame("00:00:02:01", 1);
  EXPECT_EQ(fired(), before);
  EXPECT_EQ(rig.status().playing_ids, (std::vector<std::string>{"a", "k"}));
  // Moving it back is the same handover in the other direction.
  k.ltc = 1;
  rig.pass(cue_list({a, k}));
  rig.frame("00:00:02:02", 1);
  rig.frame("00:00:02:02", 0);
  EXPECT_EQ(fired(), before);
  EXPECT_EQ(rig.status().playing_ids, (std::vector<std::string>{"a", "k"}));

  // LTC 2 is back before the clip.
  rig.frame("00:00:01:00", 1);
  // With LTC 2 now before 01:10, the move leaves K due nowhere, so LTC 1, which it left, clears
  // its layer.
  k.ltc = 2;
  rig.pass(cue_list({a, k}));
  rig.frame("00:00:02:03", 0);
  rig.frame("00:00:01:01", 1);
  const std::vector<std::string> log = rig.log_texts();
  // The last two status lines are K's clear followed by a line for A.
  EXPECT_THAT(std::vector<std::string>(log.end() - 2, log.end()),
              ElementsAre("[LTC] K no longer playing → clear layer 3", "[LTC] 00:00:01:00 A → deck 1 / column 2"));
  EXPECT_EQ(rig.status().playing_ids, std::vector<std::string>{"a"});
}

// A clip on deck 2 sends its deck select at once; the layer's transition and the connect wait for
// the deck wait and stay queued in order.
TEST(WorkerQueue, SendsEachMessageInTheFirstPassAtOrAfterItsDeadlineInQueueOrder) {
  ORVANE_SKIP_WITHOUT_PEERS();
  test::FakeArena arena;
  WorkerRig rig;
  rig.pass(target(arena));
  rig.pass(cue_list({C::clip("a", "00:00:01:00", 2, 3).deck(2)}));
  rig.pass(listen(true));
  rig.frame("00:00:00:29");
  // Deck select now; the layer's transition and the connect after the deck wait.
  ASSERT_TRUE(arena.wait_for_datagrams(1, kWait));
  EXPECT_EQ(rig.worker().delayed().size(), 2u);
  // The numbers show the wait capped at 10 ms: due at 60 ms, the wait is 10 ms at 0, 5 ms at 55
  // ms, and 0 at 61 ms.
  EXPECT_EQ(rig.worker().wait_time(), 10ms);
  rig.advance(55ms);
  EXPECT_EQ(rig.worker().wait_time(), 5ms);
  // At 59 ms the deadline has not come, so the pass sends nothing and both messages stay queued.
  rig.advance(4ms);
  rig.pass();
  EXPECT_EQ(rig.worker().delayed().size(), 2u);
  rig.advance(2ms);
  EXPECT_EQ(rig.worker().wait_time(), 0ms);
  // At 61 ms a single pass sends both queued messages in queue order.
  rig.pass();
  EXPECT_TRUE(rig.worker().delayed().empty());
  ASSERT_TRUE(arena.wait_for_datagrams(3, kWait));
  EXPECT_THAT(received_texts(arena),
              ElementsAre("/composition/decks/2/select 1", "/composition/layers/2/transition/duration f0",
                          "/composition/layers/2/clips/3/connect 1"));
  // Every delivered message is counted, including the deck select sent at once.
  EXPECT_EQ(rig.status().sent_count, 3u);
  EXPECT_EQ(rig.status().playing_ids, std::vector<std::string>{"a"});
}

// Options, deck names and timecode while not listening leave nothing new for the GUI; a cue list,
// a rate, a listening change and a log line do.
TEST(WorkerCommands, AskForARepaintOnlyWhenTheGuiHasSomethingNew) {
  struct Case {
    const char* what;
    std::optional<WorkerCommand> command;
    bool repaint;
  };
  std::vector<Case> cases;
  cases.push_back({"no command", std::nullopt, false});
  cases.push_back({"options", options_command(default_options()), false});
  cases.push_back({"deck names", WorkerCommand::DeckNames{{{"Intro", 2}}}, false});
  cases.push_back({"timecode while not listening", timecode_command(0, "01:00:00:00"), false});
  cases.push_back({"cue list", cue_list({}), true});
  cases.push_back({"frame rate", rate(25), true});
  cases.push_back({"listening", listen(false), true});
  cases.push_back({"log", WorkerCommand::Log{"hello", false}, true});
  // Each case gets a fresh rig, so no earlier command changes the outcome; the optional is moved
  // into pass, and an empty one means a pass with no command.
  for (Case& c : cases) {
    WorkerRig rig;
    EXPECT_EQ(rig.pass(std::move(c.command)).repaint, c.repaint) << c.what;
  }

  WorkerRig rig;
  rig.pass(listen(true));
  // A timecode_command with 2 as its first argument changes nothing shown and asks for no repaint.
  EXPECT_FALSE(rig.pass(timecode_command(2, "01:00:00:00")).repaint);
  EXPECT_EQ(rig.status().inputs[0].state, LtcState::Waiting);
  // With 1 it brings in a new frame and asks for a repaint; with 3 it updates input 1's timecode
  // without asking for one.
  EXPECT_TRUE(rig.pass(timecode_command(1, "01:00:00:00")).repaint);
  EXPECT_FALSE(rig.pass(timecode_command(3, "01:00:00:01")).repaint);
  EXPECT_EQ(rig.status().inputs[1].timecode, (Timecode{1, 0, 0, 1}));
}

// The flag marks an error, which the status shows with an "ERR " prefix; lines keep the order they
// arrived in.
TEST(WorkerCommands, LogLinesArePublishedWithTheirFlagInArrivalOrder) {
  WorkerRig rig;
  rig.pass(WorkerCommand::Log{"ready", false});
  rig.pass(WorkerCommand::Log{"bad", true});
  EXPECT_THAT(rig.log_texts(), ElementsAre("ready", "ERR bad"));
}

// split_cues_by_ltc returns LTC 2's cues first and all others second, so cues with ltc 0 or 3 fall
// to LTC 1, in their original order.
TEST(WorkerCommands, CueListsAreSplitByInput) {
  const Cue one = C::clip("one", "00:00:01:00", 1, 1);
  Cue two = C::clip("two", "00:00:02:00", 2, 1);
  two.ltc = 2;
  Cue zero = C::column("zero", "00:00:03:00", 1);
  zero.ltc = 0;
  Cue three = C::column("three", "00:00:04:00", 2);
  three.ltc = 3;
  auto [ltc2, ltc1] = split_cues_by_ltc({one, two, zero, three});
  ASSERT_EQ(ltc2.size(), 1u);
  EXPECT_EQ(ltc2[0].id, "two");
  ASSERT_EQ(ltc1.size(), 3u);
  EXPECT_EQ(ltc1[0].id, "one");
  EXPECT_EQ(ltc1[1].id, "zero");
  EXPECT_EQ(ltc1[2].id, "three");

  // The worker applies the same split: engine 1 holds LTC 2's cues, engine 0 the rest.
  WorkerRig rig;
  rig.pass(cue_list({one, two, zero, three}));
  ASSERT_EQ(rig.worker().engine(1).cues.size(), 1u);
  EXPECT_EQ(rig.worker().engine(1).cues[0].cue.id, "two");
  EXPECT_EQ(rig.worker().engine(0).cues.size(), 3u);
}

// Engine 0 gets the options unchanged; engine 1 gets ltc2_options of them, with no loss or recover
// action and no OSC for either, but the same timeout and lookahead.
TEST(WorkerCommands, OptionsReachBothEnginesWithoutTheLossActionsForLtc2) {
  Options options = default_options();
  options.lossAction = LossAction::FreePlay;
  options.recoverAction = RecoverAction::Refire;
  options.onLossOsc = "/lost 1";
  options.onRecoverOsc = "/back 1";
  options.lossTimeoutMs = 700;
  options.lookaheadFrames = 3;
  WorkerRig rig;
  rig.pass(options_command(options));
  EXPECT_EQ(rig.worker().engine(0).options, options);
  const Options& second = rig.worker().engine(1).options;
  EXPECT_EQ(second.lossAction, LossAction::Nothing);
  EXPECT_EQ(second.recoverAction, RecoverAction::Nothing);
  EXPECT_EQ(second.onLossOsc, "");
  EXPECT_EQ(second.onRecoverOsc, "");
  EXPECT_EQ(second.lossTimeoutMs, 700u);
  EXPECT_EQ(second.lookaheadFrames, 3);
  EXPECT_EQ(ltc2_options(options), second);
}

// A manual fire of an LTC 2 cue on deck 3 sets the current deck of both engines, so neither would
// select the deck again.
TEST(WorkerCommands, ADeckChosenByEitherEngineIsTheDeckOfBoth) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  test::FakeArena arena;
  WorkerRig rig;
  rig.pass(target(arena));
  Cue cue = C::clip("x", "00:00:01:00", 1, 1).deck(3);
  cue.ltc = 2;
  rig.pass(WorkerCommand::FireCue{cue});
  EXPECT_EQ(rig.worker().engine(1).current_deck, 3u);
  EXPECT_EQ(rig.worker().engine(0).current_deck, 3u);
  // The manual line carries the "LTC 2 · " prefix of the cue's input.
  EXPECT_TRUE(contains(rig.log_texts(), "LTC 2 · [Manual] 00:00:01:00 → deck 3 / layer 1 clip 1"));

  // The same through a frame of LTC 1.
  rig.pass(cue_list({C::column("c", "00:00:01:00", 2).deck(4)}));
  rig.pass(listen(true));
  rig.frame("00:00:00:29");
  EXPECT_EQ(rig.worker().engine(0).current_deck, 4u);
  EXPECT_EQ(rig.worker().engine(1).current_deck, 4u);
}

TEST(WorkerCommands, AnUnknownArenaHostIsReportedAndNothingIsSentUntilAGoodOne) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  test::FakeArena arena;
  WorkerRig rig;
  // A blank host cannot be resolved; the error repeats the host exactly as given, spaces included.
  rig.pass(WorkerCommand::ArenaTarget{"  ", 7000});
  EXPECT_EQ(rig.log_texts().back(), "ERR Address not found:   :7000");
  rig.pass(WorkerCommand::FireCue{C::column("x", "00:00:01:00", 1)});
  EXPECT_EQ(rig.log_texts().back(), "ERR OSC send failed: Invalid target address");
  // Lets the queued connect of x fall due and fail now, so it cannot reach the good target once
  // one is set.
  rig.advance(std::chrono::milliseconds(60));  // its connect, after the deck wait
  rig.pass();
  rig.pass(target(arena));
  rig.pass(WorkerCommand::FireCue{C::column("y", "00:00:01:00", 2)});
  ASSERT_TRUE(arena.wait_for_datagrams(1, kWait));
  // The first datagram the fake Arena sees is therefore y's deck select.
  EXPECT_EQ(received_texts(arena)[0], "/composition/decks/1/select 1");
}

// Targets the system refuses to send to (port 0) make every message a logged
// failure, never an "OSC" line; the main Arena still gets what it can, and
// the failure ends when the target is mended.
TEST(WorkerCommands, TargetsThatTakeNothingAreLoggedAsNotDelivered) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  Target port_zero;
  port_zero.host = "127.0.0.1";
  port_zero.port = 0;
  struct Case {
    const char* what;
    bool main_port_zero;
    std::vector<Target> extras;
    std::string error_start;  // of the error inside "OSC not delivered: … (…)"
  };
  const std::vector<Case> cases = {
      {"main port 0", true, {}, ""},
      {"extra port 0", false, {port_zero}, "127.0.0.1:0: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LogCapture log;
    test::FakeArena arena;
    Options options = default_options();
    options.extraTargets = c.extras;
    WorkerRig rig(options);
    // The main target is port 0 or the fake Arena; a clear-all then produces its first
    // disconnectall messages in the same pass.
    rig.pass(c.main_port_zero ? WorkerCommand::ArenaTarget{test::FakeArena::host(), 0} : target(arena));
    rig.pass(WorkerCommand::FireCue{C::clear_all("x", "00:00:01:00")});
    if (!c.main_port_zero) {
      // When the main target is good, it still receives what was sent, even though the extra
      // refused it.
      ASSERT_TRUE(arena.wait_for_datagrams(1, kWait));
    }
    EXPECT_THAT(log.messages("OSC"), IsEmpty());
    std::size_t undelivered = 0;
    for (const std::string& line : log.messages("ERR")) {
      // A prefix test: lines that do not start with the undelivered text for a disconnectall are
      // skipped.
      if (line.rfind("OSC not delivered: /composition/disconnectall ", 0) != 0) continue;
      ++undelivered;
      EXPECT_NE(line.find(" (" + c.error_start), std::string::npos) << line;
    }
    EXPECT_GE(undelivered, 1u);
    // Even when the main Arena received the message, a refusing extra keeps it out of the sent
    // count.
    EXPECT_EQ(rig.log_texts().back().rfind("ERR OSC send failed: " + c.error_start, 0), 0u) << rig.log_texts().back();
    EXPECT_EQ(rig.status().sent_count, 0u);

    // Mended: the same messages go out and are logged as sent.
    rig.pass(options_command(default_options()));
    rig.pass(target(arena));
    rig.pass(WorkerCommand::FireCue{C::clear_all("y", "00:00:02:00")});
    // The second clear-all sends as many messages as failed before, each now logged as OSC and
    // counted.
    EXPECT_EQ(log.messages("OSC").size(), undelivered);
    EXPECT_EQ(rig.status().sent_count, undelivered);
  }
}

// An extra Arena given by a host name is left out of the targets and named
// once, in the status and the log file, whenever the target list is made: at
// start and when the enabled targets change, not when the same options arrive
// again. Every message still reaches the others, is logged as sent and
// counted.
TEST(WorkerCommands, AnExtraArenaGivenByNameIsNamedOnceAndTheOthersGetEverything) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  LogCapture log;
  test::FakeArena main, extra, by_name;
  // The host has spaces around it; the message names it trimmed, as "localhost".
  Target name_target = extra_target(by_name);
  name_target.host = " localhost ";
  Options options = default_options();
  // The same name twice is named once; a disabled name is not named.
  Target disabled_name = name_target;
  disabled_name.enabled = false;
  disabled_name.host = "arena-off";
  Target same_name = name_target;
  same_name.port = 9;
  options.extraTargets = {name_target, extra_target(extra), same_name, disabled_name};
  const std::string named = "Other Arena \"localhost\" is not an IP address: nothing is sent to it";
  WorkerRig rig(options);
  // (status lines, log-file lines) that name the host.
  const auto times_named = [&] {
    return std::pair<std::size_t, std::size_t>{count_of(rig.log_texts(), "ERR " + named),
                                               count_of(log.messages("ERR"), named)};
  };
  using Named = std::pair<std::size_t, std::size_t>;
  // The target list is made when the worker is built, so the notice appears once before any pass.
  EXPECT_EQ(times_named(), Named(1, 1));

  rig.pass(target(main));
  for (const char* id : {"a", "b"}) {
    rig.pass(WorkerCommand::FireCue{C::clear_all(id, "00:00:01:00")});
    // Each clear-all sends 0 and 1 at once; after 30 ms the pass sends the closing 0, so two fires
    // give six messages.
    rig.advance(30ms);  // the end of the pulse
    rig.pass();
  }
  const std::vector<std::string> pulse = {"/composition/disconnectall 0", "/composition/disconnectall 1",
                                          "/composition/disconnectall 0"};
  std::vector<std::string> sent = pulse;
  sent.insert(sent.end(), pulse.begin(), pulse.end());
  ASSERT_TRUE(main.wait_for_datagrams(sent.size(), kWait));
  ASSERT_TRUE(extra.wait_for_datagrams(sent.size(), kWait));
  EXPECT_EQ(received_texts(main), sent);
  EXPECT_EQ(received_texts(extra), sent);
  // Every target was sent to before the pass ended, and loopback delivery
  // is done when the send returns.
  EXPECT_THAT(by_name.datagrams(), IsEmpty());
  // Each message is logged once as sent, although it went to two targets.
  EXPECT_EQ(log.messages("OSC"), sent);
  for (const std::string& line : log.messages("ERR")) EXPECT_EQ(line.find("OSC not delivered"), std::string::npos) << line;
  for (const std::string& line : rig.log_texts()) EXPECT_EQ(line.find("OSC send failed"), std::string::npos) << line;
  // Each message is counted once, not once per target.
  EXPECT_EQ(rig.status().sent_count, sent.size());

  // The same options again: the list is unchanged, nothing is said.
  rig.pass(options_command(options));
  EXPECT_EQ(times_named(), Named(1, 1));
  // Another port for the name, then one more target: each a new list.
  options.extraTargets[0].port = 9001;
  rig.pass(options_command(options));
  EXPECT_EQ(times_named(), Named(2, 2));
  Target added = extra_target(extra);
  added.host = "127.0.0.2";
  options.extraTargets.push_back(added);
  rig.pass(options_command(options));
  EXPECT_EQ(times_named(), Named(3, 3));
  // Switched off, it is no longer named.
  options.extraTargets[0].enabled = false;
  options.extraTargets[2].enabled = false;
  rig.pass(options_command(options));
  EXPECT_EQ(times_named(), Named(3, 3));
  for (const std::string& line : log.messages("ERR")) EXPECT_EQ(line.find("arena-off"), std::string::npos) << line;
}

// The rate is fixed at 25, so 00:00:00:24 steps to 00:00:01:00 and fires a; only its deck select
// goes out because the clock never passes the deck wait.
TEST(WorkerListening, SwitchesRecordedClipsBackAndStartsAfresh) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  LogCapture log;
  test::FakeArena arena;
  WorkerRig rig;
  rig.pass(target(arena));
  rig.pass(rate(25));
  rig.pass(cue_list({C::clip("a", "00:00:01:00", 1, 1)}));
  rig.pass(listen(true));
  rig.frame("00:00:00:24");
  rig.frame("00:00:01:00");
  ASSERT_EQ(rig.status().playing_ids, std::vector<std::string>{"a"});
  // The deck select went out; the connect waits for the deck wait, and the
  // clock does not move in this test.
  ASSERT_TRUE(arena.wait_for_datagrams(1, kWait));
  const std::size_t before = 1;

  // Each recorded ref becomes one transporttype message for its layer and clip, as the expected
  // datagrams show.
  fill(rig.worker(), 0, {{1, 2, 1}});
  fill(rig.worker(), 1, {{4, 1, 2}});
  // Switching listening on again, even when already on, sends the restore and asks for a repaint.
  EXPECT_TRUE(rig.pass(listen(true)).repaint);
  ASSERT_TRUE(arena.wait_for_datagrams(before + 2, kWait));
  const std::vector<std::string> got = received_texts(arena);
  EXPECT_THAT(std::vector<std::string>(got.begin() + static_cast<std::ptrdiff_t>(before), got.end()),
              ElementsAre("/composition/layers/1/clips/2/transporttype 2",
                          "/composition/layers/4/clips/1/transporttype 3"));
  EXPECT_EQ(rig.log_texts().back(), "2 clip(s) back to SMPTE");
  // The restore empties the lists and marks both cancelled.
  EXPECT_THAT(clips_of(rig.worker(), 0), IsEmpty());
  EXPECT_TRUE(rig.worker().restore_list(0)->cancelled);
  EXPECT_TRUE(rig.worker().restore_list(1)->cancelled);
  // Restore messages are written to the log file but not counted.
  const std::vector<std::string> osc = log.messages("OSC");
  EXPECT_TRUE(contains(osc, "/composition/layers/4/clips/1/transporttype 3"));

  // All state from the earlier run is gone: no playing cues, and each input shows no timecode, the
  // fixed 25, no detected rate, no drop-frame and Waiting.
  const WorkerStatus s = rig.status();
  EXPECT_THAT(s.playing_ids, IsEmpty());
  for (const LtcInputStatus& input : s.inputs) {
    EXPECT_EQ(input, (LtcInputStatus{std::nullopt, 25u, std::nullopt, false, LtcState::Waiting}));
  }
  // Tracks start afresh: no jump, no detected rate, the engine fires again.
  rig.frame("00:00:05:00");
  EXPECT_EQ(rig.status().playing_ids, std::vector<std::string>{"a"});
  rig.pass(listen(false));
  EXPECT_EQ(rig.status().inputs[0].state, LtcState::Off);
  // Turning listening off with empty lists logs no second restore line.
  EXPECT_EQ(count_of(rig.log_texts(), "2 clip(s) back to SMPTE"), 1u);
  // Frames arriving while off are ignored and the input stays Off.
  rig.frame("00:00:05:01");
  EXPECT_EQ(rig.status().inputs[0].state, LtcState::Off);
  for (const std::string& m : log.messages("")) EXPECT_EQ(m.find("jump"), std::string::npos) << m;
}

TEST(WorkerStop, SendsTheRestoreAndDropsTheQueue) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  test::FakeArena arena;
  WorkerRig rig;
  rig.pass(target(arena));
  // Two clips are recorded for input 0 and one for input 1; a fire on deck 2 leaves its connect
  // queued.
  fill(rig.worker(), 0, {{1, 2, 1}, {2, 1, 1}});
  fill(rig.worker(), 1, {{3, 3, 2}});
  rig.pass(WorkerCommand::FireCue{C::clip("x", "00:00:01:00", 1, 1).deck(2)});
  ASSERT_FALSE(rig.worker().delayed().empty());
  const std::vector<std::string> lines = rig.log_texts();
  // Stop sends the restore at once after the deck select already sent, drops the queued messages
  // unsent, and reports that the worker has stopped.
  const Worker::PassOutcome outcome = rig.pass(WorkerCommand::Stop{});
  EXPECT_TRUE(outcome.stopped);
  EXPECT_TRUE(rig.worker().delayed().empty());
  ASSERT_TRUE(arena.wait_for_datagrams(4, kWait));
  EXPECT_THAT(received_texts(arena),
              ElementsAre("/composition/decks/2/select 1", "/composition/layers/1/clips/2/transporttype 2",
                          "/composition/layers/2/clips/1/transporttype 2",
                          "/composition/layers/3/clips/3/transporttype 3"));
  // Stopping adds no status line.
  EXPECT_EQ(rig.log_texts(), lines);
}

TEST(WorkerWithoutSocket, KeepsTheRecordedClipsAndSaysSo) {
  LanguageGuard language(Language::English);
  // The rig is given a socket factory that fails, so the worker runs with no socket from the
  // start.
  WorkerRig rig(default_options(), [] { return Result<OscSocket>(fail("no sockets here")); });
  EXPECT_FALSE(rig.worker().has_socket());
  EXPECT_THAT(rig.log_texts(), ElementsAre("ERR Cannot open UDP socket; OSC cannot be sent"));

  // Nothing recorded: nothing to report.
  rig.pass(listen(true));
  EXPECT_EQ(rig.log_texts().size(), 1u);

  fill(rig.worker(), 0, {{1, 2, 1}});
  fill(rig.worker(), 1, {{4, 1, 2}});
  // With clips recorded, the restore cannot be sent: an error is logged and both lists keep their
  // clips.
  rig.pass(listen(false));
  EXPECT_EQ(rig.log_texts().back(), "ERR Clips not switched back to SMPTE: UDP socket not open");
  EXPECT_FALSE(contains(rig.log_texts(), "2 clip(s) back to SMPTE"));
  EXPECT_EQ(clips_of(rig.worker(), 0), (std::vector<arena::SmpteClipRef>{{1, 2, 1}}));
  EXPECT_EQ(clips_of(rig.worker(), 1), (std::vector<arena::SmpteClipRef>{{4, 1, 2}}));

  const std::size_t lines = rig.log_texts().size();
  // Stop logs the same error exactly once and still reports stopped.
  EXPECT_TRUE(rig.pass(WorkerCommand::Stop{}).stopped);
  ASSERT_EQ(rig.log_texts().size(), lines + 1);
  EXPECT_EQ(rig.log_texts().back(), "ERR Clips not switched back to SMPTE: UDP socket not open");
}

}  // namespace
}  // namespace orvane::test
