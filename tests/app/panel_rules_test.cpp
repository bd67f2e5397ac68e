// The rules behind the input card, the connection row, the loss options and
// the deck-name line, over a headless application state.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/app_rig.h"
#include "app/connection_settings.h"
#include "app/deck_label.h"
#include "app/input_view.h"
#include "app/ip_literal.h"
#include "app/loss_choice.h"
#include "i18n/language_guard.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;

// Builds a cue from new_cue() with only time, ltc and skip set; ltc defaults to 1, which the
// frame-count checks count on the first input, index 0.
Cue cue(const std::string& time, std::uint8_t ltc = 1, bool skip = false) {
  Cue c = new_cue();
  c.time = time;
  c.ltc = ltc;
  c.skip = skip;
  return c;
}

// An application state without worker or window, on a clock the test moves.
class RulesTest : public ::testing::Test {
 protected:
  // Every time read in app goes through the manual clock, so a test moves time only with
  // clock.advance; listening starts at the current instant, so elapsed time begins at zero.
  RulesTest() {
    app.env.now = [this] { return clock.now; };
    app.ltc_stats = {std::make_shared<LtcStats>(), std::make_shared<LtcStats>()};
    app.listening_since = clock.now;
    // The device tests show that at frame_count 2 stored names are shown without checking the
    // device list, so 3 is the value at which the list counts.
    app.frame_count = 3;
  }
  ~RulesTest() override { app.settings_dirty_at.reset(); }

  // Index 0 is LTC 1 and index 1 is LTC 2, as the "LTC 2:" diagnosis text for index 1 shows.
  LtcInputStatus& in(std::size_t i) { return status.inputs[i]; }

  // Declared first, so English is in force before app is built, and every expected string below is
  // English.
  test::LanguageGuard english{Language::English};
  test::ManualClock clock;
  AppState app;
  WorkerStatus status;
};

// ---------------------------------------------------------------- status line

TEST_F(RulesTest, BadgeFollowsTheStateOnlyWhileListening) {
  struct Case {
    bool listening;
    LtcState state;
    InputBadge badge;
    const char* text;
  };
  // The first two rows show that while not listening the badge is "Not started" whatever state the
  // worker last left behind; Off gives the same badge even while listening.
  const Case cases[] = {
      {false, LtcState::Receiving, InputBadge::NotStarted, "Not started"},  // stale state from before
      {false, LtcState::Lost, InputBadge::NotStarted, "Not started"},
      {true, LtcState::Off, InputBadge::NotStarted, "Not started"},
      {true, LtcState::Waiting, InputBadge::Waiting, "Waiting for LTC"},
      {true, LtcState::Receiving, InputBadge::Live, "LTC live"},
      {true, LtcState::Lost, InputBadge::Lost, "LTC lost"},
  };
  // Only the state changes between rows, all on input 1, so each row checks the badge mapping
  // alone.
  for (const Case& c : cases) {
    in(1).state = c.state;
    const StatusLineView view = status_line_view(app, status, 1, c.listening);
    EXPECT_EQ(view.badge, c.badge) << c.text;
    EXPECT_EQ(view.badge_text, c.text);
  }
}

TEST_F(RulesTest, RateTextShowsTheRateInUseAndDropFrame) {
  // With no rate known the number is replaced by a dash.
  EXPECT_EQ(status_line_view(app, status, 0, true).rate_text, "— fps");
  in(0).fps = 25;
  EXPECT_EQ(status_line_view(app, status, 0, true).rate_text, "25 fps");
  in(0).fps = 30;
  in(0).drop_frame = true;
  // The 30 fps rate with drop_frame reads as 29.97 DF; at 25 fps with drop_frame still true the
  // text is plain, so the DF form appears only at 30.
  EXPECT_EQ(status_line_view(app, status, 0, true).rate_text, "29.97 DF fps");
  in(0).fps = 25;
  EXPECT_EQ(status_line_view(app, status, 0, true).rate_text, "25 fps");
}

