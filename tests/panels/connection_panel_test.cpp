// The connection row, the auto-trigger switch and the extra-targets editor as
// the operator uses them, with the worker's commands read from its channel
// and deck reads going to a fake Arena.

#include <gtest/gtest.h>

#include "i18n/language_guard.h"
#include "panels/audio_input_panel.h"
#include "panels/connection_panel.h"
#include "panels/panel_rig.h"
#include "support/peers.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::in_window;
using test::PanelRig;
using test::UiDriver;
using Target_ = WorkerCommand::ArenaTarget;

class ConnectionPanelTest : public ::testing::Test {
 protected:
  ConnectionPanelTest() {
    // in_window wraps the panels in a plain window, and all three share the rig's app state. The
    // row is editable only while the show lock is off, and it takes its frame-rate width from the
    // input card's layout. targets_changed collects what the extra-targets editor reports.
    ui.set_draw(in_window([this] {
      // As the input card gives it room: the frame-rate picker fits its text.
      connection_row(*rig.app, !rig.app->settings.locked, input_row_widths(*rig.app, false).fps);
      ImGui::NewLine();
      auto_trigger_switch(*rig.app);
      extra_targets_editor(rig.app->settings.opts.extraTargets, targets_changed);
    }));
    // Two frames lay out the items before any click.
    ui.frames(2);
  }

  // Types `text` into the field one character per frame, as a person does.
  void type_slowly(std::string_view label, std::string_view text) {
    // Select-all then Delete empties the field first. Typing one character per frame makes each
    // keystroke a separate edit.
    ui.click(label, "input");
    ui.key(GLFW_KEY_A, test::Mods{.ctrl = true});
    ui.key(GLFW_KEY_DELETE);
    for (char c : text) ui.type(std::string(1, c));
  }

  test::LanguageGuard english{Language::English};
  PanelRig rig;
  UiDriver ui;
  // Set by the editor when the target list changes. Tests reset it before the step they check.
  bool targets_changed = false;
};

TEST_F(ConnectionPanelTest, TypingAnAddressSendsItOnceTheFieldIsLeftAndReadsDecksFromIt) {
  ORVANE_SKIP_WITHOUT_PEERS();
  test::FakeArena arena;
  arena.set_composition(test::FakeComposition{"Show", {{"Intro", false}, {"Main", true}}, {}}.to_json());
  AppState& app = *rig.app;
  // A host nothing answers at, to be replaced by typing. take_commands drops what the setup
  // queued.
  app.settings.host = "10.9.9.9";
  app.settings.opts.restPort = arena.rest_port();
  rig.take_commands();

  type_slowly("##arena-ip", "127.0.0.1");
  EXPECT_EQ(app.settings.host, "127.0.0.1");
  EXPECT_TRUE(app.settings_dirty_at) << "every keystroke stamps the settings";
  EXPECT_TRUE(PanelRig::only<Target_>(rig.take_commands()).empty()) << "nothing redirected while typing";
  // No deck read starts while the field is still being typed in.
  EXPECT_FALSE(app.deck_list_job);

  // Leaving the field sends one target with the typed host and port 7000, the rig's default. It
  // also starts a deck-list read that is not verbose.
  ui.click_nowhere();
  const auto targets = PanelRig::only<Target_>(rig.take_commands());
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].host, "127.0.0.1");
  EXPECT_EQ(targets[0].port, 7000);
  ASSERT_TRUE(app.deck_list_job);
  EXPECT_FALSE(app.deck_list_verbose);
  arena::JobMessage<arena::DeckList> message;
  // The deck read goes to the fake's REST port set above. Its answer lists the composition's two
  // decks, all in one request.
  ASSERT_EQ(app.deck_list_job->recv_for(message, 10s), RecvStatus::Value);
  ASSERT_TRUE(message && message->ok());
  EXPECT_EQ((*message)->decks.size(), 2u);
  EXPECT_EQ(arena.requests().size(), 1u);
  ui.frames(2);
  // Later frames send no further target.
  EXPECT_TRUE(PanelRig::only<Target_>(rig.take_commands()).empty());
}

