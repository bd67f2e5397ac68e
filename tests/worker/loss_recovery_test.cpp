// Every loss action with every recovery action, with Auto trigger on, off,
// and turned off during the loss: what reaches a fake Arena over UDP on
// 127.0.0.1 (decoded with liblo), the status lines, and the playing ids the
// worker publishes during the loss and after the return. A show of column A
// and clip P on layer 2 has fired before the timecode stops.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "i18n/language_guard.h"
#include "support/peers.h"
#include "worker/engine_rig.h"
#include "worker/worker_rig.h"

namespace orvane::test {
namespace {

using namespace std::chrono_literals;
using Texts = std::vector<std::string>;

// The three ways Auto trigger is handled: armed throughout, disarmed before the timecode stops, or
// disarmed only after the loss has been acted on, just before the timecode returns.
enum class Trigger { On, Off, OffAtReturn };

// This and the two functions below build the SCOPED_TRACE label, so a failing case names its
// combination; "?" is returned only for a value outside the listed enumerators.
const char* trigger_name(Trigger t) {
  switch (t) {
    case Trigger::On:
      return "on";
    case Trigger::Off:
      return "off";
    case Trigger::OffAtReturn:
      return "off at the return";
  }
  return "?";
}

const char* loss_name(LossAction a) {
  switch (a) {
    case LossAction::Nothing:
      return "nothing";
    case LossAction::ClearAll:
      return "clear all";
    case LossAction::Backup:
      return "backup";
    case LossAction::Custom:
      return "custom";
    case LossAction::FreePlay:
      return "keep playing";
  }
  return "?";
}

const char* recover_name(RecoverAction a) {
  switch (a) {
    case RecoverAction::Nothing:
      return "nothing";
    case RecoverAction::Refire:
      return "re-fire";
    case RecoverAction::Custom:
      return "custom";
  }
  return "?";
}

// Two SMPTE 1 clips playing, for keep playing.
std::string smpte_composition() {
  // Layer 1 holds clip "a" in slot 1, and layer 2 holds clip "b" in slot 2 behind an empty slot 1;
  // that is why keep playing is expected to touch layers/1/clips/1 and layers/2/clips/2.
  FakeComposition c;
  c.layers = {{FakeClip{"a", "Connected", "SMPTE 1", {}}},
              {FakeClip::empty(), FakeClip{"b", "Connected", "SMPTE 1", {}}}};
  return c.to_json();
}

// A worker playing the show to a fake Arena; `take` returns what arrived and
// what was logged since the last call.
struct LossShow {
  FakeArena arena;
  Options options = default_options();
  std::unique_ptr<WorkerRig> rig;
  // Datagrams already handed out by take; each later take returns only those received after this
  // count.
  std::size_t seen_datagrams = 0;
  // Same as seen_datagrams, for the worker's log lines.
  std::size_t seen_lines = 0;

  LossShow(LossAction loss, RecoverAction recover) {
    arena.set_composition(smpte_composition());
    options.deckDelayMs = 0;
    options.lossAction = loss;
    options.recoverAction = recover;
    options.onLossOsc = "/show/lost 1";
    options.onRecoverOsc = "/show/back 1";
    // Backup layer 3 and column 2 give the expected "/composition/layers/3/clips/2/connect 1" at a
    // backup loss.
    options.backupLayer = 3;
    options.backupColumn = 2;
    options.restPort = arena.rest_port();
    rig = std::make_unique<WorkerRig>(options);
    rig->pass(WorkerCommand::ArenaTarget{FakeArena::host(), arena.osc_port()});
    // Column A at 01:00:00:00 and clip P at 01:00:00:05 both lie before the frame 01:00:00:10 the
    // test sends, so that single frame fires both.
    rig->pass(WorkerCommand::CueList{{C::column("a", "01:00:00:00", 1).label("A"), C::clip("p", "01:00:00:05", 2, 1).label("P")}});
    rig->pass(WorkerCommand::SetListening{true});
  }

  // Armed is the Auto trigger setting; the whole options struct is passed again, so every other
  // setting keeps its constructed value.
  void set_armed(bool armed) {
    options.armed = armed;
    rig->pass(WorkerCommand::Options{options});
  }

