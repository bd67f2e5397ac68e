// The GUI zoom applied to a frame's input: clicks land on the widget under
// the real cursor, and the display and framebuffer are scaled to match.

#include "theme/zoom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "i18n/language_guard.h"
#include "support/this_system.h"
#include "support/ui/ui_driver.h"
#include "theme/fonts.h"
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

// A glyph of the last frame: its rectangle in pixels and the size of its
// place in the atlas in texels.
struct GlyphQuad {
  ImVec2 min, max;
  ImVec2 texels;
};

std::vector<GlyphQuad> glyph_quads(ImDrawData* data, ImVec2 pixels_per_point) {
  std::vector<GlyphQuad> quads;
  const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  const ImVec2 white = atlas->TexUvWhitePixel;
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
    for (int i = 0; i + 3 < v.Size;) {
      const bool textured = v[i].uv.x != white.x || v[i].uv.y != white.y;
      if (!textured || v[i].pos.y != v[i + 1].pos.y || v[i + 1].pos.x != v[i + 2].pos.x ||
          v[i + 2].pos.y != v[i + 3].pos.y || v[i + 3].pos.x != v[i].pos.x) {
        ++i;
        continue;
      }
      quads.push_back(GlyphQuad{
          ImVec2(v[i].pos.x * pixels_per_point.x, v[i].pos.y * pixels_per_point.y),
          ImVec2(v[i + 2].pos.x * pixels_per_point.x, v[i + 2].pos.y * pixels_per_point.y),
          ImVec2((v[i + 2].uv.x - v[i].uv.x) * static_cast<float>(atlas->TexWidth),
                 (v[i + 2].uv.y - v[i].uv.y) * static_cast<float>(atlas->TexHeight))});
      i += 4;
    }
  }
  return quads;
}

