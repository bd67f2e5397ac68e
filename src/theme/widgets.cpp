/*
 * Theme widgets and the vector drawing behind them: a caption and a dialog heading, a padlock, a
 * set of icons, icon buttons, a toggle switch and an input's number label. Icons are drawn as
 * shapes on a grid around the point (0, 0), about nine units each way, and place_points maps each
 * grid point to the screen as centre plus scale times point. polyline, line and filled_round_rect
 * draw through that mapping. Each widget first lays out an invisible button or dummy item, records
 * it for tests when a recorder is attached, and then paints over that item's rectangle in the
 * window's draw list.
 */
#include "theme/widgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvane {

void caption_label(std::string_view text) { ui::text(text, palette::text_dim, 12.5f); }

void dialog_heading(std::string_view text) {
  // A long project name wraps the heading inside the dialog's width.
  ui::text_wrapped(text, palette::strong_text, 18.0f);
  // Leaves 8 points of extra space under the heading, before whatever follows it.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 8.0f);
}

// Returns 25 points in 24 equal steps, from `start` to `end` degrees. y is subtracted, so on the
// screen (y down) the angles turn counterclockwise: 0 to 180 around (0, 1) with radius 6 runs (6,
// 1), (0, -5), (-6, 1), over the top.
std::vector<ImVec2> arc_points(float start, float end, ImVec2 centre, float radius) {
  std::vector<ImVec2> points;
  points.reserve(25);
  for (int i = 0; i <= 24; ++i) {
    const double deg = start + (end - start) * static_cast<double>(i) / 24.0;
    const double a = deg * std::numbers::pi / 180.0;
    points.emplace_back(static_cast<float>(centre.x + radius * std::cos(a)),
                        static_cast<float>(centre.y - radius * std::sin(a)));
  }
  return points;
}

// Maps each grid point to centre plus scale times point: (3, -5.5) with c (100, 100) and s 2
// becomes (106, 89).
std::vector<ImVec2> place_points(const std::vector<ImVec2>& points, ImVec2 c, float s) {
  std::vector<ImVec2> placed;
  placed.reserve(points.size());
  for (const ImVec2& p : points) placed.emplace_back(c.x + s * p.x, c.y + s * p.y);
  return placed;
}

// Mixes the two colours channel by channel, rounded and held in 0..255, and always gives full
// alpha: 42 and 255 at t 0.5 give 148.5, which rounds to 149.
Rgba blend(Rgba from, Rgba to, float t) {
  auto channel = [t](std::uint8_t a, std::uint8_t b) {
    const float v = std::round(static_cast<float>(a) * (1.0f - t) + static_cast<float>(b) * t);
    return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 255.0f));
  };
  return Rgba{channel(from.r, to.r), channel(from.g, to.g), channel(from.b, to.b), 255};
}

// t 0 is the off look and t 1 the on look; toggle_switch only passes these two values.
Rgba toggle_track_colour(float t) { return blend(rgb(0x2A2E37), palette::warn, t); }
Rgba toggle_knob_colour(float t) { return blend(rgb(0xAAB0BD), rgb(0x1A1405), t); }

// (x, y) is the lock's centre and u its unit. The body is 12u by 9u, centred 3.5u below y. The
// shackle is a half circle of radius 3.6u over `base`, with one leg down at each side.
void paint_padlock(ImDrawList* list, float x, float y, float u, ImU32 colour, bool closed) {
  // Body.
  const float rounding = std::clamp(2.0f * u, 0.0f, 255.0f);
  const ImVec2 body_centre(x, y + 3.5f * u);
  list->AddRectFilled(ImVec2(body_centre.x - 6.0f * u, body_centre.y - 4.5f * u),
                      ImVec2(body_centre.x + 6.0f * u, body_centre.y + 4.5f * u), colour, rounding);
  // Shackle.
  const float width = 1.8f * u;
  // A unit of zero or less gives no shackle stroke, so it is skipped.
  if (width <= 0.0f) return;
  const float h = 3.6f * u;
  const float top = y - u;
  float base = top - 2.5f * u;
  // When open, the arch is raised 3u higher.
  if (!closed) base -= 3.0f * u;
  std::vector<ImVec2> points;
  points.reserve(27);
  points.emplace_back(x - h, top);
  // k 0 gives the left end (x - h, base), k 12 the top (x, base - h), and k 24 the right end.
  for (int k = 0; k <= 24; ++k) {
    const double a = std::numbers::pi * (1.0 - k / 24.0);
    points.emplace_back(static_cast<float>(x + h * std::cos(a)), static_cast<float>(base - h * std::sin(a)));
  }
  // Closed, the right leg comes down to `top` like the left one. Open, it stops at base + u, short
  // of the body.
  points.emplace_back(x + h, closed ? top : base + u);
  list->AddPolyline(points.data(), static_cast<int>(points.size()), colour, ImDrawFlags_None, width);
}