// A warning needs a fixed rate mode, listening, and a detected rate that differs; the text names
// the set rate first, then the received one.
TEST_F(RulesTest, MismatchWhenAFixedRateDiffersFromTheDetectedOne) {
  app.settings.fps = FpsMode::Fps25;
  in(0).state = LtcState::Receiving;
  in(0).fps = 25;
  in(0).detected_fps = 30;
  EXPECT_EQ(status_line_view(app, status, 0, true).mismatch, "⚠ Set 25 fps, receiving 30");
  EXPECT_FALSE(status_line_view(app, status, 0, false).mismatch);
  in(0).detected_fps = 25;
  EXPECT_FALSE(status_line_view(app, status, 0, true).mismatch);
  in(0).detected_fps = 30;
  app.settings.fps = FpsMode::Auto;
  // In Auto mode the differing detected rate gives no warning.
  EXPECT_FALSE(status_line_view(app, status, 0, true).mismatch);
}

TEST_F(RulesTest, ImpossibleFrameNumbersAreCountedAtTheIncomingRate) {
  // Worked count at 25 fps for input 0: 01:29 (29 ≥ 25) and 04:27 (ltc 0, 27 ≥ 25) count; 02:24
  // fits; 03:29 is skipped; 05:26 belongs to input 1 and "not a time" is never counted, giving 2.
  app.settings.cues = {cue("00:00:01:29"), cue("00:00:02:24"), cue("00:00:03:29", 1, true),
                       cue("00:00:04:27", 0),  // ltc 0 follows LTC 1
                       cue("00:00:05:26", 2),  // follows LTC 2
                       cue("not a time")};
  EXPECT_EQ(impossible_frame_count(app.settings.cues, 0, 25), 2u);
  // At 30 fps frames 29 and 27 both fit, so nothing counts; input 1 has only 05:26, which is
  // beyond both 25 and 24.
  EXPECT_EQ(impossible_frame_count(app.settings.cues, 0, 30), 0u);
  EXPECT_EQ(impossible_frame_count(app.settings.cues, 1, 25), 1u);
  EXPECT_EQ(impossible_frame_count(app.settings.cues, 1, 24), 1u);

  // Set to 25 while 30 arrives: the check uses 30, so nothing is beyond it.
  app.settings.fps = FpsMode::Fps25;
  in(0).fps = 25;
  in(0).detected_fps = 30;
  // The detected rate wins over the rate in use when present.
  EXPECT_FALSE(status_line_view(app, status, 0, true).impossible_frames);
  in(0).detected_fps.reset();
  // Without a detected rate the rate in use, 25, is the yardstick, so the same two cues show.
  EXPECT_EQ(status_line_view(app, status, 0, true).impossible_frames, "⚠ 2 cue(s) have frames beyond 25 fps");
  EXPECT_FALSE(status_line_view(app, status, 0, false).impossible_frames);
  in(0).fps.reset();
  // With neither rate known there is nothing to check against, so no warning.
  EXPECT_FALSE(status_line_view(app, status, 0, true).impossible_frames);
}

TEST_F(RulesTest, LookaheadOnLtc1OnlyListeningOrNot) {
  // Negative lookahead reads as late and positive as early, as a magnitude in frames; zero hides
  // the line, and only input 0 shows it, listening or not.
  app.settings.opts.lookaheadFrames = -2;
  EXPECT_EQ(status_line_view(app, status, 0, false).lookahead, "2 fr late");
  EXPECT_FALSE(status_line_view(app, status, 1, false).lookahead);
  app.settings.opts.lookaheadFrames = 3;
  EXPECT_EQ(status_line_view(app, status, 0, true).lookahead, "3 fr early");
  app.settings.opts.lookaheadFrames = 0;
  EXPECT_FALSE(status_line_view(app, status, 0, true).lookahead);
}

// ---------------------------------------------------------------- diagnosis

