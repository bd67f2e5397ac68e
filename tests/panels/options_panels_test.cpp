// The loss and recovery editors as the Advanced settings use them (an edit
// raises the changed flag, which is then sent to the worker as Options), and
// the deck-name line against a fake Arena.

#include <gtest/gtest.h>

#include "i18n/language_guard.h"
#include "panels/deck_panel.h"
#include "panels/loss_panel.h"
#include "panels/panel_rig.h"
#include "support/peers.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::in_window;
using test::PanelRig;
using test::UiDriver;

// Every test draws the loss and recovery editors in one window each frame, sharing one `changed`
// flag, so any edit in either editor makes that frame send a single Options command.
class LossPanelTest : public ::testing::Test {
 protected:
  LossPanelTest() {
    ui.set_draw(in_window([this] {
      bool changed = false;
      // Both editors write into the same flag, so an edit in one and a redraw of the other still
      // push Options only once.
      loss_action_editor(rig.app->settings.opts, 240.0f, changed, "Hover for custom OSC");
      recover_action_editor(rig.app->settings.opts, 240.0f, changed, "Hover for custom OSC");
      // What the Advanced settings do after their panel.
      if (changed) push_options(*rig.app);
    }));
    // Two frames draw the starting state, and draining the channel afterwards means
    // `sent_options()` counts only what a test's own edits send.
    ui.frames(2);
    rig.take_commands();
  }

  // Takes every command waiting on the channel and keeps only the Options ones, so each call also
  // throws away any earlier commands of other kinds.
  std::vector<Options> sent_options() {
    std::vector<Options> out;
    for (const auto& o : PanelRig::only<WorkerCommand::Options>(rig.take_commands())) out.push_back(o.options);
    return out;
  }

  // Double-clicks a drag value to type into it; first waits out the double
  // click time, so that the last click made is not taken as its first half.
  void type_into_drag(std::string_view label, std::string_view text) {
    ui.frames(30);
    ui.double_click(label, "drag");
    ui.key(GLFW_KEY_A, test::Mods{.ctrl = true});
    ui.type(text);
    ui.key(GLFW_KEY_ENTER);
  }

  // Declared before `rig` and `ui`, so English is set before they are built and stays in force
  // until both have been destroyed.
  test::LanguageGuard english{Language::English};
  PanelRig rig;
  UiDriver ui;
};

TEST_F(LossPanelTest, PickingEachLossActionStoresItAndSendsOptions) {
  Options& opts = rig.app->settings.opts;
  // The loss action starts unset, yet the combo shows "Do nothing", and that action's note is on
  // screen.
  ASSERT_FALSE(opts.lossAction);
  EXPECT_EQ(ui.get("##loss-action", "combo").text, "Do nothing (picture holds)");
  EXPECT_TRUE(ui.has("SMPTE clips hold on their last frame"));

  struct Case {
    const char* item;
    LossAction stored;
    const char* shown;  // a text only this action shows
  };
  const Case cases[] = {
      {"Keep playing", LossAction::FreePlay,
       "Switched to Timeline until LTC returns, then back to SMPTE; cues pause meanwhile. Needs Arena's Webserver"},
      {"Clear all", LossAction::ClearAll, "Output goes black"},
      {"Play a backup clip", LossAction::Backup,
       "That slot in the current deck. Clears all first; don't set that clip to SMPTE"},
      {"Custom OSC", LossAction::Custom, "##loss-osc"},
      {"Do nothing (picture holds)", LossAction::Nothing, "SMPTE clips hold on their last frame"},
  };
  // The cases end on "Do nothing", so the check after the loop repeats a pick that is already in
  // force.
  for (const Case& c : cases) {
    ui.click("##loss-action", "combo");
    ui.click(c.item, "item");
    EXPECT_EQ(opts.lossAction, c.stored) << c.item;
    const std::vector<Options> sent = sent_options();
    // Each pick must send exactly one Options, carrying the action that was just stored.
    ASSERT_EQ(sent.size(), 1u) << c.item;
    EXPECT_EQ(sent[0].lossAction, c.stored);
    EXPECT_EQ(ui.get("##loss-action", "combo").text, c.item);
    EXPECT_TRUE(ui.has(c.shown)) << c.item;
  }
  // Picking what is already in force changes nothing.
  ui.click("##loss-action", "combo");
  ui.click("Do nothing (picture holds)", "item");
  EXPECT_TRUE(sent_options().empty());
}

