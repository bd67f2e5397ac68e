// Keeping Arena's SMPTE clips playing when timecode is lost, and switching
// them back: the keep-playing thread's body against a fake Arena (REST and
// OSC on 127.0.0.1), the recovery restore, the restore on listening changes,
// and the worker starting the thread on a loss.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "i18n/language_guard.h"
#include "support/peers.h"
#include "worker/free_play.h"
#include "worker/worker_rig.h"

namespace orvane::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using arena::SmpteClipRef;
using test::FakeArena;
using test::FakeClip;
using test::FakeComposition;

// Three SMPTE clips playing (two on input 1, one on input 2) among others
// that do not count.
std::string composition() {
  // Layers are rows and each FakeClip is a clip column, numbered from 1 in the OSC paths. The
  // SMPTE 1 clips that count are a (layer 1, clip 1) and e (layer 3, clip 2). Clip d is also SMPTE
  // 1 but is "Empty", so it is skipped. The SMPTE 2 clip c (layer 2, clip 2) counts even though
  // its state is "Connected & previewing".
  FakeComposition c;
  c.layers = {
      {FakeClip{"a", "Connected", "SMPTE 1", {}}, FakeClip::empty()},
      {FakeClip{"b", "Connected", "Timeline", {}}, FakeClip{"c", "Connected & previewing", "SMPTE 2", {}}},
      {FakeClip{"d", "Empty", "SMPTE 1", {}}, FakeClip{"e", "Connected", "SMPTE 1", {}}},
  };
  return c.to_json();
}

// Walks the snapshot's log from back to front, so the result is in the reverse of the stored
// order. Error entries get an "ERR " prefix so tests can tell them apart in one flat list.
std::vector<std::string> status_lines(const SharedWorkerStatus& status) {
  std::vector<std::string> out;
  const WorkerStatus s = status.snapshot();
  for (auto it = s.log.rbegin(); it != s.log.rend(); ++it) out.push_back((it->is_error ? "ERR " : "") + it->text);
  return out;
}

// Copies under the list's mutex, because the keep-playing thread may still be writing to the clips
// when a test reads them.
std::vector<SmpteClipRef> clips_of(RestoreList& list) {
  std::lock_guard<std::mutex> lock(list.mutex);
  return list.clips;
}

// An opener that always fails, used to reach the branch where the clips are read but nothing can
// be sent.
SocketOpener failing_opener() {
  return [] { return Result<OscSocket>(fail("no sockets here")); };
}

// Two fake Arenas show that every OSC target gets the same datagrams. Only `arena` answers the
// REST read.
struct KeepPlayingRig {
  FakeArena arena;  // REST and the main target
  FakeArena extra;  // an extra target
  std::shared_ptr<SharedWorkerStatus> status = std::make_shared<SharedWorkerStatus>();
  SharedRestoreList list = std::make_shared<RestoreList>();

  std::vector<SocketAddr> targets() const {
    return {*SocketAddr::parse_ip("127.0.0.1", arena.osc_port()), *SocketAddr::parse_ip("127.0.0.1", extra.osc_port())};
  }
  // Runs the keep-playing body on the caller's thread and returns when it ends. It passes input +
  // 1 as the byte argument, so input 0 gives 1 and input 1 gives 2.
  void run(int input, const SocketOpener& opener = default_socket_opener()) {
    run_keep_playing("127.0.0.1", targets(), list, status, input, arena.rest_port(),
                     static_cast<std::uint8_t>(input + 1), opener);
  }
};