TEST_F(RulesTest, DiagnosisWaitsOneAndAHalfSecondsThenNamesWhatIsMissing) {
  in(0).state = LtcState::Waiting;
  LtcStats& stats = *app.ltc_stats[0];
  EXPECT_FALSE(reception_diagnosis(app, status, 0, true));
  // The wait is strict: at exactly 1500 ms elapsed there is still no diagnosis.
  clock.advance(1500ms);
  EXPECT_FALSE(reception_diagnosis(app, status, 0, true)) << "exactly 1.5 s does not count yet";
  clock.advance(1ms);
  // Past 1.5 s but not listening, nothing is diagnosed.
  EXPECT_FALSE(reception_diagnosis(app, status, 0, false));

  struct Step {
    std::uint64_t samples, crossings, frames;
    const char* text;
  };
  // The counters are checked in signal order: samples, then zero crossings, then decoded frames;
  // the first one at zero names the missing link, and all three nonzero report reception.
  const Step steps[] = {
      {0, 0, 0, "No samples: no audio coming in (device not open, wrong device, or microphone permission denied)"},
      {480, 0, 0,
       "Samples but no signal: this channel is silent or too quiet (wrong channel, cable not connected, or level "
       "too low)"},
      {480, 12, 0, "Signal but no timecode: not LTC, or level too low"},
      {480, 12, 3, "Receiving timecode"},
  };
  // Counters stay set between steps, each step adding the next one, and a Waiting input never
  // reports lost.
  for (const Step& s : steps) {
    stats.samples = s.samples;
    stats.crossings = s.crossings;
    stats.frames_decoded = s.frames;
    const auto d = reception_diagnosis(app, status, 0, true);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->text, s.text);
    EXPECT_FALSE(d->lost);
  }

  // A start time in the future counts as no time elapsed.
  app.listening_since = clock.now + 10s;
  EXPECT_FALSE(reception_diagnosis(app, status, 0, true));
}

TEST_F(RulesTest, LostInputsNameTheTimeoutAndOtherStatesSayNothing) {
  // No clock advance here: a Lost input is diagnosed at once, without the 1.5 s wait, and the text
  // carries lossTimeoutMs.
  app.settings.opts.lossTimeoutMs = 800;
  in(0).state = LtcState::Lost;
  in(1).state = LtcState::Lost;
  const auto first = reception_diagnosis(app, status, 0, true);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first->lost);
  EXPECT_EQ(first->text, "No timecode for over 800 ms: source stopped, cable loose, or wrong channel");
  // LTC 2 gets a shorter form prefixed with its name.
  EXPECT_EQ(reception_diagnosis(app, status, 1, true)->text, "LTC 2: no timecode for over 800 ms");
  clock.advance(5s);
  in(0).state = LtcState::Receiving;
  // Once receiving again there is nothing to say, however much time has passed.
  EXPECT_FALSE(reception_diagnosis(app, status, 0, true));
}

TEST(MeterTone, ThresholdsAreStrict) {
  struct Case {
    float level;
    MeterTone tone;
    float fraction;
  };
  // Zero, negative and NaN levels are Empty with fraction 0; up to and including 0.6 is Live and
  // 0.61 is Warn; 0.9 is Warn and 0.95 Danger; the fraction is the level clamped to 0..1, so 1.7
  // fills to 1.
  const Case cases[] = {{0.0f, MeterTone::Empty, 0.0f},      {-0.5f, MeterTone::Empty, 0.0f},
                        {0.3f, MeterTone::Live, 0.3f},       {0.6f, MeterTone::Live, 0.6f},
                        {0.61f, MeterTone::Warn, 0.61f},     {0.9f, MeterTone::Warn, 0.9f},
                        {0.95f, MeterTone::Danger, 0.95f},   {1.7f, MeterTone::Danger, 1.0f},
                        {std::numeric_limits<float>::quiet_NaN(), MeterTone::Empty, 0.0f}};
  for (const Case& c : cases) {
    EXPECT_EQ(meter_tone(c.level), c.tone) << c.level;
    EXPECT_FLOAT_EQ(meter_fraction(c.level), c.fraction) << c.level;
  }
}

// ---------------------------------------------------------------- pickers

