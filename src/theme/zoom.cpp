#include "theme/zoom.h"

#include <algorithm>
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

float pixels_per_point(const ImGuiIO& io) {
  if (!(io.DisplaySize.x > 0.0f)) return 1.0f;
  const float pixels = std::floor(io.DisplaySize.x * io.DisplayFramebufferScale.x);
  return pixels > 0.0f ? pixels / io.DisplaySize.x : 1.0f;
}

namespace {

// One axis of a glyph quad, from `lo` to `hi` in pixels, whose texture spans
// `texels`.
void snap_span(float& lo, float& hi, float texels) {
  const float length = hi - lo;
  if (std::fabs(length - texels) < 0.01f) {
    const float shift = std::round(lo) - lo;
    lo += shift;
    hi += shift;
    return;
  }
  // A pixel is drawn when its centre lies inside the span; one on an edge
  // may or may not be, so it does not count.
  constexpr float kEdge = 1.0f / 64.0f;
  const float first_centre = std::floor(lo + kEdge - 0.5f) + 1.5f;
  if (first_centre < hi - kEdge) return;
  lo = std::floor((lo + hi) * 0.5f);
  hi = lo + 1.0f;
}

}  // namespace

void snap_text_to_pixels(ImDrawData* data) {
  if (!data || !data->Valid || !(data->DisplaySize.x > 0.0f) || !(data->DisplaySize.y > 0.0f)) return;
  const ImFontAtlas* atlas = ImGui::GetIO().Fonts;
  if (!atlas || !(atlas->Flags & ImFontAtlasFlags_NoBakedLines) || atlas->TexWidth <= 0 || atlas->TexHeight <= 0) {
    return;
  }
  const ImVec2 white = atlas->TexUvWhitePixel;
  const ImTextureID texture = atlas->TexID;
  // Points to pixels, as the renderer maps them.
  const ImVec2 scale(std::floor(data->DisplaySize.x * data->FramebufferScale.x) / data->DisplaySize.x,
                     std::floor(data->DisplaySize.y * data->FramebufferScale.y) / data->DisplaySize.y);
  const ImVec2 origin = data->DisplayPos;
  const auto textured = [&](const ImDrawVert& v) { return v.uv.x != white.x || v.uv.y != white.y; };
  for (int l = 0; l < data->CmdListsCount; ++l) {
    ImDrawList* list = data->CmdLists[l];
    for (const ImDrawCmd& cmd : list->CmdBuffer) {
      if (cmd.UserCallback || cmd.TextureId != texture || cmd.ElemCount == 0) continue;
      // The vertices this command draws.
      unsigned first = ~0u, last = 0;
      for (unsigned i = 0; i < cmd.ElemCount; ++i) {
        const unsigned v = cmd.VtxOffset + list->IdxBuffer[static_cast<int>(cmd.IdxOffset + i)];
        first = std::min(first, v);
        last = std::max(last, v);
      }
      // A glyph is a rectangle of four vertices: top-left, top-right,
      // bottom-right, bottom-left, each with its texture corner.
      for (unsigned i = first; i + 3 <= last;) {
        ImDrawVert* q = &list->VtxBuffer[static_cast<int>(i)];
        const bool glyph = textured(q[0]) && textured(q[1]) && textured(q[2]) && textured(q[3]) &&
                           q[0].pos.y == q[1].pos.y && q[1].pos.x == q[2].pos.x && q[2].pos.y == q[3].pos.y &&
                           q[3].pos.x == q[0].pos.x && q[0].uv.y == q[1].uv.y && q[1].uv.x == q[2].uv.x;
        if (!glyph) {
          ++i;
          continue;
        }
        float x0 = (q[0].pos.x - origin.x) * scale.x, x1 = (q[2].pos.x - origin.x) * scale.x;
        float y0 = (q[0].pos.y - origin.y) * scale.y, y1 = (q[2].pos.y - origin.y) * scale.y;
        snap_span(x0, x1, (q[2].uv.x - q[0].uv.x) * static_cast<float>(atlas->TexWidth));
        snap_span(y0, y1, (q[2].uv.y - q[0].uv.y) * static_cast<float>(atlas->TexHeight));
        const float left = x0 / scale.x + origin.x, right = x1 / scale.x + origin.x;
        const float top = y0 / scale.y + origin.y, bottom = y1 / scale.y + origin.y;
        q[0].pos = ImVec2(left, top);
        q[1].pos = ImVec2(right, top);
        q[2].pos = ImVec2(right, bottom);
        q[3].pos = ImVec2(left, bottom);
        i += 4;
      }
    }
  }
}

}  // namespace orvane