TEST(KeepPlaying, SwitchesThePlayingClipsOfTheLostInputToTimeline) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  struct Case {
    int input;
    std::vector<std::string> sent;
    std::vector<SmpteClipRef> recorded;
    std::string line;
  };
  // Input 0 switches the two SMPTE 1 clips, and input 1 switches only clip c. Only input 1's
  // status line carries the "LTC 2 · " prefix. The recorded refs hold the layer and clip, then a
  // third value: 1 for input 0 and 2 for input 1 here.
  const std::vector<Case> cases = {
      {0,
       {"/composition/layers/1/clips/1/transporttype 0", "/composition/layers/3/clips/2/transporttype 0"},
       {{1, 1, 1}, {3, 2, 1}},
       "Keep playing: 2 SMPTE 1 clip(s) switched to Timeline"},
      {1,
       {"/composition/layers/2/clips/2/transporttype 0"},
       {{2, 2, 2}},
       "LTC 2 · Keep playing: 1 SMPTE 2 clip(s) switched to Timeline"},
  };
  // Each case gets its own rig and log capture, so datagrams and lines from one case cannot leak
  // into the next.
  for (const Case& c : cases) {
    LogCapture log;
    KeepPlayingRig rig;
    rig.arena.set_composition(composition());
    rig.run(c.input);
    EXPECT_THAT(status_lines(*rig.status), ElementsAre(c.line));
    EXPECT_EQ(clips_of(*rig.list), c.recorded);
    // UDP delivery is asynchronous, so the test waits for the expected count on both targets
    // before comparing texts.
    ASSERT_TRUE(rig.arena.wait_for_datagrams(c.sent.size(), kWait));
    ASSERT_TRUE(rig.extra.wait_for_datagrams(c.sent.size(), kWait));
    EXPECT_EQ(received_texts(rig.arena), c.sent);
    EXPECT_EQ(received_texts(rig.extra), c.sent);
    EXPECT_EQ(log.messages("OSC"), c.sent);
    // Not counted as queued messages.
    EXPECT_EQ(rig.status->snapshot().sent_count, 0u);
  }
}

TEST(KeepPlaying, ReportsZeroClipsWhenNothingPlaysUnderSmpte) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  KeepPlayingRig rig;
  FakeComposition c;
  // Clip b is under SMPTE 2, not SMPTE 1, so input 0 finds nothing to switch but still reports a
  // zero count.
  c.layers = {{FakeClip{"a", "Connected", "Timeline", {}}, FakeClip{"b", "Connected", "SMPTE 2", {}}}};
  rig.arena.set_composition(c.to_json());
  rig.run(0);
  EXPECT_THAT(status_lines(*rig.status), ElementsAre("Keep playing: 0 SMPTE 1 clip(s) switched to Timeline"));
  EXPECT_THAT(clips_of(*rig.list), IsEmpty());
}

TEST(KeepPlaying, AFailedReadIsOneErrorLineAndSwitchesNothing) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  KeepPlayingRig rig;  // no composition set: the fake answers 404
  rig.run(1);
  const std::vector<std::string> lines = status_lines(*rig.status);
  ASSERT_EQ(lines.size(), 1u);
  // Only the prefix and the closing parenthesis are checked, because the reason inside the
  // parentheses comes from the failed request.
  EXPECT_TRUE(lines[0].starts_with("ERR LTC 2 · Keep playing: can't read Arena's playing clips (")) << lines[0];
  EXPECT_TRUE(lines[0].ends_with(")")) << lines[0];
  EXPECT_THAT(clips_of(*rig.list), IsEmpty());
  EXPECT_THAT(rig.arena.datagrams(), IsEmpty());
}

TEST(KeepPlaying, WithoutASocketRecordsTheClipsAndReportsAnError) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  LogCapture log;
  KeepPlayingRig rig;
  rig.arena.set_composition(composition());
  rig.run(0, failing_opener());
  EXPECT_THAT(status_lines(*rig.status),
              ElementsAre("ERR Keep playing: cannot open UDP socket; no clip switched to Timeline"));
  // The clips are recorded even though nothing was sent, so a later restore still has something to
  // send back.
  EXPECT_EQ(clips_of(*rig.list), (std::vector<SmpteClipRef>{{1, 1, 1}, {3, 2, 1}}));
  EXPECT_THAT(log.messages("OSC"), IsEmpty());
  EXPECT_THAT(log.messages("ERR"),
              ElementsAre("Keep playing: cannot open UDP socket; no clip switched to Timeline"));
}

TEST(KeepPlaying, GivesUpSilentlyWhenTimecodeReturnsDuringTheRead) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  KeepPlayingRig rig;
  const std::string body = composition();
  test::RestReply slow;
  // The 300 ms pause keeps the thread blocked inside its REST read, so the cancel below lands
  // mid-read.
  slow.then_pause(300ms).then_send(test::RestReply::json_text(body));
  rig.arena.set_reply(slow);
  // run is blocking, so it goes on its own thread while the test plays the worker's part.
  std::thread thread([&] { rig.run(0); });
  // Waiting until the request has arrived guarantees the thread is past its start and is waiting
  // on the answer.
  ASSERT_TRUE(eventually([&] { return rig.arena.requests().size() == 1; }));

  // The timecode is back: the worker's recovery restore cancels the list.
  std::vector<DelayedOsc> delayed;
  std::vector<std::string> lines;
  PassContext context{"", delayed, lines, EngineClock::now()};
  // The list is still empty here, so nothing is queued or logged. It is only marked cancelled, and
  // the thread must see that mark when its answer arrives.
  recovery_restore(*rig.list, context);
  EXPECT_THAT(delayed, IsEmpty());
  EXPECT_THAT(lines, IsEmpty());
  thread.join();

  // Once cancelled, the thread publishes no line, records no clips and sends no datagram.
  EXPECT_THAT(status_lines(*rig.status), IsEmpty());
  EXPECT_THAT(clips_of(*rig.list), IsEmpty());
  EXPECT_THAT(rig.arena.datagrams(), IsEmpty());
}