// One input has one name: the closed picker, the open list and the lines
// name the system default alike, with the device behind it.
TEST_F(RulesTest, DeviceClosedTexts) {
  // The second field is the channel count, as ltc2_channel_count reads it below.
  app.input_devices = {{"Main In", 2, 48000}, {"Second In", 4, 48000}};
  EXPECT_EQ(device_closed_text(app, "Second In"), "Second In");
  EXPECT_EQ(device_closed_text(app, "Unplugged"), "Unplugged (not connected)");
  // Names match case-sensitively, so a differently cased name counts as unplugged.
  EXPECT_EQ(device_closed_text(app, "second in"), "second in (not connected)") << "names match exactly";
  // The empty name is the system default, shown with the first listed device behind it.
  EXPECT_EQ(device_closed_text(app, ""), "System default (Main In)");
  EXPECT_EQ(system_default_entry_text(app), device_closed_text(app, ""));
  EXPECT_EQ(input_name(app, ""), device_closed_text(app, ""));
  // This overload takes the stored name and the default device's name, so it can build the same
  // text without the device list.
  EXPECT_EQ(input_name("", "Main In"), device_closed_text(app, ""));
  EXPECT_EQ(input_name(app, "Second In"), "Second In");
  EXPECT_EQ(input_name("", ""), "System default");
  // Entry text is the name, two spaces, a middle dot, two spaces and the channel count.
  EXPECT_EQ(device_entry_text(app.input_devices[1]), "Second In  ·  4 ch");

  // Before the list is read: the stored choice.
  app.frame_count = 2;
  EXPECT_EQ(device_closed_text(app, "Unplugged"), "Unplugged");
  EXPECT_EQ(device_closed_text(app, ""), "System default");
  app.frame_count = 3;
  auto [tx, rx] = make_channel<std::vector<InputDevice>>();
  app.device_list_job = std::move(rx);
  // A pending device-list job also withholds the mark.
  EXPECT_EQ(device_closed_text(app, "Unplugged"), "Unplugged");
  app.device_list_job.reset();

  app.input_devices.clear();
  // With an empty list the default has no device behind it.
  EXPECT_EQ(device_closed_text(app, ""), "(no input device)");
}

TEST(ChannelText, TwoChannelsAreLeftAndRight) {
  test::LanguageGuard english(Language::English);
  // The channel index is zero-based and shown one-based; exactly two channels are named Left and
  // Right, and an index at or past the count is marked missing.
  EXPECT_EQ(channel_text(0, 2), "Left (1)");
  EXPECT_EQ(channel_text(1, 2), "Right (2)");
  EXPECT_EQ(channel_text(3, 2), "Channel 4 (missing)");
  EXPECT_EQ(channel_text(0, 1), "Channel 1");
  EXPECT_EQ(channel_text(2, 4), "Channel 3");
  // The later guard switches the same calls to Traditional Chinese wording.
  test::LanguageGuard chinese(Language::TraditionalChinese);
  EXPECT_EQ(channel_text(0, 2), "左（1）");
  EXPECT_EQ(channel_text(5, 4), "第 6 軌（不存在）");
}

TEST_F(RulesTest, Ltc2ChannelCountAndSameChannelWarning) {
  app.input_devices = {{"Main In", 6, 48000}, {"Second In", 4, 48000}};
  app.settings.device = "Main In";
  app.settings.device2 = "Second In";
  // The count comes from device2; an empty name resolves to the first listed device, an unknown
  // name gives 2, and a WAV file gives 2 whatever device is set.
  EXPECT_EQ(ltc2_channel_count(app), 4u);
  app.settings.device2 = "";
  EXPECT_EQ(ltc2_channel_count(app), 6u) << "the empty name is the first listed device";
  app.settings.device2 = "Gone";
  EXPECT_EQ(ltc2_channel_count(app), 2u);
  app.wav_path = "/tmp/ltc.wav";
  EXPECT_EQ(ltc2_channel_count(app), 2u);
  app.wav_path.reset();

  // Same channel number on different devices is no clash; on the same device,
  // or with a WAV file feeding both, it is.
  app.settings.channel = 1;
  app.settings.channel2 = 1;
  app.settings.device2 = "Second In";
  EXPECT_FALSE(ltc2_same_channel(app));
  app.settings.device2 = "Main In";
  EXPECT_TRUE(ltc2_same_channel(app));
  app.settings.channel2 = 0;
  EXPECT_FALSE(ltc2_same_channel(app));
  app.settings.device2 = "Second In";
  app.settings.channel2 = 1;
  app.wav_path = "/tmp/ltc.wav";
  EXPECT_TRUE(ltc2_same_channel(app));
}