TEST_F(ConnectionPanelTest, APortIsSentOnceWhenTheFieldIsLeftNeverPerKeystroke) {
  AppState& app = *rig.app;
  app.settings.port = 9000;
  ui.frames(2);
  EXPECT_EQ(ui.get("##osc-port", "input").text, "9000");
  rig.take_commands();

  // Unlike the host, the port is stored only when the field is left, so settings.port keeps 9000
  // while typing.
  type_slowly("##osc-port", "7000");
  EXPECT_EQ(app.settings.port, 9000) << "the port stays until the field is left";
  EXPECT_TRUE(rig.take_commands().empty());
  ui.key(GLFW_KEY_ENTER);
  auto targets = PanelRig::only<Target_>(rig.take_commands());
  ASSERT_EQ(targets.size(), 1u);
  EXPECT_EQ(targets[0].port, 7000);
  EXPECT_EQ(app.settings.port, 7000);
  EXPECT_TRUE(app.settings_dirty_at);

  // Out of range clamps; text that is no number changes nothing.
  const std::pair<const char*, std::uint16_t> cases[] = {{"70000", 65535}, {"0", 1}, {"", 1}, {"8001", 8001}};
  // 70000 clamps to 65535 and 0 to 1. Empty text is no number and leaves the 1 from before. 8001
  // is taken as it is. Only three of the four change the port, hence three targets.
  for (const auto& [typed, port] : cases) {
    type_slowly("##osc-port", typed);
    ui.click_nowhere();
    EXPECT_EQ(app.settings.port, port) << '"' << typed << '"';
    EXPECT_EQ(ui.get("##osc-port", "input").text, std::to_string(port));
  }
  EXPECT_EQ(PanelRig::only<Target_>(rig.take_commands()).size(), 3u) << "one per change";

  // Dragging does nothing: a port is typed.
  const ImVec2 at = ui.get("##osc-port", "input").centre();
  // Press, a 300 px move and release would change a drag field. Here the port must stay 8001.
  ui.move_to(at);
  ui.io().MouseDown[0] = true;
  ui.frame();
  ui.move_to(ImVec2(at.x + 300.0f, at.y));
  ui.io().MouseDown[0] = false;
  ui.frames(2);
  ui.click_nowhere();
  EXPECT_EQ(app.settings.port, 8001);
}

TEST_F(ConnectionPanelTest, FrameRateChoiceTellsTheWorkerAndRestartsListening) {
  AppState& app = *rig.app;
  refresh_input_devices(app);
  start_listening(app);
  rig.take_commands();
  EXPECT_EQ(ui.get("##fps", "combo").text, "Auto detect");
  ui.click("##fps", "combo");
  // Choosing 25 sends a FrameRate of 25 and one SetListening, restarting the listening started
  // above.
  ui.click("25", "item");
  EXPECT_EQ(app.settings.fps, FpsMode::Fps25);
  auto commands = rig.take_commands();
  auto rates = PanelRig::only<WorkerCommand::FrameRate>(commands);
  ASSERT_EQ(rates.size(), 1u);
  EXPECT_EQ(rates[0].fps, 25u);
  EXPECT_EQ(PanelRig::only<WorkerCommand::SetListening>(commands).size(), 1u) << "listening restarted";

  ui.click("##fps", "combo");
  ui.click("Auto detect", "item");
  rates = PanelRig::only<WorkerCommand::FrameRate>(rig.take_commands());
  ASSERT_EQ(rates.size(), 1u);
  // Auto detect sends a FrameRate that holds no value.
  EXPECT_FALSE(rates[0].fps);
}

TEST_F(ConnectionPanelTest, TheShowLockDisablesTheRow) {
  AppState& app = *rig.app;
  // The lock disables all three controls. The combo then opens no list, and a typed port leaves
  // the default 7000.
  app.settings.locked = true;
  ui.frames(2);
  EXPECT_FALSE(ui.get("##fps", "combo").enabled);
  EXPECT_FALSE(ui.get("##arena-ip", "input").enabled);
  EXPECT_FALSE(ui.get("##osc-port", "input").enabled);
  ui.click("##fps", "combo");
  EXPECT_FALSE(ui.has("25", "item"));
  type_slowly("##osc-port", "1234");
  ui.click_nowhere();
  EXPECT_EQ(app.settings.port, 7000);
}