namespace {

void polyline(ImDrawList* list, const std::vector<ImVec2>& grid, ImVec2 c, float s, ImU32 colour, float width,
              bool closed = false) {
  // A stroke of zero width or less draws nothing.
  if (width <= 0.0f) return;
  const std::vector<ImVec2> pts = place_points(grid, c, s);
  list->AddPolyline(pts.data(), static_cast<int>(pts.size()), colour, closed ? ImDrawFlags_Closed : ImDrawFlags_None,
                    width);
}

void line(ImDrawList* list, ImVec2 a, ImVec2 b, ImVec2 c, float s, ImU32 colour, float width) {
  polyline(list, {a, b}, c, s, colour, width);
}

void filled_round_rect(ImDrawList* list, ImVec2 centre, float w, float h, float rounding, ImVec2 c, float s,
                       ImU32 colour) {
  const ImVec2 min(c.x + s * (centre.x - w / 2), c.y + s * (centre.y - h / 2));
  const ImVec2 max(c.x + s * (centre.x + w / 2), c.y + s * (centre.y + h / 2));
  list->AddRectFilled(min, max, colour, rounding);
}

void paint_icon(ImDrawList* list, IconKind kind, ImVec2 c, float s, ImU32 colour) {
  // The stroke width for every outline, 1.7 grid units scaled.
  const float w = 1.7f * s;
  switch (kind) {
    case IconKind::LockOpen:
    case IconKind::LockClosed:
      paint_padlock(list, c.x, c.y, s, colour, kind == IconKind::LockClosed);
      break;
    case IconKind::Pin: {
      filled_round_rect(list, ImVec2(0, -7), 9, 3, std::trunc(1.5f * s), c, s, colour);
      const std::vector<ImVec2> quad = place_points({{-3, -5.5f}, {3, -5.5f}, {3.8f, 1}, {-3.8f, 1}}, c, s);
      list->AddConvexPolyFilled(quad.data(), static_cast<int>(quad.size()), colour);
      filled_round_rect(list, ImVec2(0, 2), 12, 2.6f, std::trunc(1.3f * s), c, s, colour);
      line(list, ImVec2(0, 3), ImVec2(0, 9.5f), c, s, colour, 1.8f * s);
      break;
    }
    case IconKind::Undo:
    case IconKind::Redo: {
      // d -1 mirrors the undo arrow left to right to make redo.
      const float d = kind == IconKind::Undo ? 1.0f : -1.0f;
      // For undo, the stroke rises from (6, 7) to (6, 1) and arcs over the top to (-6, 1). The V
      // below it, with its tip at (-6, 2), is the arrowhead.
      std::vector<ImVec2> arc{ImVec2(6 * d, 7)};
      for (ImVec2 p : arc_points(0, 180, ImVec2(0, 1), 6)) arc.emplace_back(p.x * d, p.y);
      polyline(list, arc, c, s, colour, w);
      polyline(list, {ImVec2(-9 * d, -2), ImVec2(-6 * d, 2), ImVec2(-3 * d, -2)}, c, s, colour, w);
      break;
    }
    case IconKind::Skip:
      // A circle of radius 8, crossed from its lower left to its upper right.
      polyline(list, arc_points(0, 360, ImVec2(0, 0), 8), c, s, colour, w);
      line(list, ImVec2(-5.7f, 5.7f), ImVec2(5.7f, -5.7f), c, s, colour, w);
      break;
    case IconKind::AudioInputToggle: {
      // Each row is one vertical bar: its x, then the y of its top end and of its bottom end.
      const float bars[5][3] = {{-7.5f, -3, 3}, {-3.75f, -8, 8}, {0, -5, 5}, {3.75f, -9, 9}, {7.5f, -4, 4}};
      for (const auto& b : bars) line(list, ImVec2(b[0], b[1]), ImVec2(b[0], b[2]), c, s, colour, w);
      break;
    }
    case IconKind::CueToolbarToggle:
      polyline(list, {ImVec2(-9, -7.5f), ImVec2(9, -7.5f), ImVec2(9, 7.5f), ImVec2(-9, 7.5f)}, c, s, colour, w, true);
      // Fills the top band of the frame, from -7.5 to -3.
      list->AddRectFilled(ImVec2(c.x - 9 * s, c.y - 7.5f * s), ImVec2(c.x + 9 * s, c.y - 3 * s), colour);
      line(list, ImVec2(-9, 1.5f), ImVec2(9, 1.5f), c, s, colour, w);
      line(list, ImVec2(-9, 5), ImVec2(9, 5), c, s, colour, w);
      break;
    case IconKind::LogToggle:
      for (float y : {-6.0f, 0.0f, 6.0f}) {
        line(list, ImVec2(-9, y), ImVec2(-5.5f, y), c, s, colour, w);
        line(list, ImVec2(-2.5f, y), ImVec2(9, y), c, s, colour, w);
      }
      break;
  }
}

}  // namespace

