// The Advanced settings window's contents, driven as an operator would:
// every control edits its option, and the options reach the worker once,
// when the control is left; under the show lock nothing reacts.

#include "panels/advanced_window.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/arena_save_rig.h"
#include "i18n/language_guard.h"
#include "support/scoped_env.h"
#include "support/ui/ui_driver.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::CommandRig;
using test::UiDriver;
using test::LanguageGuard;

class AdvancedWindowTest : public ::testing::Test {
 protected:
  // The draw callback mirrors the frame loop: push_options runs only on frames where the window
  // reported a change. That is what lets the tests count Options commands per edit.
  AdvancedWindowTest() {
    // The contents in a plain window, then what the frame loop does with
    // the changed flag.
    ui.set_draw([this] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
      ImGui::Begin("##test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
      bool changed = false;
      advanced_settings_window(rig.app.settings.locked, rig.app, changed);
      if (changed) push_options(rig.app);
      ImGui::End();
    });
    // Two frames settle the layout, so item positions are known before any click. take() then
    // drops whatever the setup queued, so the counts start at zero.
    ui.frames(2);
    rig.take();
  }

  // Double-click turns a drag value into a text field.
  void type_into_drag(std::string_view id, std::string_view text, bool commit = true) {
    // Ctrl+A selects the old value so the typed text replaces it. With commit false the field
    // stays in edit, so a case can check that nothing was sent before the edit ends.
    ui.double_click(id, "drag");
    ui.key(GLFW_KEY_A, test::Mods{.ctrl = true});
    ui.type(text);
    if (commit) ui.key(GLFW_KEY_ENTER);
  }
  void drag(std::string_view id, float dx) {
    const ImVec2 at = ui.get(id).centre();
    ui.move_to(at);
    // Press, move by dx on the next frame, then release. The extra frames let the end of the drag
    // be seen and its change pushed.
    ui.io().MouseDown[0] = true;
    ui.frame();
    ui.io().MousePos = ImVec2(at.x + dx, at.y);
    ui.frame();
    ui.io().MouseDown[0] = false;
    ui.frames(3);
  }
  // Counts the Options commands queued since the last take and clears the queue, so consecutive
  // calls never count the same command twice.
  std::size_t options_sent() { return CommandRig::count<WorkerCommand::Options>(rig.take()); }

  LanguageGuard language{Language::English};
  CommandRig rig;
  // Nothing may start a real file manager.
  test::ScopedEnv path{"PATH", (rig.dir / "no-programs").string()};
  UiDriver ui;
};

TEST_F(AdvancedWindowTest, EveryControlChangesItsOptionAndSendsTheOptionsOnceWhenLeft) {
  const Options& o = rig.app.settings.opts;
  struct Case {
    const char* name;
    std::function<void()> edit;    // leaves the control in edit where it can
    std::function<void()> leave;   // ends the edit (nothing for a click)
    std::function<bool()> stored;
  };
  // Where the stored check differs from the typed value, the value was clamped: a 1500 ms deck
  // delay is stored as 1000, a 50 ms loss timeout as 100, and port 0 as 1. The dragged lookahead
  // starts from the -3 typed earlier and ends at -2.
  const Case cases[] = {
      {"deck delay", [&] { type_into_drag("##deck-delay", "1500", false); }, [&] { ui.key(GLFW_KEY_ENTER); },
       [&] { return o.deckDelayMs == 1000; }},
      {"lookahead", [&] { type_into_drag("##lookahead", "-3", false); }, [&] { ui.key(GLFW_KEY_ENTER); },
       [&] { return o.lookaheadFrames == -3; }},
      {"loss timeout", [&] { type_into_drag("##loss-timeout", "50", false); }, [&] { ui.click_nowhere(); },
       [&] { return o.lossTimeoutMs == 100; }},
      {"rest port", [&] { ui.type_into("##rest-port", "0", false); }, [&] { ui.key(GLFW_KEY_ENTER); },
       [&] { return o.restPort == 1; }},
      {"reply port", [&] { ui.type_into("##osc-reply-port", "9001", false); }, [&] { ui.click_nowhere(); },
       [&] { return o.oscReplyPort == 9001; }},
      {"clear before switch", [&] { ui.click("Clear all before switching column", "checkbox"); }, [] {},
       [&] { return o.clearBeforeSwitch; }},
      {"keep transition", [&] { ui.click("Cues without fades keep Arena's own transition", "checkbox"); }, [] {},
       [&] { return o.keepArenaTransition; }},
      {"clear address", [&] { ui.type_into("##clear-address", "/composition/clear", false); },
       [&] { ui.key(GLFW_KEY_ENTER); }, [&] { return o.clearAddress == "/composition/clear"; }},
      {"default address", [&] { ui.click("Default", "button"); }, [] {},
       [&] { return o.clearAddress == "/composition/disconnectall"; }},
      {"lookahead dragged", [&] { drag("##lookahead", 10.0f); }, [] {}, [&] { return o.lookaheadFrames == -2; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.edit();
    const std::size_t while_editing = options_sent();
    c.leave();
    // Exactly one Options command per control, counted over both the edit and the leave.
    // while_editing in the message shows which side sent it, and a second send on leaving would
    // fail the check.
    EXPECT_EQ(while_editing + options_sent(), 1u) << "sent while editing: " << while_editing;
    EXPECT_TRUE(c.stored());
  }
  // The edits also stamp the settings as changed, so they are saved.
  EXPECT_TRUE(rig.app.settings_dirty_at);
  // The worker got the options as they are now.
  push_options(rig.app);
  // One more push yields a single command whose options equal the stored ones. So the last edits
  // reached the options the worker gets.
  const auto commands = rig.take();
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].get_if<WorkerCommand::Options>()->options, o);
}

