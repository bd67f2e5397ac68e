#pragma once

// The GUI's zoom. Dear ImGui has no zoom factor of its own: the host scales
// each frame's input instead, after the platform backend has filled it in
// screen units and before the frame begins.

#include <imgui.h>

namespace orvane {

// Turns this frame's input from screen units into points at `zoom`: the
// display is 1/zoom times as many points, each point covers `zoom` times as
// many framebuffer pixels, and the mouse position is divided by the zoom.
// Nothing changes at zoom 1. The host passes the zoom times the display's
// own scale, so that a point is as large on every display.
void apply_zoom(ImGuiIO& io, float zoom);

// How many framebuffer pixels one point covers across, as the renderer maps
// the display onto the framebuffer (whole pixels wide).
float pixels_per_point(const ImGuiIO& io);

// Moves every glyph the frame drew onto whole framebuffer pixels: a glyph
// drawn one texel to one pixel is shifted (by less than half a pixel) so
// that each texel falls on one pixel, and any other glyph is made to cover
// at least one pixel's centre each way, so that no glyph, however thin
// (a dash is one texel high), falls between pixel centres and vanishes.
// Runs between Render and the renderer; needs an atlas built without
// textured lines.
void snap_text_to_pixels(ImDrawData* data);

}  // namespace orvane