// Both messages get a deadline equal to `now`, so they are due on the first drain without delay.
// Here the record {1,2,1} becomes value 2 and {5,4,2} becomes value 3. The list is emptied and
// marked cancelled.
TEST(ClipRestore, OnRecoveryQueuesTheSwitchBackAtOnceAndCancelsTheList) {
  LanguageGuard language(Language::English);
  RestoreList list;
  list.clips = {{1, 2, 1}, {5, 4, 2}};
  std::vector<DelayedOsc> delayed;
  std::vector<std::string> lines;
  const EngineClock::time_point now = EngineClock::now();
  PassContext context{"LTC 2 · ", delayed, lines, now};
  recovery_restore(list, context);
  ASSERT_EQ(delayed.size(), 2u);
  EXPECT_EQ(delayed[0].deadline, now);
  EXPECT_EQ(delayed[1].deadline, now);
  EXPECT_EQ(delayed[0].message, (OscMessage{"/composition/layers/1/clips/2/transporttype", {OscArg::Int(2)}}));
  EXPECT_EQ(delayed[1].message, (OscMessage{"/composition/layers/5/clips/4/transporttype", {OscArg::Int(3)}}));
  EXPECT_THAT(lines, ElementsAre("LTC 2 · LTC restored → 2 clip(s) back to SMPTE"));
  EXPECT_TRUE(list.clips.empty());
  EXPECT_TRUE(list.cancelled);

  // Nothing recorded: nothing queued or logged, the list still cancelled.
  RestoreList empty;
  lines.clear();
  delayed.clear();
  // Cancelling even an empty list matters: a thread still reading must not switch clips after
  // timecode is back.
  recovery_restore(empty, context);
  EXPECT_THAT(delayed, IsEmpty());
  EXPECT_THAT(lines, IsEmpty());
  EXPECT_TRUE(empty.cancelled);
}

TEST(ClipRestore, SendsBothListsBackInInputOrderOrKeepsThemWithoutASocket) {
  ORVANE_SKIP_WITHOUT_PEERS();
  FakeArena arena;
  const std::vector<SocketAddr> targets = {*SocketAddr::parse_ip("127.0.0.1", arena.osc_port())};
  const std::array<SharedRestoreList, 2> lists = {std::make_shared<RestoreList>(), std::make_shared<RestoreList>()};
  lists[0]->clips = {{1, 2, 1}, {2, 2, 0}};
  lists[1]->clips = {{4, 1, 2}};

  std::optional<OscSocket> none;
  // Without a socket nothing is sent and all 3 clips count as kept, staying in their lists. Both
  // lists are still marked cancelled.
  RestoreCount count = restore_smpte_transport(lists, none, targets);
  EXPECT_EQ(count.restored, 0u);
  EXPECT_EQ(count.kept, 3u);
  EXPECT_EQ(lists[0]->clips.size(), 2u);
  EXPECT_EQ(lists[1]->clips.size(), 1u);
  EXPECT_TRUE(lists[0]->cancelled);
  EXPECT_TRUE(lists[1]->cancelled);

  std::optional<OscSocket> socket;
  socket.emplace(OscSocket::open().value());
  // With a socket, all clips go out in list order, list 0 first, and both lists are cleared. List
  // 0's clips are sent with value 2 and list 1's with value 3.
  count = restore_smpte_transport(lists, socket, targets);
  EXPECT_EQ(count.restored, 3u);
  EXPECT_EQ(count.kept, 0u);
  EXPECT_TRUE(lists[0]->clips.empty());
  EXPECT_TRUE(lists[1]->clips.empty());
  ASSERT_TRUE(arena.wait_for_datagrams(3, kWait));
  EXPECT_THAT(received_texts(arena), ElementsAre("/composition/layers/1/clips/2/transporttype 2",
                                                 "/composition/layers/2/clips/2/transporttype 2",
                                                 "/composition/layers/4/clips/1/transporttype 3"));
}

