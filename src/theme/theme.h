#pragma once

// The program's colours and the dark look of its widgets.

#include <imgui.h>

namespace orvane::theme {

// Palette, as 0xRRGGBB.
inline constexpr unsigned kPanelBg = 0x0E0F12;
inline constexpr unsigned kWindowBg = 0x16181D;
inline constexpr unsigned kFieldBg = 0x1D2027;
inline constexpr unsigned kTextMain = 0xE8EAEE;
inline constexpr unsigned kTextDim = 0x8B92A1;
inline constexpr unsigned kAccent = 0x7CF2C8;
inline constexpr unsigned kWarn = 0xF54A21;
inline constexpr unsigned kDanger = 0xF87171;
inline constexpr unsigned kLive = 0x00DFC2;

// The colour with an alpha of 0 to 255.
ImVec4 color(unsigned rgb, int alpha = 255);

// The dark theme, whatever the system's setting; animations off.
void apply_theme();

}  // namespace orvane::theme