// An unset action with a custom text shows "Custom OSC", but only picking an item writes an action
// into the options.
TEST_F(LossPanelTest, AnUnsetActionWithCustomTextShowsCustomAndWritesNothingBack) {
  Options& opts = rig.app->settings.opts;
  opts.onLossOsc = "/composition/layers/3/clips/1/connect 1";
  opts.onRecoverOsc = "/composition/columns/2/connect 1";
  ui.frames(3);
  EXPECT_EQ(ui.get("##loss-action", "combo").text, "Custom OSC");
  EXPECT_EQ(ui.get("##recover-action", "combo").text, "Custom OSC");
  EXPECT_EQ(ui.get("##loss-osc", "input").text, opts.onLossOsc);
  ui.hover("##loss-osc", "input");
  EXPECT_EQ(ui.tooltip(), "Hover for custom OSC");
  EXPECT_FALSE(opts.lossAction);
  EXPECT_FALSE(opts.recoverAction);
  EXPECT_TRUE(sent_options().empty());

  // Committing the text sends Options because `changed` was raised, but the action stays unset.
  ui.type_into("##loss-osc", "/composition/disconnectall 1");
  EXPECT_EQ(opts.onLossOsc, "/composition/disconnectall 1");
  EXPECT_FALSE(opts.lossAction) << "editing the text is no choice of action";
  EXPECT_FALSE(sent_options().empty());

  ui.click("##loss-action", "combo");
  // An explicit "Do nothing" hides the OSC field but keeps its text, so picking "Custom OSC" again
  // would bring the earlier text back.
  ui.click("Do nothing (picture holds)", "item");
  EXPECT_EQ(opts.lossAction, LossAction::Nothing);
  EXPECT_FALSE(ui.has("##loss-osc")) << "the field goes";
  EXPECT_EQ(opts.onLossOsc, "/composition/disconnectall 1") << "the text stays";

  ui.click("##recover-action", "combo");
  ui.click("Re-fire the current cue", "item");
  EXPECT_EQ(opts.recoverAction, RecoverAction::Refire);
  EXPECT_TRUE(ui.has("Sends what should be playing again; use it if “On loss” clears"));
  EXPECT_FALSE(ui.has("##recover-osc"));
}

// With no action picked, a custom text is the action in force. Emptying the
// text to type another one keeps the field (and that action) while it is
// typed in; what is left in it when it is left decides.
TEST_F(LossPanelTest, ACustomTextBeingRetypedKeepsItsField) {
  Options& opts = rig.app->settings.opts;
  struct Case {
    const char* field;
    const char* combo;
    std::string* text;
    const char* nothing;
  };
  // Each case points at the text it edits, so one loop body covers both the loss and the recovery
  // editor.
  const Case cases[] = {{"##loss-osc", "##loss-action", &opts.onLossOsc, "Do nothing (picture holds)"},
                        {"##recover-osc", "##recover-action", &opts.onRecoverOsc, "Do nothing (wait for the next cue)"}};
  opts.onLossOsc = "/composition/layers/1/clear 1";
  opts.onRecoverOsc = "/composition/columns/1/connect 1";
  ui.frames(2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    // Drains whatever the previous case sent, so the single Options counted below belongs to this
    // case alone.
    sent_options();
    const std::string before = *c.text;
    // Select-all and Delete empty the field while it is still active; the stored text stays as it
    // was until the field is left.
    ui.click(c.field, "input");
    ui.key(GLFW_KEY_A, test::Mods{.ctrl = true});
    ui.key(GLFW_KEY_DELETE);
    ui.frames(3);
    ASSERT_TRUE(ui.has(c.field)) << "the field stays while it is typed in";
    EXPECT_EQ(ui.get(c.field).text, "");
    EXPECT_EQ(ui.get(c.combo, "combo").text, "Custom OSC");
    EXPECT_EQ(*c.text, before);
    ui.type("/composition/disconnectall 1");
    // Enter commits the new text, which sends exactly one Options and keeps the combo on "Custom
    // OSC".
    ui.key(GLFW_KEY_ENTER);
    EXPECT_EQ(*c.text, "/composition/disconnectall 1");
    EXPECT_EQ(sent_options().size(), 1u);
    EXPECT_EQ(ui.get(c.combo, "combo").text, "Custom OSC");

    // Left empty: no custom text, so nothing is done, and the field goes.
    ui.type_into(c.field, "");
    EXPECT_EQ(*c.text, "");
    EXPECT_EQ(ui.get(c.combo, "combo").text, c.nothing);
    EXPECT_FALSE(ui.has(c.field));
  }
  // Neither the retyping nor the emptying ever picked an action.
  EXPECT_FALSE(opts.lossAction);
  EXPECT_FALSE(opts.recoverAction);
}