// The worker's side: a loss starts the thread (decided from the show's
// options for either input), the first frame after it switches back.
struct FreePlayWorker {
  FakeArena arena;
  std::unique_ptr<WorkerRig> rig;

  // Defaults to FreePlay; an empty optional or another action tests the paths that start no
  // thread. restPort points the worker's thread at this fake.
  explicit FreePlayWorker(std::optional<LossAction> action = LossAction::FreePlay) {
    Options options = default_options();
    options.lossAction = action;
    options.restPort = arena.rest_port();
    rig = std::make_unique<WorkerRig>(options);
    // A target is set first, then listening is switched on, so frames from the rig reach an engine
    // that sends to this fake.
    rig->pass(WorkerCommand::ArenaTarget{FakeArena::host(), arena.osc_port()});
    rig->pass(WorkerCommand::SetListening{true});
  }
  // Frames on `input`, then a pass after the loss timeout.
  void lose(std::uint64_t input) {
    rig->frame("01:00:00:00", input);
    rig->advance(600ms);
    // This pass, after the clock moved past the timeout, is where the worker declares the loss and
    // may start the thread.
    rig->pass();
  }
};

TEST(KeepPlayingWorker, SwitchesToTimelineOnLossAndBackOnTheFirstFrame) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  struct Case {
    std::uint64_t input;
    std::string lost_line;
    std::string switched_line;
    std::string back;
    std::string restored_line;
  };
  const std::vector<Case> cases = {
      {0, "LTC lost → keep playing", "Keep playing: 2 SMPTE 1 clip(s) switched to Timeline",
       "transporttype 2", "LTC restored → 2 clip(s) back to SMPTE"},
      // The LTC 2 engine has no loss action of its own, but the show's
      // options still start the keep-playing for it.
      {1, "LTC 2 · LTC lost", "LTC 2 · Keep playing: 1 SMPTE 2 clip(s) switched to Timeline", "transporttype 3",
       "LTC 2 · LTC restored → 1 clip(s) back to SMPTE"},
  };
  for (const Case& c : cases) {
    FreePlayWorker w;
    w.arena.set_composition(composition());
    w.lose(c.input);
    // The thread may publish its line before the worker's pass ends.
    const std::vector<std::string> after_loss = w.rig->log_texts();
    // The lost line is searched anywhere, not at the end, because the thread's switch line may
    // already follow it.
    EXPECT_NE(std::find(after_loss.begin(), after_loss.end(), c.lost_line), after_loss.end()) << c.lost_line;
    ASSERT_TRUE(eventually([&] { return w.rig->log_texts().back() == c.switched_line; })) << c.switched_line;
    // These counts match the composition: input 0 switches two clips and input 1 switches one.
    const std::size_t switched = c.input == 0 ? 2 : 1;
    ASSERT_TRUE(w.arena.wait_for_datagrams(switched, kWait));

    // A frame after the loss restores timecode. The worker then sends one datagram back per
    // switched clip, doubling the total.
    w.rig->frame("01:00:00:20", c.input);
    ASSERT_TRUE(w.arena.wait_for_datagrams(2 * switched, kWait));
    const std::vector<std::string> got = received_texts(w.arena);
    for (std::size_t i = 0; i < got.size(); ++i) {
      // The first `switched` datagrams are the switch to transporttype 0; the rest carry the
      // input's restore value, 2 or 3.
      EXPECT_TRUE(got[i].ends_with(i < switched ? "transporttype 0" : c.back)) << got[i];
    }
    const std::vector<std::string> lines = w.rig->log_texts();
    ASSERT_GE(lines.size(), 2u);
    // The counted restore line comes just before the plain "LTC restored" line, which may itself
    // carry the input prefix.
    EXPECT_EQ(lines[lines.size() - 2], c.restored_line);
    EXPECT_TRUE(lines.back().ends_with("LTC restored")) << lines.back();
    // After the restore, the input's list is empty.
    EXPECT_THAT(clips_of(*w.rig->worker().restore_list(static_cast<int>(c.input))), IsEmpty());
  }
}

