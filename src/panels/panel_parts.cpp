#include "panels/panel_parts.h"

#include <imgui_stdlib.h>

#include "theme/widgets.h"

namespace orvane::panel {

void begin_column(std::string_view caption) {
  ImGui::BeginGroup();
  caption_label(caption);
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 2.0f - ImGui::GetStyle().ItemSpacing.y);
}

void end_column(bool last) {
  ImGui::EndGroup();
  if (!last) ImGui::SameLine();
}

void slot_text(std::string_view text, Rgba colour, float size, float height) {
  const FontId font{FontFamily::Proportional, size};
  const ImVec2 extent = text_size(font, text);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(extent.x, height));
  draw_text(ImGui::GetWindowDrawList(), font, ImVec2(at.x, at.y + (height - extent.y) * 0.5f), colour.styled(),
            text);
  if (ui::recording()) ui::record_last_item("text", text, true, text, colour.u32());
}

ui::FieldResponse hinted_field(const char* id_text, std::string& buffer, const char* hint, ImVec2 size,
                               bool enabled) {
  ui::FieldResponse r;
  FieldHeight height(size.y);
  ImGui::BeginDisabled(!enabled);
  ImGui::SetNextItemWidth(size.x);
  r.changed = ImGui::InputTextWithHint(id_text, hint, &buffer);
  ImGui::EndDisabled();
  r.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  r.active = ImGui::IsItemActive();
  r.deactivated = ImGui::IsItemDeactivated();
  r.deactivated_after_edit = ImGui::IsItemDeactivatedAfterEdit();
  if (ui::recording()) ui::record_last_item("input", id_text, enabled, buffer);
  return r;
}

FieldHeight::FieldHeight(float height) {
  const ImGuiStyle& style = ImGui::GetStyle();
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      ImVec2(style.FramePadding.x, (height - ImGui::GetFontSize()) * 0.5f));
}

FieldHeight::~FieldHeight() { ImGui::PopStyleVar(); }

void vspace(float height) {
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + height - ImGui::GetStyle().ItemSpacing.y);
}

}  // namespace orvane::panel
