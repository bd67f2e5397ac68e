#include "theme/zoom.h"

#include <cmath>

namespace orvane {

void apply_zoom(ImGuiIO& io, float zoom) {
  if (!(zoom > 0.0f) || zoom == 1.0f) return;
  const ImVec2 pixels(std::round(io.DisplaySize.x * io.DisplayFramebufferScale.x),
                      std::round(io.DisplaySize.y * io.DisplayFramebufferScale.y));
  io.DisplaySize = ImVec2(io.DisplaySize.x / zoom, io.DisplaySize.y / zoom);
  // The renderer takes the framebuffer's size as display × scale, cut to a
  // whole pixel: a quarter pixel more keeps a rounding error from losing the
  // last row or column.
  if (io.DisplaySize.x > 0.0f) io.DisplayFramebufferScale.x = (pixels.x + 0.25f) / io.DisplaySize.x;
  if (io.DisplaySize.y > 0.0f) io.DisplayFramebufferScale.y = (pixels.y + 0.25f) / io.DisplaySize.y;
  if (ImGui::IsMousePosValid(&io.MousePos)) io.MousePos = ImVec2(io.MousePos.x / zoom, io.MousePos.y / zoom);
}

}  // namespace orvane