TEST_F(ConnectionPanelTest, ExtraTargetsAndTheirSummary) {
  AppState& app = *rig.app;
  // No summary button is drawn while no target has a host.
  EXPECT_FALSE(ui.has("+0 more"));
  ui.click("+ Add Arena", "button");
  EXPECT_TRUE(targets_changed);
  ASSERT_EQ(app.settings.opts.extraTargets.size(), 1u);
  // A new target starts enabled, with no host, port 7000 and no name.
  EXPECT_EQ(app.settings.opts.extraTargets[0], (Target{true, "", 7000, ""}));
  EXPECT_FALSE(ui.has("+1 more")) << "no host yet";

  // The spaces around the host do not show in the summary tooltip, which reads 10.0.0.5.
  ui.type_into("##host", " 10.0.0.5 ");
  ui.type_into("##name", "Wall");
  ui.frames(2);
  ASSERT_TRUE(ui.has("+1 more", "button"));
  EXPECT_FALSE(ui.has("Needs an IP"));
  ui.hover("+1 more", "button");
  EXPECT_EQ(ui.tooltip(), "Also sending to:\nWall  10.0.0.5:7000");

  // A machine name instead of an address: warned about and not counted.
  ui.type_into("##host", "arena-b.local");
  ui.frames(2);
  // A host name rather than an IP gets the danger-coloured note and is left out of the count.
  EXPECT_EQ(ui.get("Needs an IP").colour, palette::danger.u32());
  EXPECT_FALSE(ui.has("+1 more"));

  // Two valid targets, one of them switched off.
  ui.type_into("##host", "10.0.0.5");
  ui.click("+ Add Arena", "button");
  ASSERT_EQ(app.settings.opts.extraTargets.size(), 2u);
  // Set directly rather than typed. An IPv6 address counts as valid too.
  app.settings.opts.extraTargets[1].host = "::1";
  ui.frames(2);
  EXPECT_TRUE(ui.has("+2 more", "button"));
  // The first target's box is the one toggled. Turning it off drops that target from both the
  // count and the tooltip.
  ui.click("##enabled", "checkbox");
  EXPECT_FALSE(app.settings.opts.extraTargets[0].enabled);
  EXPECT_TRUE(ui.has("+1 more", "button"));
  ui.hover("+1 more", "button");
  EXPECT_EQ(ui.tooltip(), "Also sending to:\n::1:7000");
  // The summary button opens the Advanced window.
  ui.click("+1 more", "button");
  EXPECT_TRUE(app.advanced_window_open);

  // Removing both leaves the empty list and the add button.
  targets_changed = false;
  // The click hits the first row's remove button, so the first target goes and ::1 remains.
  ui.click("×##remove", "button");
  EXPECT_TRUE(targets_changed);
  ASSERT_EQ(app.settings.opts.extraTargets.size(), 1u);
  EXPECT_EQ(app.settings.opts.extraTargets[0].host, "::1");
  ui.click("×##remove", "button");
  EXPECT_TRUE(app.settings.opts.extraTargets.empty());
  EXPECT_FALSE(ui.has("+1 more"));
  EXPECT_TRUE(ui.has("+ Add Arena", "button"));
}

TEST_F(ConnectionPanelTest, AnExtraTargetsPortIsTypedToo) {
  AppState& app = *rig.app;
  app.settings.opts.extraTargets = {Target{true, "10.0.0.5", 7000, ""}};
  ui.frames(2);
  targets_changed = false;
  // As with the main port, the edit is held back and targets_changed stays false until the field
  // is left.
  type_slowly("##port", "7010");
  EXPECT_FALSE(targets_changed);
  EXPECT_EQ(app.settings.opts.extraTargets[0].port, 7000);
  ui.click_nowhere();
  EXPECT_TRUE(targets_changed);
  EXPECT_EQ(app.settings.opts.extraTargets[0].port, 7010);
  ui.hover("##port", "input");
  EXPECT_EQ(ui.tooltip(), "OSC port");
}

TEST_F(ConnectionPanelTest, AutoTriggerSwitchTellsTheWorker) {
  AppState& app = *rig.app;
  EXPECT_TRUE(ui.has("Following timecode"));
  const ui::RecordedItem& title = ui.get("Auto trigger", "text");
  EXPECT_EQ(title.colour, palette::strong_text.u32());
  rig.take_commands();
  // Turning the switch off disarms. It sends one Options command with armed false, stamps the
  // settings and draws the status text dim.
  ui.click("##armed", "toggle");
  EXPECT_FALSE(app.settings.opts.armed);
  const auto options = PanelRig::only<WorkerCommand::Options>(rig.take_commands());
  ASSERT_EQ(options.size(), 1u);
  EXPECT_FALSE(options[0].options.armed);
  EXPECT_TRUE(app.settings_dirty_at);
  EXPECT_EQ(ui.get("Paused (monitoring only, nothing sent)", "text").colour, palette::text_dim.u32());
}

}  // namespace
}  // namespace orvane