TEST_F(AdvancedWindowTest, PortsAreTypedNotDraggedAndAnUnchangedFieldSendsNothing) {
  drag("##rest-port", 40.0f);
  ui.click_nowhere();
  // A drag on a port field changes nothing, so the value is still the rig's 8080.
  EXPECT_EQ(rig.app.settings.opts.restPort, 8080);
  // Retyping the current value counts as unchanged and sends nothing. 70000 is clamped to 65535
  // and sends once.
  ui.type_into("##rest-port", "8080");
  EXPECT_EQ(options_sent(), 0u);
  ui.type_into("##rest-port", "70000");
  EXPECT_EQ(rig.app.settings.opts.restPort, 65535);
  EXPECT_EQ(options_sent(), 1u);
}

TEST_F(AdvancedWindowTest, SecondInputIsASettingOfThisComputerNotAnOption) {
  // ltc2 lives in settings, not in opts. The click marks the settings dirty yet queues no Options
  // command.
  ui.click("Second LTC input (Arena SMPTE 2)", "checkbox");
  EXPECT_TRUE(rig.app.settings.ltc2);
  EXPECT_TRUE(rig.app.settings_dirty_at);
  EXPECT_EQ(options_sent(), 0u);
  ui.hover("Second LTC input (Arena SMPTE 2)", "checkbox");
  ASSERT_TRUE(ui.tooltip());
  EXPECT_NE(ui.tooltip()->find("\nCues generated from Arena clips on SMPTE 2"), std::string::npos);
}

TEST_F(AdvancedWindowTest, DefaultIsDisabledAtTheDefaultAddress) {
  // Default is enabled only while the clear address differs from the default one.
  EXPECT_FALSE(ui.get("Default", "button").enabled);
  ui.type_into("##clear-address", "/x");
  EXPECT_TRUE(ui.get("Default", "button").enabled);
}

TEST_F(AdvancedWindowTest, OpenLogFolderCreatesIt) {
  const fs::path logs = rig.dir / "logs";
  // The folder must not exist beforehand, so that the click is what creates it.
  ASSERT_FALSE(fs::exists(logs));
  ui.click("Open log folder", "button");
  EXPECT_TRUE(fs::is_directory(logs));
  EXPECT_EQ(options_sent(), 0u);
  EXPECT_NE(std::find(ui.texts().begin(), ui.texts().end(), "One file per launch (every OSC message); keeps the last 10"),
            ui.texts().end());
}

TEST_F(AdvancedWindowTest, UnderTheShowLockTheNoticeShowsAndNothingReacts) {
  // A non-default address would enable Default if the lock were off. Its staying disabled is
  // therefore down to the lock alone.
  rig.app.settings.opts.clearAddress = "/elsewhere";
  rig.app.settings.locked = true;
  ui.frames(2);
  const auto texts = ui.texts();
  EXPECT_EQ(texts.front(), "Show lock on; can't change");
  for (const ui::RecordedItem& item : ui.items()) {
    // Every interactive item, meaning anything but text and tooltips, must be drawn disabled.
    if (item.kind != "text" && item.kind != "tooltip") {
      EXPECT_FALSE(item.enabled) << item.kind << " " << item.id_text;
    }
  }
  // Every control is tried in turn. The unchanged options, the ltc2 flag and the still missing
  // logs folder show that none of them took effect.
  const Options before = rig.app.settings.opts;
  ui.click("Clear all before switching column", "checkbox");
  ui.click("Second LTC input (Arena SMPTE 2)", "checkbox");
  type_into_drag("##deck-delay", "500");
  drag("##lookahead", 30.0f);
  ui.type_into("##rest-port", "1234");
  ui.type_into("##clear-address", "/typed");
  ui.click("Default", "button");
  ui.click("Open log folder", "button");
  EXPECT_EQ(rig.app.settings.opts, before);
  EXPECT_FALSE(rig.app.settings.ltc2);
  EXPECT_FALSE(fs::exists(rig.dir / "logs"));
  EXPECT_EQ(options_sent(), 0u);
}

}  // namespace
}  // namespace orvane
