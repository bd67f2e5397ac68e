/*
 * Draws the layout pieces the settings panels share: captioned columns built from ImGui groups,
 * texts centred in a slot of fixed height, fields with a hint, and combo pickers whose closed face
 * is painted by hand. Texts are measured with text_size in the font they are drawn in, and cut
 * with cut_to_width or ui::fit_text; a cut text hands its whole form on for the hover text. Each
 * piece reserves its space with an ImGui item (Dummy, group, combo or field), so hover, SameLine
 * and the recorder see it as the last item. picker_text_room and picker_width_for take away and
 * add back the same padding, arrow, gap and ink slack.
 */
#include "panels/panel_parts.h"

#include <imgui_internal.h>

#include <cmath>

#include "theme/widgets.h"
#include "util/text_layout.h"

namespace orvane::panel {

void begin_column(std::string_view caption) {
  // Every column of a row starts at the row's top, whatever the controls
  // before it did to the line's text baseline.
  ImGui::GetCurrentWindow()->DC.CurrLineTextBaseOffset = 0.0f;
  ImGui::BeginGroup();
  caption_label(caption);
  // Takes the caption's trailing item spacing back so exactly 2 points separate caption and
  // control: with ItemSpacing.y of 4 the cursor moves up 2.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 2.0f - ImGui::GetStyle().ItemSpacing.y);
}

void end_column(bool last) {
  ImGui::EndGroup();
  // The last column ends the row; the others let the next column start on this line.
  if (!last) ImGui::SameLine();
}

void slot_text(std::string_view text, Rgba colour, float size, float height) {
  const FontId font{FontFamily::Proportional, size};
  const ImVec2 extent = text_size(font, text);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The Dummy is the item later hover and record calls see, as wide as the text and as high as the
  // slot; the text itself goes straight onto the draw list, e.g. a slot height of 20 and a text
  // height of 14 put the text 3 points below the slot's top.
  ImGui::Dummy(ImVec2(extent.x, height));
  draw_text(ImGui::GetWindowDrawList(), font, ImVec2(at.x, at.y + (height - extent.y) * 0.5f), colour.styled(),
            text);
  if (ui::recording()) ui::record_last_item("text", text, true, text, colour.u32());
}

bool slot_text_fitted(std::string_view text, Rgba colour, float size, float height, float max_width) {
  const FontId font{FontFamily::Proportional, size};
  // The measuring lambda uses the drawing font, so the cut text fits max_width in exactly the font
  // it is drawn in.
  const std::string shown = cut_to_width(text, max_width, [&font](std::string_view t) { return text_size(font, t).x; });
  const ImVec2 extent = text_size(font, shown);
  const ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(extent.x, height));
  draw_text(ImGui::GetWindowDrawList(), font, ImVec2(at.x, at.y + (height - extent.y) * 0.5f), colour.styled(),
            shown);
  const bool cut = shown != text;
  if (cut) ui::note_last_text_full(text);
  // The recorder gets the whole text, not the cut form shown.
  if (ui::recording()) ui::record_last_item("text", text, true, text, colour.u32());
  return cut;
}

void row_note(std::string_view text, Rgba colour, float size, float height) {
  const FontId font{FontFamily::Proportional, size};
  const ImVec2 at = ImGui::GetCursorScreenPos();
  // The room runs from the cursor to the window's right content edge in screen space, that is,
  // what is left of the current row.
  const float room = ImGui::GetContentRegionMaxAbs().x - at.x;
  const ImVec2 extent = text_size(font, text);
  if (extent.x <= room) {
    slot_text(text, colour, size, height);
    return;
  }
  // Reset as in begin_column; the wrapped text is moved down by half the spare height, clamped at
  // zero when the text is taller than the control.
  ImGui::GetCurrentWindow()->DC.CurrLineTextBaseOffset = 0.0f;
  ImGui::SetCursorScreenPos(ImVec2(at.x, at.y + std::max(0.0f, (height - extent.y) * 0.5f)));
  ui::text_wrapped(text, colour, size);
}

ui::FieldResponse hinted_field(const char* id_text, std::string& buffer, const char* hint, ImVec2 size,
                               bool enabled) {
  ui::FieldResponse r;
  // Lives until the function returns, so its frame padding applies to text_field and is popped on
  // return.
  FieldHeight height(size.y);
  ImGui::BeginDisabled(!enabled);
  r.changed = ui::text_field(id_text, hint, buffer, size.x);
  ImGui::EndDisabled();
  // AllowWhenDisabled lets a disabled field still report hover, so it can still get a hover text.
  r.hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  r.active = ImGui::IsItemActive();
  r.leave = ui::leave_field(r.changed);
  if (ui::recording()) ui::record_last_item("input", id_text, enabled, buffer);
  return r;
}