  // Fires a marker cue by hand and waits for it: every message the worker
  // and a keep-playing thread sent before it has arrived by then.
  std::pair<Texts, Texts> take() {
    rig->pass(WorkerCommand::FireCue{C::column("marker", "00:00:00:00", 99)});
    const std::string marker = "/composition/columns/99/connect 1";
    // Waits until the marker's connect shows up among the new datagrams; std::min keeps the start
    // offset from passing end() if fewer datagrams are counted than already seen.
    EXPECT_TRUE(eventually([&] {
      const Texts got = received_texts(arena);
      return std::find(got.begin() + static_cast<std::ptrdiff_t>(std::min(seen_datagrams, got.size())), got.end(),
                       marker) != got.end();
    }));
    const Texts got = received_texts(arena);
    Texts sent(got.begin() + static_cast<std::ptrdiff_t>(std::min(seen_datagrams, got.size())), got.end());
    seen_datagrams = got.size();
    // The marker's deck select and connect.
    if (sent.size() >= 2 && sent.back() == marker) sent.resize(sent.size() - 2);

    const Texts all = rig->log_texts();
    Texts lines;
    for (std::size_t i = seen_lines; i < all.size(); ++i) {
      // Lines from the hand-fired marker are dropped, so the expected lines never have to include
      // it.
      if (!all[i].starts_with("[Manual]")) lines.push_back(all[i]);
    }
    seen_lines = all.size();
    return {sent, lines};
  }
};

// 5 loss actions × 3 recovery actions × 3 triggers give 45 cases, each on a fresh LossShow and
// fake Arena.
TEST(WorkerLossAndRecovery, EveryLossActionWithEveryRecoveryActionAutoTriggerOnAndOff) {
  ORVANE_SKIP_WITHOUT_PEERS();
  LanguageGuard language(Language::English);
  // A's deck select and column connect, then P's deck select, a zero transition duration on layer
  // 2 and its clip connect.
  const Texts fire_a_p = {"/composition/decks/1/select 1", "/composition/columns/1/connect 1",
                          "/composition/decks/1/select 1", "/composition/layers/2/transition/duration f0",
                          "/composition/layers/2/clips/1/connect 1"};
  const Texts lines_a_p = {"[LTC] 01:00:00:00 A → deck 1 / column 1", "[LTC] 01:00:00:05 P → deck 1 / layer 2 clip 1"};
  // Clear all is expected as a pulse: released, pressed, released.
  const Texts clear_all = {"/composition/disconnectall 0", "/composition/disconnectall 1",
                           "/composition/disconnectall 0"};
  const Texts both = {"a", "p"};

  for (const LossAction loss : {LossAction::Nothing, LossAction::ClearAll, LossAction::Backup, LossAction::Custom,
                                LossAction::FreePlay}) {
    for (const RecoverAction recover : {RecoverAction::Nothing, RecoverAction::Refire, RecoverAction::Custom}) {
      for (const Trigger trigger : {Trigger::On, Trigger::Off, Trigger::OffAtReturn}) {
        SCOPED_TRACE(std::string("loss ") + loss_name(loss) + ", recovery " + recover_name(recover) +
                     ", Auto trigger " + trigger_name(trigger));
        LossShow show(loss, recover);
        show.rig->frame("01:00:00:10");
        auto [fired, fired_lines] = show.take();
        ASSERT_EQ(fired, fire_a_p);
        ASSERT_EQ(show.rig->status().playing_ids, both);

        // The loss, acted on while armed unless Auto trigger was turned off.
        const bool armed_at_loss = trigger != Trigger::Off;
        // For Off the worker is disarmed before the frames stop, so the loss itself is met with
        // Auto trigger off.
        if (!armed_at_loss) show.set_armed(false);
        // 600 ms with no frame is what this test relies on being taken as a loss; the pass lets
        // the worker act on it.
        show.rig->advance(600ms);
        show.rig->pass();
        show.rig->advance(50ms);  // the pulse's release, the backup clip's connect
        show.rig->pass();
        // Only an armed keep-playing loss switches clips; its log line is awaited because take
        // reads the log only once.
        const bool switched = armed_at_loss && loss == LossAction::FreePlay;
        if (switched) {
          ASSERT_TRUE(eventually([&] {
            const Texts log = show.rig->log_texts();
            return std::find(log.begin(), log.end(), "Keep playing: 2 SMPTE 1 clip(s) switched to Timeline") != log.end();
          }));
        }
        Texts sent_at_loss;
        Texts lost_lines;
        if (!armed_at_loss) {
          // A disarmed loss sends nothing; the line mentions Auto trigger only when the loss
          // action had something to send.
          lost_lines = {loss == LossAction::Nothing ? "LTC lost" : "LTC lost (Auto trigger is off: nothing sent)"};
        } else {
          switch (loss) {
            case LossAction::Nothing:
              lost_lines = {"LTC lost"};
              break;
            case LossAction::ClearAll:
              sent_at_loss = clear_all;
              lost_lines = {"LTC lost → clear all"};
              break;
            case LossAction::Backup:
              sent_at_loss = clear_all;
              sent_at_loss.push_back("/composition/layers/3/clips/2/connect 1");
              lost_lines = {"LTC lost → clear all, backup clip layer 3 slot 2"};
              break;
            case LossAction::Custom:
              sent_at_loss = {"/show/lost 1"};
              lost_lines = {"LTC lost → /show/lost 1"};
              break;
            case LossAction::FreePlay:
              // The two connected SMPTE 1 clips of smpte_composition; the log line reports them as
              // switched to Timeline.
              sent_at_loss = {"/composition/layers/1/clips/1/transporttype 0",
                              "/composition/layers/2/clips/2/transporttype 0"};
              lost_lines = {"LTC lost → keep playing", "Keep playing: 2 SMPTE 1 clip(s) switched to Timeline"};
              break;
          }
        }
        // Only clear all and backup, when armed, leave no playing ids; the backup clip is not
        // expected among them.
        const bool cleared = armed_at_loss && (loss == LossAction::ClearAll || loss == LossAction::Backup);
        auto [at_loss, loss_lines] = show.take();
        EXPECT_EQ(at_loss, sent_at_loss);
        EXPECT_EQ(loss_lines, lost_lines);
        EXPECT_EQ(show.rig->status().playing_ids, cleared ? Texts{} : both) << "during the loss";

        // The return.
        const bool armed_at_return = trigger == Trigger::On;
        if (trigger == Trigger::OffAtReturn) show.set_armed(false);
        show.rig->frame("01:00:00:11");
        show.rig->advance(50ms);
        show.rig->pass();
        Texts sent_at_return;
        Texts back_lines;
        if (switched) {
          // What Orvane switched is put back, Auto trigger on or off.
          sent_at_return = {"/composition/layers/1/clips/1/transporttype 2",
                            "/composition/layers/2/clips/2/transporttype 2"};
          back_lines = {"LTC restored → 2 clip(s) back to SMPTE"};
        }
        // Starts from the state during the loss; only a re-fire brings both ids back.
        Texts ids_after = cleared ? Texts{} : both;
        // A disarmed return with recovery Nothing still falls through to the switch and logs the
        // plain "LTC restored".
        if (!armed_at_return && recover != RecoverAction::Nothing) {
          back_lines.push_back("LTC restored (Auto trigger is off: recovery action not sent)");
        } else {
          switch (recover) {
            case RecoverAction::Nothing:
              back_lines.push_back("LTC restored");
              break;
            case RecoverAction::Refire: {
              back_lines.push_back("LTC restored → re-fire the current cue");
              back_lines.insert(back_lines.end(), lines_a_p.begin(), lines_a_p.end());
              Texts again = fire_a_p;
              // Reached only with trigger On, so with a backup loss the backup clip was connected
              // at the loss.
              if (loss == LossAction::Backup) {
                // The backup clip taken away: pressed now, released 30 ms later.
                again.insert(again.begin(), {"/composition/layers/3/clear 0", "/composition/layers/3/clear 1"});
                again.push_back("/composition/layers/3/clear 0");
              }
              sent_at_return.insert(sent_at_return.end(), again.begin(), again.end());
              ids_after = both;
              break;
            }
            case RecoverAction::Custom:
              sent_at_return.push_back("/show/back 1");
              back_lines.push_back("LTC restored → /show/back 1");
              break;
          }
        }
        auto [at_return, return_lines] = show.take();
        EXPECT_EQ(at_return, sent_at_return);
        EXPECT_EQ(return_lines, back_lines);
        EXPECT_EQ(show.rig->status().playing_ids, ids_after) << "after the return";
        // The next frame changes nothing.
        show.rig->frame("01:00:00:12");
        auto [later, later_lines] = show.take();
        EXPECT_THAT(later, ::testing::IsEmpty());
        EXPECT_EQ(show.rig->status().playing_ids, ids_after) << "a frame later";
      }
    }
  }
}

}  // namespace
}  // namespace orvane::test
