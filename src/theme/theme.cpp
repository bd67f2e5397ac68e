#include "theme/theme.h"

namespace orvane::theme {

ImVec4 color(unsigned rgb, int alpha) {
  return ImVec4(static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
                static_cast<float>(rgb & 0xFF) / 255.0f, static_cast<float>(alpha) / 255.0f);
}

void apply_theme() {
  ImGui::StyleColorsDark();
  ImGuiStyle& style = ImGui::GetStyle();
  style.WindowRounding = 0.0f;
  style.FrameRounding = 7.0f;
  style.ItemSpacing = ImVec2(8.0f, 8.0f);
  style.WindowBorderSize = 0.0f;
  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = color(kTextMain);
  c[ImGuiCol_TextDisabled] = color(kTextDim);
  c[ImGuiCol_WindowBg] = color(kPanelBg);
  c[ImGuiCol_ChildBg] = color(kWindowBg);
  c[ImGuiCol_FrameBg] = color(kFieldBg);
}

}  // namespace orvane::theme
