#pragma once

// The program's one look: a dark theme with a mint accent, whatever the
// system's setting, and the named colours the panels paint with.

#include <imgui.h>

#include <cstdint>

namespace orvane {

// A colour in sRGB with straight alpha. Premultiplied colours of the design
// ("white at alpha 7") are written here with their straight alpha.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;

  constexpr ImU32 u32() const {
    return (static_cast<ImU32>(a) << IM_COL32_A_SHIFT) | (static_cast<ImU32>(b) << IM_COL32_B_SHIFT) |
           (static_cast<ImU32>(g) << IM_COL32_G_SHIFT) | (static_cast<ImU32>(r) << IM_COL32_R_SHIFT);
  }
  ImVec4 vec4() const { return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f); }
  constexpr Rgba with_alpha(std::uint8_t alpha) const { return Rgba{r, g, b, alpha}; }
  // The colour at the current style alpha (dimmed rows, disabled scopes).
  ImU32 styled() const { return ImGui::GetColorU32(vec4()); }
  constexpr bool operator==(const Rgba&) const = default;
};

constexpr Rgba rgb(std::uint32_t hex, std::uint8_t alpha = 255) {
  return Rgba{static_cast<std::uint8_t>((hex >> 16) & 0xFF), static_cast<std::uint8_t>((hex >> 8) & 0xFF),
              static_cast<std::uint8_t>(hex & 0xFF), alpha};
}

namespace palette {

inline constexpr Rgba panel_bg = rgb(0x0E0F12);
inline constexpr Rgba window_bg = rgb(0x16181D);
inline constexpr Rgba field_bg = rgb(0x1D2027);
inline constexpr Rgba hover_fill = rgb(0x272B34);
inline constexpr Rgba press_fill = rgb(0x2E333D);
inline constexpr Rgba line_stroke = rgb(0x262A32);
inline constexpr Rgba text_main = rgb(0xE8EAEE);
inline constexpr Rgba text_dim = rgb(0x8B92A1);
inline constexpr Rgba accent = rgb(0x7CF2C8);
inline constexpr Rgba selection_fill = rgb(0x2B5D4C);
inline constexpr Rgba warn = rgb(0xF54A21);
inline constexpr Rgba danger = rgb(0xF87171);
inline constexpr Rgba live = rgb(0x00DFC2);
inline constexpr Rgba idle = rgb(0x3A3F4A);
inline constexpr Rgba on_accent_text = rgb(0x0B1F18);
inline constexpr Rgba on_accent_icon = rgb(0x1A1405);

// The toolkit's strong text colour ("strong" text is a colour, not a weight).
inline constexpr Rgba strong_text = rgb(0xFFFFFF);

}  // namespace palette

// The frame every floating window shares, and the modal dialogs'.
namespace window_frame {
inline constexpr Rgba fill = palette::window_bg;
inline constexpr Rgba stroke = rgb(0x3A404C);
inline constexpr float stroke_width = 1.0f;
inline constexpr float rounding = 14.0f;
inline constexpr float margin = 20.0f;
inline constexpr float modal_margin = 24.0f;
inline const ImVec2 shadow_offset{0.0f, 10.0f};
inline constexpr float shadow_blur = 32.0f;
inline constexpr Rgba shadow = rgb(0x000000, 150);
inline constexpr Rgba backdrop = rgb(0x000000, 170);
}  // namespace window_frame

// Style values.
inline constexpr float kInteractHeight = 30.0f;
inline constexpr float kWidgetRounding = 7.0f;
inline const ImVec2 kItemSpacing{8.0f, 8.0f};
inline const ImVec2 kButtonMargin{11.0f, 5.0f};
// The margin inside every popup list and menu, the same on all sides.
inline const ImVec2 kPopupPadding{8.0f, 8.0f};

// The dark style, installed once before the settings are loaded; also
// installs the fonts.
void apply_theme();

// Vertical frame padding that makes a widget of `font_size` text exactly the
// interactive height.
inline float interact_padding_y(float font_size) { return (kInteractHeight - font_size) * 0.5f; }

// Sets the style's frame padding so that a field, combo box or drag value in
// the default font is the interactive height: the font's height is known
// only once the fonts are built. Called at the start of every frame.
void fit_frame_padding();

}  // namespace orvane