TEST_F(LossPanelTest, BackupSlotRowClampsItsNumbers) {
  Options& opts = rig.app->settings.opts;
  opts.lossAction = LossAction::Backup;
  ui.frames(2);
  std::vector<std::string> texts;
  // Gathers text items by their label and drag items by their shown value, in draw order; the
  // expected first five are the words and numbers of the backup row.
  for (const ui::RecordedItem& item : ui.items()) {
    if (item.kind == "text" || item.kind == "drag") texts.push_back(item.kind == "drag" ? item.text : item.label);
  }
  const std::vector<std::string> row = {"layer", "1", "slot", "1", ""};
  ASSERT_GE(texts.size(), row.size());
  EXPECT_EQ(std::vector<std::string>(texts.begin(), texts.begin() + 5), row);

  // Typed values are clamped on commit: 150 becomes 99 (the layer's top), 0 becomes 1, and a slot
  // of 5000 becomes 999.
  type_into_drag("##backup-layer", "150");
  EXPECT_EQ(opts.backupLayer, 99u);
  type_into_drag("##backup-layer", "0");
  EXPECT_EQ(opts.backupLayer, 1u);
  type_into_drag("##backup-slot", "5000");
  EXPECT_EQ(opts.backupColumn, 999u);
  EXPECT_FALSE(sent_options().empty());

  // This guard switches the language until the end of the test; the row is then drawn with its
  // Traditional Chinese words around the numbers.
  test::LanguageGuard chinese(Language::TraditionalChinese);
  ui.frames(2);
  EXPECT_TRUE(ui.has("第", "text"));
  EXPECT_TRUE(ui.has("格", "text"));
}

// ---------------------------------------------------------------- deck names

class DeckPanelTest : public ::testing::Test {
 protected:
  DeckPanelTest() {
    // Only the deck-list panel is drawn, so the first text item it records is the status label.
    ui.set_draw(in_window([this] { deck_list_panel(*rig.app); }));
    ui.frames(2);
  }

  // Waits for the running read and takes its result into the state as the
  // frame loop does (decks on success, the error text otherwise).
  void take_read() {
    AppState& app = *rig.app;
    ASSERT_TRUE(app.deck_list_job);
    arena::JobMessage<arena::DeckList> message;
    // Waits up to 10 s for the read's one message and fails the test if none arrives.
    ASSERT_EQ(app.deck_list_job->recv_for(message, 10s), RecvStatus::Value);
    // The job is cleared before its result is stored, so the next frames see no running read.
    app.deck_list_job.reset();
    ASSERT_TRUE(message);
    if (message->ok()) {
      app.arena_decks = (*message)->decks;
      app.deck_list_error.reset();
    } else {
      app.deck_list_error = message->error();
    }
    ui.frames(2);
  }

  // Returns the first text item drawn in the last frame, or an empty string when there is none.
  std::string label() const {
    for (const ui::RecordedItem& item : ui.items()) {
      if (item.kind == "text") return item.text;
    }
    return {};
  }

  test::LanguageGuard english{Language::English};
  PanelRig rig;
  UiDriver ui;
};

