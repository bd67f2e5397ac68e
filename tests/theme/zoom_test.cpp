// The GUI zoom applied to a frame's input: clicks land on the widget under
// the real cursor, and the display and framebuffer are scaled to match.

#include "theme/zoom.h"

#include <gtest/gtest.h>

#include "support/ui/ui_driver.h"
#include "theme/ui.h"

namespace orvane {
namespace {

TEST(Zoom, ClicksLandOnTheWidgetUnderTheRealCursor) {
  // The window is 1000 × 600 screen units; the backend reports the cursor in
  // those units, and the host turns the input into points at zoom 0.8.
  constexpr float kZoom = 0.8f;
  const ImVec2 screen(1000, 600);
  ImVec2 cursor(0, 0);
  ImVec2 display, scale;
  test::UiDriver ui(screen);
  ui.set_before_frame([&] {
    ImGuiIO& io = ui.io();
    io.DisplaySize = screen;
    io.DisplayFramebufferScale = ImVec2(1, 1);
    io.MousePos = cursor;
    apply_zoom(io, kZoom);
    display = io.DisplaySize;
    scale = io.DisplayFramebufferScale;
  });
  int near_clicks = 0, far_clicks = 0;
  ui.set_draw([&] {
    ImGui::SetNextWindowPos(ImVec2(0, 0));
    ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
    ImGui::Begin("##zoomed", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    // "near" covers the spot where an unscaled cursor would point.
    ImGui::SetCursorScreenPos(ImVec2(400, 300));
    if (ui::button("near", true, ImVec2(120, 80)).clicked) ++near_clicks;
    ImGui::SetCursorScreenPos(ImVec2(560, 410));
    if (ui::button("far", true, ImVec2(120, 40)).clicked) ++far_clicks;
    ImGui::End();
  });
  ui.frames(2);
  EXPECT_FLOAT_EQ(display.x, 1250.0f);
  EXPECT_FLOAT_EQ(display.y, 750.0f);
  // The renderer's framebuffer (display × scale, cut to whole pixels) is
  // still the window's 1000 × 600 pixels.
  EXPECT_EQ(static_cast<int>(display.x * scale.x), 1000);
  EXPECT_EQ(static_cast<int>(display.y * scale.y), 600);

  // The real cursor over the centre of "far": its point position times the
  // zoom.
  const ImVec2 far = ui.get("far", "button").centre();
  cursor = ImVec2(far.x * kZoom, far.y * kZoom);
  ASSERT_TRUE(ui.get("near", "button").min.x <= cursor.x && cursor.x <= ui.get("near", "button").max.x &&
              ui.get("near", "button").min.y <= cursor.y && cursor.y <= ui.get("near", "button").max.y)
      << "the unscaled cursor must fall on the other button for this test to mean something";
  ui.frame();
  ui.io().MouseDown[0] = true;
  ui.frame();
  ui.io().MouseDown[0] = false;
  ui.frames(2);
  EXPECT_EQ(far_clicks, 1);
  EXPECT_EQ(near_clicks, 0);
}

TEST(Zoom, ZoomOneAndAnInvalidCursorAreLeftAlone) {
  test::UiDriver ui;
  ImGuiIO& io = ui.io();
  io.DisplaySize = ImVec2(1240, 840);
  io.DisplayFramebufferScale = ImVec2(2, 2);
  io.MousePos = ImVec2(100, 50);
  apply_zoom(io, 1.0f);
  EXPECT_FLOAT_EQ(io.DisplaySize.x, 1240.0f);
  EXPECT_FLOAT_EQ(io.DisplayFramebufferScale.x, 2.0f);
  EXPECT_FLOAT_EQ(io.MousePos.x, 100.0f);
  // A high-density screen keeps its pixels: 2480 × 1680 at zoom 0.75.
  io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
  apply_zoom(io, 0.75f);
  EXPECT_EQ(static_cast<int>(io.DisplaySize.x * io.DisplayFramebufferScale.x), 2480);
  EXPECT_EQ(static_cast<int>(io.DisplaySize.y * io.DisplayFramebufferScale.y), 1680);
  EXPECT_FALSE(ImGui::IsMousePosValid(&io.MousePos));
}

}  // namespace
}  // namespace orvane
