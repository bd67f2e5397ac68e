// The shared widgets, driven headless as an operator would use them, and
// the drawing helpers behind them.

#include <gtest/gtest.h>

#include <cmath>

#include "support/ui/ui_driver.h"
#include "theme/widgets.h"

namespace orvane {
namespace {

using test::UiDriver;

// A full-screen window for the widgets under test.
template <typename Body>
auto in_window(Body body) {
  // The returned lambda holds its own copy of body. Each frame it pins one window at the origin,
  // sized to the display, with no decoration and no moving, so every widget lands at the same
  // place from frame to frame.
  return [body] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("##test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    body();
    ImGui::End();
  };
}

TEST(Widgets, ToggleSwitchFlipsOnClickAndReportsChanged) {
  UiDriver ui;
  bool flag = false;
  int changes = 0;
  ui.set_draw(in_window([&] {
    if (toggle_switch("auto", flag).changed) ++changes;
  }));
  // Two frames are drawn before any lookup, so the window and the toggle exist when get looks for
  // them by label.
  ui.frames(2);
  const ui::RecordedItem& item = ui.get("auto", "toggle");
  // The toggle is 46 × 22 points. It is found by its label "auto" and the kind "toggle".
  EXPECT_FLOAT_EQ(item.max.x - item.min.x, 46.0f);
  EXPECT_FLOAT_EQ(item.max.y - item.min.y, 22.0f);
  ui.click("auto");
  EXPECT_TRUE(flag);
  EXPECT_EQ(changes, 1);
  // After the first click, the item found under "auto" carries the text "on", so the shown state
  // follows the flag.
  EXPECT_EQ(ui.get("auto").text, "on");
  ui.click("auto");
  EXPECT_FALSE(flag);
  EXPECT_EQ(changes, 2);
}

TEST(Widgets, DisabledButtonIgnoresClicksButShowsItsHoverText) {
  UiDriver ui;
  int clicks = 0;
  ui.set_draw(in_window([&] {
    // With ImGui's "##" rule, "##tool" is part of the ID only and is not shown, so the driver
    // finds the button as "Import".
    if (ui::button("Import##tool", false).clicked) ++clicks;
    ui::hover_text("Show lock is on");
  }));
  ui.frames(2);
  EXPECT_FALSE(ui.get("Import", "button").enabled);
  ui.click("Import");
  EXPECT_EQ(clicks, 0);
  // The click above changed nothing, yet hovering still brings up the tooltip from hover_text.
  ui.hover("Import");
  EXPECT_EQ(ui.tooltip(), "Show lock is on");
}

TEST(Widgets, IconButtonThatCannotBeClickedStillShowsItsHoverText) {
  UiDriver ui;
  int clicks = 0;
  bool clickable = false;
  ui.set_draw(in_window([&] {
    if (icon_button("undo", IconKind::Undo, false, palette::accent, clickable, 30.0f).clicked) ++clicks;
    ui::hover_text("Nothing to undo");
  }));
  ui.frames(2);
  const ui::RecordedItem& item = ui.get("undo", "icon");
  EXPECT_FALSE(item.enabled);
  EXPECT_FLOAT_EQ(item.max.x - item.min.x, 30.0f);
  ui.click("undo");
  EXPECT_EQ(clicks, 0);
  ui.hover("undo");
  EXPECT_EQ(ui.tooltip(), "Nothing to undo");

  // The lambda reads clickable by reference, so after two more frames the same icon takes the
  // click.
  clickable = true;
  ui.frames(2);
  ui.click("undo");
  EXPECT_EQ(clicks, 1);
}

TEST(Widgets, CaptionAndHeadingDrawInTheirColours) {
  UiDriver ui;
  ui.set_draw(in_window([&] {
    caption_label("Port");
    dialog_heading("Unsaved changes");
    // An index of 1 is found as "LTC 2".
    input_number_label(1);
  }));
  ui.frames(2);
  EXPECT_EQ(ui.get("Port", "text").colour, palette::text_dim.u32());
  EXPECT_EQ(ui.get("Unsaved changes", "text").colour, palette::strong_text.u32());
  EXPECT_EQ(ui.get("LTC 2", "text").colour, palette::accent.u32());
}

TEST(WidgetGeometry, ArcPointsRunFromTheRightOverTheTop) {
  // A half turn around (0, 1) with radius 6 gives 25 points, 7.5° apart. Point 12 is at 90°: (0, 1
  // − 6) = (0, −5).
  const std::vector<ImVec2> arc = arc_points(0.0f, 180.0f, ImVec2(0, 1), 6.0f);
  ASSERT_EQ(arc.size(), 25u);
  EXPECT_NEAR(arc.front().x, 6.0f, 1e-4);
  EXPECT_NEAR(arc.front().y, 1.0f, 1e-4);
  EXPECT_NEAR(arc[12].x, 0.0f, 1e-4);
  EXPECT_NEAR(arc[12].y, -5.0f, 1e-4);  // y grows downwards: the top is above the centre
  EXPECT_NEAR(arc.back().x, -6.0f, 1e-4);
  EXPECT_NEAR(arc.back().y, 1.0f, 1e-4);

  // Each point is scaled by 24/36 = 2/3, then moved by (100, 50): (6, 7) becomes (104, 50 + 14/3),
  // and (−9, −2) gives x = 100 − 6 = 94.
  const std::vector<ImVec2> placed = place_points({ImVec2(6, 7), ImVec2(-9, -2)}, ImVec2(100, 50), 24.0f / 36.0f);
  EXPECT_NEAR(placed[0].x, 104.0f, 1e-4);
  EXPECT_NEAR(placed[0].y, 50.0f + 7.0f * 2.0f / 3.0f, 1e-4);
  EXPECT_NEAR(placed[1].x, 94.0f, 1e-4);
}

TEST(WidgetGeometry, ColourBlends) {
  struct Case {
    Rgba from, to;
    float t;
    Rgba want;
  };
  // At t = 0 the blend gives back from, and at t = 1 it gives to. Halves round up: 0→255 at 0.5
  // gives 127.5, so 0x80; 10→20 at 0.25 gives 12.5, so 13.
  const Case cases[] = {
      {rgb(0x2A2E37), palette::warn, 0.0f, rgb(0x2A2E37)},
      {rgb(0x2A2E37), palette::warn, 1.0f, rgb(0xF54A21)},
      {rgb(0x000000), rgb(0xFFFFFF), 0.5f, rgb(0x808080)},  // 127.5 rounds up
      {rgb(0x0A0A0A), rgb(0x141414), 0.25f, rgb(0x0D0D0D)},  // 12.5 rounds up
  };
  for (const Case& c : cases) {
    // Printing t marks which case failed.
    EXPECT_EQ(blend(c.from, c.to, c.t), c.want) << c.t;
  }
  EXPECT_EQ(toggle_track_colour(1.0f), palette::warn);
  EXPECT_EQ(toggle_knob_colour(0.0f), rgb(0xAAB0BD));
  EXPECT_EQ(toggle_knob_colour(1.0f), rgb(0x1A1405));
}

}  // namespace
}  // namespace orvane
