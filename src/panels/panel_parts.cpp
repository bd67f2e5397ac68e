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
  r.leave = ui::leave_field(r.changed);
  if (ui::recording()) ui::record_last_item("input", id_text, enabled, buffer);
  return r;
}

bool begin_picker(const char* id_text, std::string_view preview, float width, bool enabled) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float height = ImGui::GetFrameHeight();
  const ImGuiStyle& style = ImGui::GetStyle();
  // Taken before the list may open and become the current window.
  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImGuiID id = ImGui::GetID(id_text);

  // Only a disabled picker pushes the disabled state: an open list is a
  // window of its own and must see the state it was opened in.
  if (!enabled) ImGui::BeginDisabled();
  ImGui::SetNextItemWidth(width);
  bool open = ImGui::BeginCombo(id_text, "", ImGuiComboFlags_NoArrowButton);

  const float arrow = 8.0f;
  const float right = at.x + width - style.FramePadding.x;
  const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
  const ImVec4 clip(at.x, at.y, right - arrow - 4.0f, at.y + height);
  const std::string text(preview);
  list->AddText(ImGui::GetFont(), ImGui::GetFontSize(),
                ImVec2(at.x + style.FramePadding.x, at.y + (height - ImGui::GetFontSize()) * 0.5f), colour,
                text.c_str(), text.c_str() + text.size(), 0.0f, &clip);
  const float cy = at.y + height * 0.5f;
  list->AddTriangleFilled(ImVec2(right - arrow, cy - arrow * 0.3f), ImVec2(right, cy - arrow * 0.3f),
                          ImVec2(right - arrow * 0.5f, cy + arrow * 0.35f), colour);

  if (ui::recording()) {
    ui::RecordedItem item;
    item.kind = "combo";
    item.label = ui::visible_label(id_text);
    item.id_text = id_text;
    item.id = id;
    item.min = at;
    item.max = ImVec2(at.x + width, at.y + height);
    item.enabled = enabled;
    item.text = text;
    // Recorded through the recorder the shared widgets use.
    ui::add_recorded_item(std::move(item));
  }
  if (open && !enabled) {
    // A list left open when the picker became disabled closes.
    ImGui::EndCombo();
    open = false;
  }
  if (!enabled) ImGui::EndDisabled();
  return open;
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