namespace {
constexpr float kPickerArrow = 8.0f;
constexpr float kPickerArrowGap = 4.0f;
}  // namespace

// A glyph's ink may reach a little past its advance.
constexpr float kInkSlack = 1.0f;

// Example: width 120 with FramePadding.x 6 leaves 120 - 12 - 8 - 4 - 1 = 95 points for text.
float picker_text_room(float width) {
  return width - 2.0f * ImGui::GetStyle().FramePadding.x - kPickerArrow - kPickerArrowGap - kInkSlack;
}

float picker_width_for(float text_width) {
  // The ceil rounds the width up to whole points, so picker_text_room of the result is at least
  // the given text width.
  return std::ceil(text_width + 2.0f * ImGui::GetStyle().FramePadding.x + kPickerArrow + kPickerArrowGap + kInkSlack);
}

bool fitted_picker(const char* id_text, std::string_view text, float width, bool enabled) {
  const std::string shown = ui::fit_text(text, picker_text_room(width));
  const bool open = begin_picker(id_text, shown, width, enabled, shown != text ? text : std::string_view());
  // The whole text shows as hover only while the list is closed.
  if (!open && shown != text) ui::hover_text(text);
  return open;
}

bool begin_picker(const char* id_text, std::string_view preview, float width, bool enabled, std::string_view full) {
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float height = ImGui::GetFrameHeight();
  const ImGuiStyle& style = ImGui::GetStyle();
  // Taken before the list may open and become the current window.
  ImDrawList* list = ImGui::GetWindowDrawList();
  // Taken for the recorded item; it hashes id_text on the same ID stack that BeginCombo uses.
  const ImGuiID id = ImGui::GetID(id_text);

  // Only a disabled picker pushes the disabled state: an open list is a
  // window of its own and must see the state it was opened in.
  if (!enabled) ImGui::BeginDisabled();
  ImGui::SetNextItemWidth(width);
  // Both pushes wrap BeginCombo alone, so they reach the list window and the frame but not the
  // caller's later items.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, kPopupPadding);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(kPopupPadding.x, ImGui::GetStyle().FramePadding.y));
  // An empty label and no arrow button leave the frame bare; the preview and the small arrow are
  // drawn onto it below.
  bool open = ImGui::BeginCombo(id_text, "", ImGuiComboFlags_NoArrowButton);
  ImGui::PopStyleVar(2);

  const float arrow = kPickerArrow;
  const float right = at.x + width - style.FramePadding.x;
  const ImU32 colour = ImGui::GetColorU32(ImGuiCol_Text);
  // The clip ends before the arrow and its gap, so a long preview is cut off there instead of
  // running under the arrow.
  const ImVec4 clip(at.x, at.y, right - arrow - kPickerArrowGap, at.y + height);
  const std::string text(preview);
  const ImVec2 text_at(at.x + style.FramePadding.x, at.y + (height - ImGui::GetFontSize()) * 0.5f);
  ui::TextProbe probe(list);
  add_text(list, ImGui::GetFont(), ImGui::GetFontSize(), text_at, colour, text, &clip);
  probe.done_at("combo", id_text, text, ImGui::GetFont(), at, ImVec2(at.x + width, at.y + height), full, open);
  const float cy = at.y + height * 0.5f;
  // A downward triangle one arrow wide, its flat top 0.3 of the arrow above the middle line and
  // its tip 0.35 below.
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
  // Half the height left over after the font goes above and below the text, so the frame comes out
  // `height` high: height 28 with a 16-point font gives 6 points of padding each side.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding,
                      ImVec2(style.FramePadding.x, (height - ImGui::GetFontSize()) * 0.5f));
}

// Pops the one style var the constructor pushed; copying is deleted, so each push has exactly one
// pop.
FieldHeight::~FieldHeight() { ImGui::PopStyleVar(); }

void vspace(float height) {
  // ItemSpacing.y is taken off because the next item adds it again, so the gap comes out exactly
  // `height`.
  ImGui::SetCursorPosY(ImGui::GetCursorPosY() + height - ImGui::GetStyle().ItemSpacing.y);
}

}  // namespace orvane::panel
