#pragma once

// Thin wrappers over the Dear ImGui widgets the panels use. Each draws in the
// theme's sizes and tells the item recorder what it drew, so that tests can
// find an item by its label and act on it as an operator would. Without a
// recorder attached (the program itself) recording costs one test of a
// pointer.

#include <imgui.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "theme/fonts.h"
#include "theme/theme.h"

namespace orvane::ui {

// What a widget reports back to its caller.
struct Response {
  bool clicked = false;
  bool double_clicked = false;
  bool hovered = false;
  bool changed = false;
};

// One item as drawn in a frame.
struct RecordedItem {
  std::string kind;   // "button", "icon", "toggle", "input", "combo", "item", "menu", "text", "tooltip", ...
  std::string label;  // the visible label: the id text up to "##"
  std::string id_text;
  ImGuiID id = 0;
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
  bool enabled = true;
  std::string text;   // a tooltip's text, a field's content, a text's colour-free content
  ImU32 colour = 0;   // the colour of a text, when it has one
  ImVec2 centre() const { return ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f); }
};

class ItemRecorder {
 public:
  void clear() { items_.clear(); }
  void add(RecordedItem item) { items_.push_back(std::move(item)); }
  const std::vector<RecordedItem>& items() const { return items_; }

 private:
  std::vector<RecordedItem> items_;
};

// Attaches a recorder (nullptr detaches).
void set_item_recorder(ItemRecorder* recorder);
bool recording();

// Records the last item ImGui added under `id_text`.
void record_last_item(std::string_view kind, std::string_view id_text, bool enabled = true,
                      std::string_view text = {}, ImU32 colour = 0);

// Records an item whose place the caller worked out itself (a widget that
// opens a window of its own, say).
void add_recorded_item(RecordedItem item);

// The visible part of an ImGui label ("Save##file" → "Save").
std::string_view visible_label(std::string_view id_text);

// ---- texts

// One line of text in `colour`, at `size` in the proportional family.
void text(std::string_view text, Rgba colour = palette::text_main, float size = kTextBody);
// A text that wraps at the right edge of the layout.
void text_wrapped(std::string_view text, Rgba colour = palette::text_main, float size = kTextBody);

// ---- hover texts

// Shows `text` as the hover text of the last item, also while it is
// disabled.
void hover_text(std::string_view text);

// ---- buttons and fields

// A button of the theme's interactive height; `enabled` false draws it dimmed
// and ignores clicks. `size` zero fits the label.
Response button(const char* id_text, bool enabled = true, ImVec2 size = ImVec2(0, 0));

// ---- leaving a field
//
// What the operator types counts once the field is left, however it is left:
// Enter, Tab or Shift+Tab, a click on anything drawn before or after the
// field or in another window, a window's close button, a menu or list opened,
// the keyboard focus taken away. The toolkit moves the focus at different
// moments for these: before the field is drawn in a frame (a click on an
// earlier item, Tab to an earlier field), inside its own drawing (Enter, a
// click on a later item) or after it was drawn (Tab to a later field, a
// window taking the focus). So a field does not ask the toolkit whether it
// was just left; it remembers, in its window, that it was being edited when
// it was last drawn, and sees itself left the next time it is drawn without
// being edited. A field that is not drawn in the frame after it was edited
// (its window closed, its row gone) forgets the edit.

// What became of the field just drawn (the last item), in this frame.
struct FieldLeave {
  bool left = false;     // the operator left the field in this frame
  bool edited = false;   // `changed` was reported while it was being edited
  bool enabled = true;   // the field is enabled (a field left because the show lock came on is not)
};
// Call right after drawing a field, with whether the widget reported a
// change in this frame.
FieldLeave leave_field(bool changed = false);

// Whether field `id` of the current window was being edited when it was last
// drawn, in the last frame or earlier in this one: its edit is not over yet.
bool field_editing(ImGuiID id);

// Before drawing a field whose typed text becomes the value only once it is
// left: `buffer` shows `stored` unless field `id` is being edited, or was
// when last drawn (its leaving is still to be seen); then it keeps what was
// typed.
void keep_typed(ImGuiID id, std::string& buffer, std::string_view stored);

// A buffer of its own for typed field `id`, kept as keep_typed says.
std::string& typed_buffer(ImGuiID id, std::string_view stored);

// A single-line text field on `buffer`. Reports changed on every edit and
// `left` (with leave_field's rules) in the frame the field is left.
struct FieldResponse : Response {
  bool active = false;
  FieldLeave leave;
};
FieldResponse input_text(const char* id_text, std::string& buffer, float width, bool enabled = true,
                         ImGuiInputTextFlags flags = 0);

// A text field whose text becomes `value` only once the field is left,
// enabled, with another text than the value: then `changed` is reported.
Response typed_text(const char* id_text, std::string& value, float width, bool enabled = true);

// A number field that is typed, never dragged. While it is being edited the
// value stays as it was; when the field is left (however: see above) the
// typed number, clamped to [min, max], becomes the value and `changed` is
// reported once. Text that is no number changes nothing.
Response typed_number(const char* id_text, std::int64_t& value, std::int64_t min, std::int64_t max, float width,
                      bool enabled = true);

// A check box.
Response checkbox(const char* id_text, bool& value, bool enabled = true);

// A menu item (inside a menu); `shortcut` may be empty.
bool menu_item(const char* id_text, std::string_view shortcut = {}, bool enabled = true, bool selected = false);
// A menu of the menu row.
bool begin_menu(const char* id_text, bool enabled = true);

// A combo box showing `preview` while closed.
bool begin_combo(const char* id_text, std::string_view preview, float width, bool enabled = true);
// A choice inside a combo box or list.
bool selectable(const char* id_text, bool selected, bool enabled = true);

// Esc closes the open menu (with its submenus), list or popup; modal
// dialogs answer Esc themselves. Call once per frame, before drawing.
void escape_closes_popup();

// Space of `size` that takes no clicks.
void space(ImVec2 size);

}  // namespace orvane::ui