TEST(KeepPlayingWorker, AnAnswerAfterTimecodeReturnedSwitchesNothing) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  FreePlayWorker w;
  const std::string body = composition();
  test::RestReply slow;
  slow.then_pause(300ms).then_send(test::RestReply::json_text(body));
  w.arena.set_reply(slow);
  w.lose(0);
  const SharedRestoreList list = w.rig->worker().restore_list(0);
  ASSERT_TRUE(eventually([&] { return w.arena.requests().size() == 1; }));
  // This frame arrives while the thread is still waiting on the slow reply, so the list is
  // cancelled before any clip is recorded.
  w.rig->frame("01:00:00:20");
  EXPECT_TRUE(list->cancelled);
  // The thread holds the third reference until it has given up.
  ASSERT_TRUE(eventually([&] { return list.use_count() == 2; }));
  // The lock is held for the reads below so the check does not race a late write.
  std::lock_guard<std::mutex> lock(list->mutex);
  EXPECT_THAT(list->clips, IsEmpty());
  EXPECT_THAT(w.arena.datagrams(), IsEmpty());
  for (const std::string& line : w.rig->log_texts()) EXPECT_FALSE(line.starts_with("Keep playing")) << line;
  // With nothing recorded, the restore prints only the plain line, with no count.
  EXPECT_EQ(w.rig->log_texts().back(), "LTC restored");
}

// Auto trigger turned off while the keep-playing thread reads Arena: it
// switches nothing; clips it switched before are still put back.
TEST(KeepPlayingWorker, AutoTriggerTurnedOffDuringTheReadSwitchesNothing) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  // false: the read is paused, so disarming lands mid-read. true: the reply is immediate, and the
  // test waits until both clips are recorded.
  for (const bool switched_first : {false, true}) {
    SCOPED_TRACE(switched_first ? "switched before" : "still reading");
    FreePlayWorker w;
    test::RestReply reply;
    if (!switched_first) reply.then_pause(300ms);
    reply.then_send(test::RestReply::json_text(composition()));
    w.arena.set_reply(reply);
    w.lose(0);
    const SharedRestoreList list = w.rig->worker().restore_list(0);
    if (switched_first) {
      ASSERT_TRUE(eventually([&] { return clips_of(*list).size() == 2; }));
    } else {
      ASSERT_TRUE(eventually([&] { return w.arena.requests().size() == 1; }));
    }
    // Only `armed` differs from the worker's options, so the loss action and REST port stay the
    // same.
    Options off = default_options();
    off.lossAction = LossAction::FreePlay;
    off.restPort = w.arena.rest_port();
    off.armed = false;
    w.rig->pass(WorkerCommand::Options{off});
    // The thread holds the third reference until it has ended.
    ASSERT_TRUE(eventually([&] { return list.use_count() == 2; }));
    w.rig->frame("01:00:00:20");
    if (switched_first) {
      // Two switches to transporttype 0, then the same two clips back to 2, in that order.
      ASSERT_TRUE(w.arena.wait_for_datagrams(4, kWait));
      EXPECT_THAT(received_texts(w.arena),
                  ElementsAre("/composition/layers/1/clips/1/transporttype 0",
                              "/composition/layers/3/clips/2/transporttype 0",
                              "/composition/layers/1/clips/1/transporttype 2",
                              "/composition/layers/3/clips/2/transporttype 2"));
    } else {
      // An absence cannot be awaited, so a short sleep gives any late datagram time to arrive
      // before checking.
      std::this_thread::sleep_for(50ms);
      EXPECT_THAT(w.arena.datagrams(), IsEmpty());
      for (const std::string& line : w.rig->log_texts()) EXPECT_FALSE(line.starts_with("Keep playing")) << line;
    }
    EXPECT_EQ(w.rig->log_texts().back(), "LTC restored");
  }
}

TEST(KeepPlayingWorker, OtherLossActionsStartNoThread) {
  ORVANE_SKIP_WITHOUT_PEERS();
  // An unset action, Nothing and ClearAll must each leave the keep-playing thread unstarted.
  for (std::optional<LossAction> action :
       {std::optional<LossAction>{}, std::optional<LossAction>{LossAction::Nothing},
        std::optional<LossAction>{LossAction::ClearAll}}) {
    FreePlayWorker w(action);
    const SharedRestoreList before = w.rig->worker().restore_list(0);
    w.lose(0);
    EXPECT_EQ(w.rig->status().inputs[0].state, LtcState::Lost);
    // The worker keeps the same list object, so no new keep-playing run was set up.
    EXPECT_EQ(w.rig->worker().restore_list(0), before);
    w.rig->frame("01:00:00:20");
    // Even with no thread, the first frame after the loss still cancels the current list.
    EXPECT_TRUE(before->cancelled);
  }
}

}  // namespace
}  // namespace orvane::test