// ---------------------------------------------------------------- addresses

TEST(IpLiteral, OnlyLiteralAddressesCount) {
  // Surrounding spaces, tabs and newlines are trimmed; IPv4 needs four decimal octets up to 255
  // with no leading zeros, and IPv6 allows one "::" and a dotted IPv4 tail.
  const char* valid[] = {" 10.0.0.1 ", "0.0.0.0", "255.255.255.255", "192.168.1.20", "::1", "::",
                         "::ffff:1.2.3.4", "1::", "fe80::1", "2001:db8:0:0:0:0:2:1", "2001:DB8::8:800:200C:417A",
                         "1:2:3:4:5:6:7:8", "1:2:3:4:5:6:1.2.3.4", "1::2:3:4:5:6:7", "::1.2.3.4", "\t::1\n"};
  for (const char* text : valid) EXPECT_TRUE(is_ip_literal(text)) << '"' << text << '"';
  // Rejected: brackets, zone ids, ports, host names, a second "::", groups over four hex digits,
  // nine groups, or "::" with eight groups, and leading zeros in an embedded IPv4 tail.
  const char* invalid[] = {"",           "   ",         "01.2.3.4",   "256.1.1.1",      "1.2.3",
                           "1.2.3.4.5",  "1.2.3.",      "1..2.3",     "1.2.3.4 5",      "1234.1.1.1",
                           "[::1]",      "fe80::1%eth0", "[::1]:7000", "1.2.3.4:7000",   "localhost",
                           "arena.local", "host",        ":::",       "1:2:3:4:5:6:7",  "1:2:3:4:5:6:7:8:9",
                           "1::2::3",    ":1",          "1:",         "12345::",        "1:2:3:4:5:6:7::8",
                           "::ffff:01.2.3.4", "1.2.3.4::", "::1.2.3.4:5", "g::1",        "+1.2.3.4"};
  for (const char* text : invalid) EXPECT_FALSE(is_ip_literal(text)) << '"' << text << '"';
}

TEST(ExtraTargets, SummaryListsEnabledTargetsWithAnAddress) {
  const std::vector<Target> targets = {
      {true, " 10.0.0.2 ", 7000, "  Left wall "},
      {true, "arena-b.local", 7000, "B"},  // a name, not an address
      {false, "10.0.0.3", 7000, "Off"},
      {true, "::1", 7001, " "},
      {true, "", 7000, ""},
  };
  // Only enabled targets with a literal host are listed; host and label are trimmed, a blank label
  // is dropped, and IPv6 hosts are not bracketed before the port.
  EXPECT_EQ(targets_in_use(targets), (std::vector<std::string>{"Left wall  10.0.0.2:7000", "::1:7001"}));
  EXPECT_FALSE(target_needs_ip(targets[0]));
  // Only a non-empty host that is not a literal needs an address warning.
  EXPECT_TRUE(target_needs_ip(targets[1]));
  EXPECT_FALSE(target_needs_ip(targets[4])) << "an empty host is only incomplete";
  // A new target starts enabled, empty, on port 7000.
  EXPECT_EQ(new_extra_target(), (Target{true, "", 7000, ""}));
}

// ---------------------------------------------------------------- loss options

