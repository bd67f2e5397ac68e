#pragma once

// The GUI's zoom. Dear ImGui has no zoom factor of its own: the host scales
// each frame's input instead, after the platform backend has filled it in
// screen units and before the frame begins.

#include <imgui.h>

namespace orvane {

// Turns this frame's input from screen units into points at `zoom`: the
// display is 1/zoom times as many points, each point covers `zoom` times as
// many framebuffer pixels, and the mouse position is divided by the zoom.
// The fonts stay as built and are drawn scaled, so a zoom change never
// rebuilds them. Nothing changes at zoom 1.
void apply_zoom(ImGuiIO& io, float zoom);

}  // namespace orvane
