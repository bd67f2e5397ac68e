#pragma once

// What text drawing reads of the atlas (theme code only): the fonts baked
// for each family and size. The atlas itself is built in font_atlas.cpp and
// driven through theme/fonts.h.

#include <imgui.h>

#include "theme/fonts.h"

namespace orvane {

// One family baked at one size.
struct Bake {
  FontFamily family;
  float size;  // the em, in points
  ImFont* font = nullptr;
};

// The bake of `family` at `size`, else the nearest: the smallest baked size
// above `size` (drawn scaled down), else the largest one; none before the
// first build. A size not baked yet is baked from the next frame on (the
// timecode's excepted).
const Bake* nearest_bake(FontFamily family, float size);

}  // namespace orvane