TEST(LossChoice, AValueIsStoredOnlyWhenTheOperatorPicksAnotherOne) {
  Options o;
  o.onLossOsc = "/composition/layers/3/clips/1/connect 1";
  // With lossAction unset the action is derived from onLossOsc: non-blank text means Custom, blank
  // or whitespace means Nothing.
  ASSERT_FALSE(o.lossAction);
  EXPECT_EQ(effective_loss_action(o), LossAction::Custom);
  // A choice is stored, and true returned, only when it differs from the current effective action;
  // the custom text survives any choice.
  EXPECT_FALSE(choose_loss_action(o, LossAction::Custom));
  EXPECT_FALSE(o.lossAction) << "showing Custom writes nothing back";
  EXPECT_TRUE(choose_loss_action(o, LossAction::Nothing));
  EXPECT_EQ(o.lossAction, LossAction::Nothing);
  EXPECT_EQ(o.onLossOsc, "/composition/layers/3/clips/1/connect 1") << "the text is kept";

  Options blank;
  blank.onLossOsc = "  ";
  EXPECT_EQ(effective_loss_action(blank), LossAction::Nothing);
  EXPECT_FALSE(choose_loss_action(blank, LossAction::Nothing));
  EXPECT_FALSE(blank.lossAction);
  // Each pick differs from the one stored before it, so every call stores and returns true.
  for (LossAction a : {LossAction::FreePlay, LossAction::ClearAll, LossAction::Backup, LossAction::Custom}) {
    EXPECT_TRUE(choose_loss_action(blank, a));
    EXPECT_EQ(blank.lossAction, a);
  }

  Options r;
  r.onRecoverOsc = "/composition/columns/1/connect 1";
  // Recovery follows the same rule: Custom is derived from the text, Refire is stored once, and
  // picking Refire again changes nothing.
  EXPECT_EQ(effective_recover_action(r), RecoverAction::Custom);
  EXPECT_FALSE(choose_recover_action(r, RecoverAction::Custom));
  EXPECT_FALSE(r.recoverAction);
  EXPECT_TRUE(choose_recover_action(r, RecoverAction::Refire));
  EXPECT_EQ(r.recoverAction, RecoverAction::Refire);
  EXPECT_FALSE(choose_recover_action(r, RecoverAction::Refire));
}

// ---------------------------------------------------------------- deck names

TEST_F(RulesTest, DeckLabelPrecedence) {
  // With no decks and no error the label says nothing has been read.
  EXPECT_EQ(deck_panel_label(app).text, "Deck names: not read yet");

  app.arena_decks = {{"Intro", 1, false}, {"Main", 2, true}};
  EXPECT_EQ(deck_panel_label(app).text, "Deck names: 2 read from Arena; pick them in the Deck column");

  app.deck_list_error = "Can't reach Arena's Webserver (127.0.0.1:8080): connection refused. Turn on …";
  DeckPanelLabel label = deck_panel_label(app);
  // An error outranks a read list; this connection failure is shortened to a fixed phrase instead
  // of the full message.
  EXPECT_EQ(label.text, "Deck names: Can't reach Arena's Webserver (REST API off?). Numbers still work");
  // The alarm needs at least one cue with a deck name that is not blank; a whitespace-only name
  // does not count.
  EXPECT_FALSE(label.alarm) << "grey while no cue uses a deck name";
  app.settings.cues = {cue("00:00:01:00")};
  app.settings.cues[0].deckName = " \t";
  EXPECT_FALSE(deck_panel_label(app).alarm);
  app.settings.cues[0].deckName = "Main";
  EXPECT_TRUE(deck_panel_label(app).alarm);

  app.deck_list_error = "Arena responded 500";
  // Other errors are shown as they are, followed by the numbers-still-work note.
  EXPECT_EQ(deck_panel_label(app).text, "Deck names: Arena responded 500. Numbers still work");

  // A running read shows only when the operator asked for it.
  auto [tx, rx] = make_channel<arena::JobMessage<arena::DeckList>>();
  app.deck_list_job = std::move(rx);
  // A read that is not verbose keeps the last label and leaves the button enabled; a verbose read
  // shows progress and disables the button.
  app.deck_list_verbose = false;
  EXPECT_EQ(deck_panel_label(app).text, "Deck names: Arena responded 500. Numbers still work");
  EXPECT_TRUE(deck_read_button_enabled(app));
  app.deck_list_verbose = true;
  EXPECT_EQ(deck_panel_label(app).text, "Reading the deck list from Arena…");
  EXPECT_FALSE(deck_read_button_enabled(app));
  app.deck_list_job.reset();
}

}  // namespace
}  // namespace orvane