ui::Response icon_button(const char* id_text, IconKind kind, bool active, Rgba accent, bool clickable, float side) {
  ui::Response r;
  // s is side / 36: with a side of 36 the grid maps one unit to one point, so an icon spans about
  // 18 of the 36 points.
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 size(side, side);
  if (clickable) {
    r.clicked = ImGui::InvisibleButton(id_text, size);
    // A double-click is read from the mouse while the item is hovered, apart from what
    // InvisibleButton returns.
    r.double_clicked = ImGui::IsItemHovered() && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  } else {
    // Hover only: an item with an identity that takes no clicks.
    ImGui::PushID(id_text);
    ImGui::Dummy(size);
    ImGui::PopID();
  }
  // AllowWhenDisabled lets hover be seen even when the item is disabled.
  r.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  // Recorded as enabled only when it takes clicks, with "active" as its text while active.
  if (ui::recording()) ui::record_last_item("icon", id_text, clickable, active ? "active" : "");

  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 max(min.x + side, min.y + side);
  Rgba icon = palette::idle;
  // The checks run in order, so an active, clickable icon keeps its accent fill while hovered.
  if (clickable && active) {
    list->AddRectFilled(min, max, accent.styled(), kWidgetRounding);
    icon = palette::on_accent_icon;
  } else if (clickable && r.hovered) {
    list->AddRectFilled(min, max, palette::hover_fill.styled(), kWidgetRounding);
    icon = palette::text_main;
  } else if (clickable) {
    icon = palette::text_dim;
  } else if (active) {
    // The accent at half strength: premultiplied channels halved, so the
    // same colour at half opacity.
    list->AddRectFilled(min, max, accent.with_alpha(128).styled(), kWidgetRounding);
    icon = palette::on_accent_icon;
  }
  const ImVec2 centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
  paint_icon(list, kind, centre, side / 36.0f, icon.styled());
  return r;
}

ui::Response toggle_switch(const char* id_text, bool& flag) {
  ui::Response r;
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 size(46.0f, 22.0f);
  // A click flips `flag` here, before it is recorded and painted, so both show the new state in
  // the same frame.
  if (ImGui::InvisibleButton(id_text, size)) {
    flag = !flag;
    r.clicked = true;
    r.changed = true;
  }
  r.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  if (ui::recording()) ui::record_last_item("toggle", id_text, true, flag ? "on" : "off");
  // The theme's animation time is zero: the switch stands at its end state.
  const float t = flag ? 1.0f : 0.0f;
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 max(min.x + size.x, min.y + size.y);
  // A rounding of 11, half the 22-point height, makes the track's ends round.
  list->AddRectFilled(min, max, toggle_track_colour(t).styled(), 11.0f);
  // The knob's centre sits 11 points inside the track's left end when off (min.x + 11) and right
  // end when on (min.x + 35).
  const float knob_x = (min.x + 11.0f) * (1.0f - t) + (max.x - 11.0f) * t;
  list->AddCircleFilled(ImVec2(knob_x, (min.y + max.y) * 0.5f), 8.0f, toggle_knob_colour(t).styled(), 24);
  return r;
}

ui::Response input_number_label(int index) {
  ui::Response r;
  // Numbers are shown from one: index 0 reads "LTC 1".
  const std::string label = "LTC " + std::to_string(index + 1);
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 size(46.0f, 30.0f);
  ImGui::PushID(index);
  ImGui::Dummy(size);
  ImGui::PopID();
  r.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  if (ui::recording()) ui::record_last_item("text", label, true, label, palette::accent.u32());
  const FontId font{FontFamily::Proportional, kTextBody};
  const ImVec2 text = text_size(font, label);
  // Centres the label in the 30-point height: a text 16 points tall starts 7 points below the
  // item's top.
  draw_text(ImGui::GetWindowDrawList(), font, ImVec2(min.x, min.y + (size.y - text.y) * 0.5f),
            palette::accent.styled(), label);
  return r;
}

}  // namespace orvane