TEST_F(DeckPanelTest, ReadsDeckNamesFromArena) {
  ORVANE_SKIP_WITHOUT_PEERS();
  test::FakeArena arena;
  test::FakeComposition c;
  c.decks = {{"Intro", false}, {"Main", true}, {"Main", false}};
  // The reply is held back 300 ms, so the label and the disabled button can be checked while the
  // read is still running.
  arena.set_reply(test::RestReply().then_pause(300ms).then_send(test::RestReply::json_text(c.to_json())));
  rig.app->settings.opts.restPort = arena.rest_port();
  EXPECT_EQ(label(), "Deck names: not read yet");

  ui.click("Read Arena decks", "button");
  EXPECT_EQ(label(), "Reading the deck list from Arena…");
  EXPECT_FALSE(ui.get("Read Arena decks", "button").enabled);
  take_read();
  EXPECT_EQ(label(), "Deck names: 3 read from Arena; pick them in the Deck column");
  // Duplicate names keep separate entries; the third deck's number is 3, its position counting
  // from 1.
  EXPECT_EQ(rig.app->arena_decks[2], (arena::ArenaDeck{"Main", 3, false}));
  EXPECT_TRUE(ui.get("Read Arena decks", "button").enabled);
}

TEST_F(DeckPanelTest, AClosedRestPortShowsTheWebserverHintRedOnlyWhenDeckNamesAreUsed) {
  ORVANE_SKIP_WITHOUT_PEERS();
  // Without a fake Arena, the REST port is the rig's port where nothing listens, so the read fails
  // with the Webserver hint.
  ui.click("Read Arena decks", "button");
  take_read();
  ASSERT_TRUE(rig.app->deck_list_error);
  EXPECT_NE(rig.app->deck_list_error->find("Webserver"), std::string::npos);
  EXPECT_EQ(label(), "Deck names: Can't reach Arena's Webserver (REST API off?). Numbers still work");
  // The hint stays dim while no cue uses a deck name.
  EXPECT_EQ(ui.get(label(), "text").colour, palette::text_dim.u32());

  rig.app->settings.cues = {new_cue()};
  rig.app->settings.cues[0].deckName = "Main";
  ui.frames(2);
  // Once a cue names a deck, the same hint turns red.
  EXPECT_EQ(ui.get(label(), "text").colour, rgb(0xFF0000).u32());

  // A successful read afterwards shows the count again.
  test::FakeArena arena;
  test::FakeComposition c;
  c.decks = {{"Main", true}};
  arena.set_composition(c.to_json());
  rig.app->settings.opts.restPort = arena.rest_port();
  ui.click("Read Arena decks", "button");
  take_read();
  // A successful read clears the stored error, so the label shows the count again.
  EXPECT_EQ(label(), "Deck names: 1 read from Arena; pick them in the Deck column");
}

TEST_F(DeckPanelTest, RequestsDuringARunningReadMergeIntoIt) {
  ORVANE_SKIP_WITHOUT_PEERS();
  test::FakeArena arena;
  test::FakeComposition c;
  c.decks = {{"Main", true}};
  arena.set_reply(test::RestReply().then_pause(400ms).then_send(test::RestReply::json_text(c.to_json())));
  AppState& app = *rig.app;
  app.settings.opts.restPort = arena.rest_port();

  // A background read (`false`) records when it was requested but leaves the label and the button
  // unchanged.
  start_deck_list_read(app, false);
  const std::optional<AppTime> requested = app.deck_list_requested_at;
  ASSERT_TRUE(requested);
  ui.frames(2);
  EXPECT_EQ(label(), "Deck names: not read yet") << "a background read does not change the label";
  EXPECT_TRUE(ui.get("Read Arena decks", "button").enabled);

  // The clock moves on so that a second read would record a later request time; the equality check
  // below shows the running read kept its own.
  rig.clock.advance(1s);
  ui.click("Read Arena decks", "button");
  EXPECT_TRUE(app.deck_list_verbose) << "the running read now stands for the operator's request";
  EXPECT_EQ(label(), "Reading the deck list from Arena…");
  start_deck_list_read(app, false);
  EXPECT_TRUE(app.deck_list_verbose) << "a later background request does not take it back";
  EXPECT_EQ(app.deck_list_requested_at, requested);
  take_read();
  // The fake Arena saw one connection, so the click and the later request both merged into the
  // first read.
  EXPECT_EQ(arena.connection_count(), 1u) << "no second read was started";
}

}  // namespace
}  // namespace orvane
