/*
 * Sets up the program's single dark look. apply_theme asks for the fonts first, then starts from
 * ImGui's dark colours, overrides them with the palette and window_frame values, and sets
 * rounding, borders, spacing and padding. fit_frame_padding later corrects the vertical frame
 * padding once the built font's real size is known.
 */
#include "theme/theme.h"

#include <algorithm>

#include "theme/fonts.h"

namespace orvane {

void apply_theme() {
  // This only asks for the atlas; it is built later, between frames.
  install_fonts();

  // Sets every colour to ImGui's dark defaults; any colour not overridden below keeps its default.
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  ImVec4* c = style.Colors;
  using namespace palette;

  c[ImGuiCol_Text] = text_main.vec4();
  c[ImGuiCol_TextDisabled] = text_dim.vec4();
  c[ImGuiCol_WindowBg] = panel_bg.vec4();
  // Child regions get no fill of their own, so the panel behind them shows through.
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = window_bg.vec4();
  c[ImGuiCol_MenuBarBg] = panel_bg.vec4();
  c[ImGuiCol_Border] = window_frame::stroke.vec4();
  c[ImGuiCol_BorderShadow] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_FrameBg] = field_bg.vec4();
  c[ImGuiCol_FrameBgHovered] = hover_fill.vec4();
  c[ImGuiCol_FrameBgActive] = press_fill.vec4();
  c[ImGuiCol_TitleBg] = window_bg.vec4();
  c[ImGuiCol_TitleBgActive] = window_bg.vec4();
  c[ImGuiCol_TitleBgCollapsed] = window_bg.vec4();
  c[ImGuiCol_Button] = field_bg.vec4();
  c[ImGuiCol_ButtonHovered] = hover_fill.vec4();
  c[ImGuiCol_ButtonActive] = press_fill.vec4();
  c[ImGuiCol_Header] = selection_fill.vec4();
  c[ImGuiCol_HeaderHovered] = hover_fill.vec4();
  c[ImGuiCol_HeaderActive] = press_fill.vec4();
  c[ImGuiCol_CheckMark] = rgb(0xB4B4B4).vec4();
  c[ImGuiCol_SliderGrab] = rgb(0xB4B4B4).vec4();
  c[ImGuiCol_SliderGrabActive] = rgb(0xFFFFFF).vec4();
  c[ImGuiCol_Separator] = line_stroke.vec4();
  c[ImGuiCol_SeparatorHovered] = line_stroke.vec4();
  c[ImGuiCol_SeparatorActive] = line_stroke.vec4();
  c[ImGuiCol_ResizeGrip] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_ResizeGripHovered] = hover_fill.vec4();
  c[ImGuiCol_ResizeGripActive] = press_fill.vec4();
  c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_ScrollbarGrab] = hover_fill.vec4();
  c[ImGuiCol_ScrollbarGrabHovered] = press_fill.vec4();
  c[ImGuiCol_ScrollbarGrabActive] = press_fill.vec4();
  c[ImGuiCol_TextSelectedBg] = selection_fill.vec4();
  c[ImGuiCol_NavHighlight] = accent.vec4();
  c[ImGuiCol_ModalWindowDimBg] = window_frame::backdrop.vec4();
  c[ImGuiCol_TableBorderLight] = line_stroke.vec4();
  c[ImGuiCol_TableBorderStrong] = line_stroke.vec4();
  c[ImGuiCol_TableRowBgAlt] = window_bg.vec4();

  style.FrameRounding = kWidgetRounding;
  style.GrabRounding = kWidgetRounding;
  style.ChildRounding = 0.0f;
  style.PopupRounding = 6.0f;
  style.WindowRounding = window_frame::rounding;
  style.ScrollbarRounding = kWidgetRounding;
  style.TabRounding = kWidgetRounding;
  style.FrameBorderSize = 0.0f;
  style.WindowBorderSize = window_frame::stroke_width;
  style.PopupBorderSize = 1.0f;
  style.ChildBorderSize = 0.0f;
  style.ItemSpacing = kItemSpacing;
  style.ItemInnerSpacing = ImVec2(8.0f, 8.0f);
  // With body text at 14, the padding is (30 − 14) / 2 = 8 a side, which makes a widget exactly
  // kInteractHeight tall.
  style.FramePadding = ImVec2(kButtonMargin.x, interact_padding_y(kTextBody));
  style.WindowPadding = ImVec2(window_frame::margin, window_frame::margin);
  style.WindowTitleAlign = ImVec2(0.0f, 0.5f);
  style.WindowMenuButtonPosition = ImGuiDir_None;
  style.ScrollbarSize = 10.0f;
  style.GrabMinSize = 10.0f;
  style.IndentSpacing = 18.0f;
  style.AntiAliasedLines = true;
  style.AntiAliasedFill = true;
}

void fit_frame_padding() {
  // Clamped so a font larger than kInteractHeight gets no padding rather than negative padding: a
  // size of 34 gives −2, which becomes 0.
  ImGui::GetStyle().FramePadding.y = std::max(0.0f, interact_padding_y(ImGui::GetFontSize()));
}

}  // namespace orvane
