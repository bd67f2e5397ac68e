#include "theme/ui.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <charconv>
#include <system_error>
#include <unordered_map>

namespace orvane::ui {
namespace {

ItemRecorder* g_recorder = nullptr;

}  // namespace

void set_item_recorder(ItemRecorder* recorder) { g_recorder = recorder; }
bool recording() { return g_recorder != nullptr; }

void add_recorded_item(RecordedItem item) {
  if (!g_recorder) return;
  // An item inside a disabled scope cannot be used, whatever it was asked.
  if (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) item.enabled = false;
  g_recorder->add(std::move(item));
}

std::string_view visible_label(std::string_view id_text) {
  const std::size_t hashes = id_text.find("##");
  return hashes == std::string_view::npos ? id_text : id_text.substr(0, hashes);
}

void record_last_item(std::string_view kind, std::string_view id_text, bool enabled, std::string_view text,
                      ImU32 colour) {
  if (!g_recorder) return;
  RecordedItem item;
  item.kind = kind;
  item.label = visible_label(id_text);
  item.id_text = id_text;
  item.id = ImGui::GetItemID();
  item.min = ImGui::GetItemRectMin();
  item.max = ImGui::GetItemRectMax();
  item.enabled = enabled && !(GImGui->LastItemData.InFlags & ImGuiItemFlags_Disabled);
  item.text = text;
  item.colour = colour;
  g_recorder->add(std::move(item));
}

void text(std::string_view content, Rgba colour, float size) {
  FontScope font(FontFamily::Proportional, size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour.vec4());
  ImGui::TextUnformatted(content.data(), content.data() + content.size());
  ImGui::PopStyleColor();
  if (g_recorder) record_last_item("text", content, true, content, colour.u32());
}

void text_wrapped(std::string_view content, Rgba colour, float size) {
  FontScope font(FontFamily::Proportional, size);
  ImGui::PushStyleColor(ImGuiCol_Text, colour.vec4());
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(content.data(), content.data() + content.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  if (g_recorder) record_last_item("text", content, true, content, colour.u32());
}

void hover_text(std::string_view content) {
  if (!ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) return;
  // The last item's place, before the tooltip window becomes the last item.
  RecordedItem item;
  if (g_recorder) {
    item.kind = "tooltip";
    item.id = ImGui::GetItemID();
    item.min = ImGui::GetItemRectMin();
    item.max = ImGui::GetItemRectMax();
    item.text = content;
  }
  ImGui::BeginTooltip();
  {
    FontScope font(FontFamily::Proportional, kTextBody);
    ImGui::PushTextWrapPos(ImGui::GetFontSize() * 30.0f);
    ImGui::TextUnformatted(content.data(), content.data() + content.size());
    ImGui::PopTextWrapPos();
  }
  ImGui::EndTooltip();
  if (g_recorder) g_recorder->add(std::move(item));
}

Response button(const char* id_text, bool enabled, ImVec2 size) {
  Response r;
  FontScope font(FontFamily::Proportional, kTextButton);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(kButtonMargin.x, interact_padding_y(ImGui::GetFontSize())));
  ImGui::BeginDisabled(!enabled);
  r.clicked = ImGui::Button(id_text, size) && enabled;
  ImGui::EndDisabled();
  ImGui::PopStyleVar();
  r.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  if (g_recorder) record_last_item("button", id_text, enabled);
  return r;
}

namespace {

// The key under which a window remembers the last frame in which field `id`
// was drawn being edited, and whether it was changed meanwhile.
ImGuiID editing_key(ImGuiID id) { return ImHashStr("##typed-field", 0, id); }
ImGuiID edited_key(ImGuiID id) { return ImHashStr("##typed-field-edited", 0, id); }

}  // namespace

bool field_editing(ImGuiID id) {
  const int frame = ImGui::GetStateStorage()->GetInt(editing_key(id), -1);
  return frame >= 0 && frame >= ImGui::GetFrameCount() - 1;
}

FieldLeave leave_field(bool changed) {
  const ImGuiContext& g = *GImGui;
  const ImGuiID id = g.LastItemData.ID;
  ImGuiStorage* storage = ImGui::GetStateStorage();
  const bool was_editing = field_editing(id);
  const bool active = g.ActiveId == id;
  FieldLeave leave;
  leave.left = was_editing && !active;
  leave.edited = (was_editing && storage->GetBool(edited_key(id))) || changed;
  leave.enabled = !(g.LastItemData.InFlags & ImGuiItemFlags_Disabled);
  storage->SetInt(editing_key(id), active ? g.FrameCount : -1);
  storage->SetBool(edited_key(id), active && leave.edited);
  return leave;
}

void keep_typed(ImGuiID id, std::string& buffer, std::string_view stored) {
  if (ImGui::GetActiveID() != id && !field_editing(id)) buffer.assign(stored);
}

std::string& typed_buffer(ImGuiID id, std::string_view stored) {
  // One buffer per field of the process, used only while the field is
  // edited; the fields are few and fixed.
  static std::unordered_map<ImGuiID, std::string> buffers;
  std::string& buffer = buffers[id];
  keep_typed(id, buffer, stored);
  return buffer;
}

FieldResponse input_text(const char* id_text, std::string& buffer, float width, bool enabled,
                         ImGuiInputTextFlags flags) {
  FieldResponse r;
  ImGui::BeginDisabled(!enabled);
  if (width > 0) ImGui::SetNextItemWidth(width);
  r.changed = ImGui::InputText(id_text, &buffer, flags);
  ImGui::EndDisabled();
  r.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  r.active = ImGui::IsItemActive();
  r.leave = leave_field(r.changed);
  if (g_recorder) record_last_item("input", id_text, enabled, buffer);
  return r;
}

Response typed_text(const char* id_text, std::string& value, float width, bool enabled) {
  std::string& buffer = typed_buffer(ImGui::GetID(id_text), value);
  const FieldResponse field = input_text(id_text, buffer, width, enabled);
  Response r;
  r.hovered = field.hovered;
  if (field.leave.left && field.leave.enabled && buffer != value) {
    value = buffer;
    r.changed = true;
  }
  return r;
}

Response typed_number(const char* id_text, std::int64_t& value, std::int64_t min, std::int64_t max, float width,
                      bool enabled) {
  std::string& buffer = typed_buffer(ImGui::GetID(id_text), std::to_string(value));
  const FieldResponse field = input_text(id_text, buffer, width, enabled, ImGuiInputTextFlags_CharsDecimal);
  Response r;
  r.hovered = field.hovered;
  if (!field.leave.left || !field.leave.enabled) return r;

  std::string_view typed = buffer;
  while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  if (!typed.empty() && typed.front() == '+') typed.remove_prefix(1);
  std::int64_t number = 0;
  const auto [end, ec] = std::from_chars(typed.data(), typed.data() + typed.size(), number);
  if (typed.empty() || end != typed.data() + typed.size()) return r;
  if (ec == std::errc::result_out_of_range) {
    number = typed.front() == '-' ? min : max;
  } else if (ec != std::errc()) {
    return r;
  }
  number = std::clamp(number, min, max);
  if (number != value) {
    value = number;
    r.changed = true;
  }
  return r;
}

Response checkbox(const char* id_text, bool& value, bool enabled) {
  Response r;
  ImGui::BeginDisabled(!enabled);
  r.changed = ImGui::Checkbox(id_text, &value);
  r.clicked = r.changed;
  ImGui::EndDisabled();
  r.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  if (g_recorder) record_last_item("checkbox", id_text, enabled, value ? "on" : "off");
  return r;
}

bool menu_item(const char* id_text, std::string_view shortcut, bool enabled, bool selected) {
  const std::string keys(shortcut);
  const bool clicked = ImGui::MenuItem(id_text, keys.empty() ? nullptr : keys.c_str(), selected, enabled);
  if (g_recorder) record_last_item("menu-item", id_text, enabled);
  return clicked && enabled;
}

bool begin_menu(const char* id_text, bool enabled) {
  // An open menu makes its list the current window: its own place is
  // estimated from where it starts.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImGuiID id = ImGui::GetID(id_text);
  const std::string_view shown = visible_label(id_text);
  const ImVec2 label = ImGui::CalcTextSize(shown.data(), shown.data() + shown.size());
  const float h = ImGui::GetFrameHeight();
  const bool open = ImGui::BeginMenu(id_text, enabled);
  if (g_recorder) {
    if (!open) {
      record_last_item("menu", id_text, enabled);
    } else {
      RecordedItem item;
      item.kind = "menu";
      item.label = shown;
      item.id_text = id_text;
      item.id = id;
      item.min = at;
      item.max = ImVec2(at.x + label.x + ImGui::GetStyle().ItemSpacing.x, at.y + h);
      item.enabled = enabled;
      add_recorded_item(std::move(item));
    }
  }
  return open;
}

bool begin_combo(const char* id_text, std::string_view preview, float width, bool enabled) {
  const std::string shown(preview);
  if (!enabled) ImGui::BeginDisabled();
  if (width > 0) ImGui::SetNextItemWidth(width);
  // An open combo box makes its list the current window, so its own place is
  // taken before.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float w = width > 0 ? width : ImGui::CalcItemWidth();
  const ImGuiID id = ImGui::GetID(id_text);
  const float h = ImGui::GetFrameHeight();
  const bool disabled_scope = (GImGui->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
  bool open = ImGui::BeginCombo(id_text, shown.c_str());
  if (g_recorder) {
    RecordedItem item;
    item.kind = "combo";
    item.label = visible_label(id_text);
    item.id_text = id_text;
    item.id = id;
    item.min = at;
    item.max = ImVec2(at.x + w, at.y + h);
    item.enabled = enabled && !disabled_scope;
    item.text = shown;
    g_recorder->add(std::move(item));
  }
  if (open && !enabled) {
    // A disabled combo box does not open; one left open when it became
    // disabled closes.
    ImGui::EndCombo();
    open = false;
  }
  if (!enabled) ImGui::EndDisabled();
  return open;
}

bool selectable(const char* id_text, bool selected, bool enabled) {
  const ImGuiSelectableFlags flags = enabled ? 0 : ImGuiSelectableFlags_Disabled;
  const bool clicked = ImGui::Selectable(id_text, selected, flags);
  if (g_recorder) record_last_item("item", id_text, enabled);
  return clicked && enabled;
}

void escape_closes_popup() {
  ImGuiContext& g = *GImGui;
  if (g.OpenPopupStack.Size == 0 || !ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false)) return;
  // Everything above the top-most modal dialog closes: a menu with its
  // submenus, a list, a popup.
  int keep = 0;
  for (int i = 0; i < g.OpenPopupStack.Size; ++i) {
    const ImGuiWindow* window = g.OpenPopupStack[i].Window;
    if (window && (window->Flags & ImGuiWindowFlags_Modal)) keep = i + 1;
  }
  if (keep < g.OpenPopupStack.Size) ImGui::ClosePopupToLevel(keep, true);
}

void space(ImVec2 size) { ImGui::Dummy(size); }

}  // namespace orvane::ui