// Texts in every family and several sizes, Chinese and Latin, with dashes,
// each a fraction of a point further down than the last.
void draw_texts() {
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
  ImGui::Begin("##texts", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
  ImDrawList* list = ImGui::GetWindowDrawList();
  const FontId fonts[] = {{FontFamily::Proportional, kTextSmall}, {FontFamily::Proportional, 12.5f},
                          {FontFamily::Proportional, kTextButton}, {FontFamily::Proportional, kTextBody},
                          {FontFamily::Proportional, 20.0f},       {FontFamily::Monospace, kTextMonospace},
                          {FontFamily::Bold, kTextBody},           {FontFamily::BoldMono, kTextMonospace},
                          {FontFamily::Mixed, 24.0f}};
  float y = 5.0f;
  for (const FontId& font : fonts) {
    draw_text(list, font, ImVec2(7.3f, y), IM_COL32_WHITE, "連 運 – — − 不清除 Auto");
    y += 31.37f;
  }
  // Through the widgets too: a caption, and a field's text in a scope.
  ImGui::SetCursorScreenPos(ImVec2(5.1f, y));
  ui::text("開場 – Opening", palette::text_dim, kTextSmall);
  {
    FontScope mono(FontFamily::Monospace, kTextMonospace);
    ImGui::TextUnformatted("00:01:00:00 – 00:01:20:00");
  }
  {
    BoldScope bold;
    ImGui::TextUnformatted("第三幕 — finale");
  }
  ImGui::End();
}

TEST(ZoomedText, EveryGlyphIsBakedAtTheSizeItIsShownAt) {
  test::LanguageGuard language{Language::TraditionalChinese};
  for (float zoom : {1.0f, 0.9f, 0.862f, 0.76f}) {
    test::UiDriver ui(ImVec2(1000, 600));
    ui.set_zoom(zoom);
    ui.set_draw(draw_texts);
    ui.frames(3);
    const float ppp = pixels_per_point(ui.io());
    EXPECT_NEAR(ppp, zoom, 0.002f);
    EXPECT_FLOAT_EQ(font_pixel_scale(), ppp);
    const std::vector<GlyphQuad> quads = glyph_quads(ImGui::GetDrawData(), ImVec2(ppp, ppp));
    ASSERT_GT(quads.size(), 150u);
    int scaled = 0;
    for (const GlyphQuad& q : quads) {
      const float w = q.max.x - q.min.x, h = q.max.y - q.min.y;
      if ((std::fabs(w - q.texels.x) > 0.02f || std::fabs(h - q.texels.y) > 0.02f) && ++scaled <= 5) {
        ADD_FAILURE() << "zoom " << zoom << ": a glyph of " << q.texels.x << " × " << q.texels.y
                      << " texels drawn " << w << " × " << h << " pixels at (" << q.min.x << ", " << q.min.y << ")";
      }
    }
  }
}

TEST(ZoomedText, ANewZoomIsBakedOnceItHolds) {
  ORVANE_SKIP_WITHOUT_SYSTEM_FONTS();
  test::LanguageGuard language{Language::English};
  test::UiDriver ui(ImVec2(1000, 600));
  ui.set_draw(draw_texts);
  ui.frames(2);
  ASSERT_FLOAT_EQ(font_pixel_scale(), 1.0f);
  float base_scale = 0.0f;
  baked_font(FontFamily::Proportional, kTextBody, &base_scale);
  EXPECT_FLOAT_EQ(base_scale, 1.0f);

  // A window being resized: the scale changes, the atlas waits.
  set_font_pixel_scale(0.8f);
  EXPECT_FALSE(fonts_need_build());
  const std::optional<std::chrono::milliseconds> wait = font_scale_settles_in();
  ASSERT_TRUE(wait);
  EXPECT_GT(wait->count(), 0);
  EXPECT_LE(wait->count(), 200);
  // Meanwhile the glyphs baked for zoom 1 are drawn unscaled.
  baked_font(FontFamily::Proportional, kTextBody, &base_scale);
  EXPECT_FLOAT_EQ(base_scale, 1.25f);

  // Back to the scale baked, or near it: nothing waits.
  set_font_pixel_scale(1.0f);
  EXPECT_FALSE(font_scale_settles_in());
  EXPECT_FALSE(fonts_need_build());
  set_font_pixel_scale(0.99f, true);
  EXPECT_FALSE(font_scale_settles_in());
  EXPECT_FALSE(fonts_need_build());

  // Once it holds, it is baked.
  set_font_pixel_scale(0.8f);
  set_font_pixel_scale(0.8f, true);
  EXPECT_TRUE(fonts_need_build());
  EXPECT_TRUE(build_fonts_if_needed());
  EXPECT_FALSE(font_scale_settles_in());
  baked_font(FontFamily::Proportional, kTextBody, &base_scale);
  EXPECT_FLOAT_EQ(base_scale, 1.25f);
  set_font_pixel_scale(1.0f, true);
  build_fonts_if_needed();
}

TEST(ZoomedText, SnappedGlyphsFallOnWholePixelsAndNoneBetweenPixelCentres) {
  test::LanguageGuard language{Language::English};
  for (float zoom : {0.95f, 0.862f, 0.76f}) {
    test::UiDriver ui(ImVec2(1000, 600));
    ui.set_zoom(zoom);
    ui.set_draw([] {
      draw_texts();
      // A size drawn scaled: the timecode family is baked once, large.
      ImDrawList* list = ImGui::GetForegroundDrawList();
      for (int i = 0; i < 40; ++i) {
        draw_text(list, timecode_font(5.0f + 0.37f * static_cast<float>(i)), ImVec2(600.0f, 5.0f + 13.29f * i),
                  IM_COL32_WHITE, "-:-:-");
      }
    });
    ui.frames(3);
    snap_text_to_pixels(ImGui::GetDrawData());
    const float ppp = pixels_per_point(ui.io());
    int faults = 0;
    for (const GlyphQuad& q : glyph_quads(ImGui::GetDrawData(), ImVec2(ppp, ppp))) {
      const bool one_to_one = std::fabs(q.max.x - q.min.x - q.texels.x) < 0.02f;
      if (one_to_one && (std::fabs(q.min.x - std::round(q.min.x)) > 0.01f ||
                         std::fabs(q.min.y - std::round(q.min.y)) > 0.01f)) {
        if (++faults <= 5) ADD_FAILURE() << "zoom " << zoom << ": a glyph off the pixel grid at (" << q.min.x << ", "
                                         << q.min.y << ")";
      }
      // Some pixel centre lies inside the glyph each way.
      const float cx = std::floor(q.min.x + 0.02f - 0.5f) + 1.5f;
      const float cy = std::floor(q.min.y + 0.02f - 0.5f) + 1.5f;
      if ((cx >= q.max.x - 0.01f || cy >= q.max.y - 0.01f) && ++faults <= 5) {
        ADD_FAILURE() << "zoom " << zoom << ": a glyph between pixel centres at (" << q.min.x << ", " << q.min.y
                      << ")-(" << q.max.x << ", " << q.max.y << ")";
      }
    }
  }
}

}  // namespace
}  // namespace orvane
