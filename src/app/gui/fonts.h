#pragma once

#include <imgui.h>

namespace orvane {

// Loads the body font (a CJK-capable sans-serif found through fontconfig,
// with the glyphs of every translated text) and the large timecode font.
// Font problems are reported on standard error and stop nothing.
void install_fonts();

// The large font of the timecode display (the default font when none loaded).
ImFont* timecode_font();

}  // namespace orvane
