#pragma once

// Thin wrappers over the Dear ImGui widgets the panels use. Each draws in the
// theme's sizes and tells the item recorder what it drew, so that tests can
// find an item by its label and act on it as an operator would. Without a
// recorder attached (the program itself) recording costs one test of a
// pointer.

#include <imgui.h>

#include <cstdint>
#include <initializer_list>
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

// One text as the toolkit drew it: what it says, the vertices its glyphs
// went into and the clip rectangle in force, so that a test can tell whether
// every glyph of it was drawn whole.
struct DrawnText {
  std::string kind;   // as RecordedItem::kind; "drawn" for a text painted directly
  std::string id_text;
  // The texts drawn, in drawing order: a menu item's label, then its
  // shortcut.
  std::vector<std::string> parts;
  // The whole text when the one drawn is a shortened form ending in "…".
  std::string full;
  // A field being typed in (its text scrolls inside the field) or a combo
  // box whose list is open (the list shows the choices whole).
  bool editing = false;
  const ImFont* font = nullptr;
  const ImDrawList* list = nullptr;
  int vtx_begin = 0;
  int vtx_end = 0;
  ImVec4 clip{0, 0, 0, 0};
  // Where the item was laid out.
  ImVec2 min{0, 0};
  ImVec2 max{0, 0};
  std::string window;
};

class ItemRecorder {
 public:
  void clear() {
    items_.clear();
    texts_.clear();
  }
  void add(RecordedItem item) { items_.push_back(std::move(item)); }
  void add_text(DrawnText text) { texts_.push_back(std::move(text)); }
  void set_last_text_full(std::string_view full) {
    if (!texts_.empty()) texts_.back().full = full;
  }
  const std::vector<RecordedItem>& items() const { return items_; }
  const std::vector<DrawnText>& texts() const { return texts_; }

 private:
  std::vector<RecordedItem> items_;
  std::vector<DrawnText> texts_;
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

// Notes where a draw list stands before something draws a text into it, so
// that the text can be recorded with the glyphs it became. Does nothing while
// no recorder is attached.
class TextProbe {
 public:
  // `list` nullptr: the current window's.
  explicit TextProbe(ImDrawList* list = nullptr);
  // Records what was drawn since the probe began as `parts`, laid out in the
  // last item's rectangle, in the current font.
  void done(std::string_view kind, std::string_view id_text, std::initializer_list<std::string_view> parts,
            std::string_view full = {}, bool editing = false);
  // The same for the lines of one text, laid out in the last item's
  // rectangle.
  void done_lines(std::string_view kind, std::string_view id_text, const std::vector<std::string_view>& lines);
  // The same, laid out in `min`..`max`, in `font`.
  // `editing`: a field being typed in or a list that is open.
  void done_at(std::string_view kind, std::string_view id_text, std::string_view text, const ImFont* font, ImVec2 min,
               ImVec2 max, std::string_view full = {}, bool editing = false);

 private:
  void record(std::string_view kind, std::string_view id_text, std::vector<std::string> parts, std::string_view full,
              bool editing, const ImFont* font, ImVec2 min, ImVec2 max);

  ImDrawList* list_ = nullptr;
  int begin_ = 0;
  ImVec4 clip_{0, 0, 0, 0};
};

// `text` as it fits in `width` points in the current font: whole, or cut
// short with "…" at its end.
std::string fit_text(std::string_view text, float width);

// Notes that the last text recorded is a shortened form of `full`.
void note_last_text_full(std::string_view full);

// ---- texts

// One line of text in `colour`, at `size` in the proportional family.
void text(std::string_view text, Rgba colour = palette::text_main, float size = kTextBody);
// A text that wraps at the right edge of the layout: at spaces, and between
// the characters of Chinese and Japanese text.
void text_wrapped(std::string_view text, Rgba colour = palette::text_main, float size = kTextBody);
// The lines `text` wraps into at `width` points in the current font.
std::vector<std::string_view> wrapped_lines(std::string_view text, float width);
// The same, no more lines than fit in `height` points: when some are left
// out, the last one shown ends in "…" and is held in `last_line`.
std::vector<std::string_view> wrapped_lines(std::string_view text, float width, float height, std::string& last_line);
// Lines of text (as wrapped_lines gives them) one under the other, a line's
// height apart, as one item, in the current font and text colour. Each line
// is drawn on its own: the toolkit's own wrapping writes every glyph of a
// text, also those of the lines below its window, and a long text would
// overflow the draw list. Wrapped text is drawn through here.
void line_stack(const std::vector<std::string_view>& lines);

// ---- hover texts

// Shows `text` as the hover text of the last item, also while it is
// disabled. Recorded as a "hover" item whether shown or not, and as a
// "tooltip" while shown.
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
  bool left = false;     // the operator left the field in this frame, or it takes what it holds (below)
  bool edited = false;   // `changed` was reported while it was being edited
  bool enabled = true;   // the field is enabled (a field left because the show lock came on is not)
};
// Call right after drawing a field, with whether the widget reported a
// change in this frame.
FieldLeave leave_field(bool changed = false);

// The field being typed in takes what it holds as it is drawn in this
// frame, as if it were left (`left` is reported), but keeps the keyboard:
// what is typed next goes on in it, and Esc goes back to what it took.
void take_typed_text();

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

// The toolkit's single-line text field on `text`, `width` points wide, with
// `hint` (nullptr: none) shown while it is empty; true on every edit. Every
// text field is drawn through here. What it shows is the text as stored,
// character for character, but that a text wider than the field is cut
// short with "…" while it is not being typed in (whole as its hover text),
// and that a control character, which only a file can bring, stands in the
// field as a private-use character the text does not hold, drawn as the
// control character's picture ("␀" for NUL) where a font has it
// (util/control_pictures.h). The stand-ins are chosen when the edit begins
// and kept to its end, so an edit changes only what the operator typed, and
// Esc, or undoing every step, leaves the text byte for byte as it was. A
// copy from the field holds the pictures.
bool text_field(const char* id_text, const char* hint, std::string& text, float width,
                ImGuiInputTextFlags flags = 0);

// Whether the field being typed in (as the last frame left it) holds another
// text than it did when the typing began: what the window shows is not yet
// the show's.
bool typed_text_pending();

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

// A single-line field whose text is wider than the field shows it, while
// not being typed in, cut short with "…", and whole as its hover text. Put
// begin_field_text before the toolkit's field (`width` its width) and
// end_field_text right after it.
struct FieldText {
  bool shortened = false;
  std::string shown;
  ImU32 colour = 0;
};
FieldText begin_field_text(const char* id_text, std::string_view text, float width);
void end_field_text(const FieldText& field, std::string_view text);

// A number field that is typed, never dragged. While it is being edited the
// value stays as it was; when the field is left (however: see above) the
// typed number (typed_whole_number, util/typed_number.h: held in [min, max])
// becomes the value and `changed` is reported once. A text that is no whole
// number is refused: the value stays, and the field shows it again.
Response typed_number(const char* id_text, std::int64_t& value, std::int64_t min, std::int64_t max, float width,
                      bool enabled = true);

// A number dragged with the mouse, `speed` per point, or typed after a
// double-click or Ctrl+click (or a click, while the toolkit's
// ConfigDragClickToInputText is on); held in [min, max] and drawn `width`
// points wide with `format` (printf's, for the one value). A drag is one
// change: the number drawn follows the mouse, and the value takes where the
// drag ends, once, at the release. Typing changes it once the field is left
// (however: see above), read as every typed number is
// (util/typed_number.h): a whole number for the whole kinds, one with a
// fraction, its decimal mark a point or a comma, for `float`; a text that
// is no such number is refused and the value stays. Recorded as a "drag"
// item with the number drawn as its text (in decimal; a `float` as `format`
// draws it). True when the value changed.
bool drag_number(const char* id_text, std::int32_t& value, float speed, std::int32_t min, std::int32_t max,
                 const char* format, float width, bool enabled = true);
bool drag_number(const char* id_text, std::uint32_t& value, float speed, std::uint32_t min, std::uint32_t max,
                 const char* format, float width, bool enabled = true);
bool drag_number(const char* id_text, float& value, float speed, float min, float max, const char* format, float width,
                 bool enabled = true);
// Where a drag of the `float` drag_number `id_text` (of the current window)
// has taken it so far; `value` when it is not being dragged. For a format
// that depends on the number drawn.
float dragged_value(const char* id_text, float value);

// A check box.
Response checkbox(const char* id_text, bool& value, bool enabled = true);

// A menu item (inside a menu); `shortcut` may be empty.
bool menu_item(const char* id_text, std::string_view shortcut = {}, bool enabled = true, bool selected = false);
// A menu of the menu row.
bool begin_menu(const char* id_text, bool enabled = true);

// A combo box showing `preview` while closed, drawn whole whatever it holds
// (a name from outside among them); `full` is the whole text when `preview`
// is a shortened form of it.
bool begin_combo(const char* id_text, std::string_view preview, float width, bool enabled = true,
                 std::string_view full = {});
// A choice inside a combo box or list.
bool selectable(const char* id_text, bool selected, bool enabled = true);

// ---- names: texts from the operator or from outside
//
// The toolkit reads a widget's label up to its first "##" as the text it
// draws, and the rest as a hidden id ("###" starting an id of its own). A
// name from the operator or from outside (a deck, a clip, a file, a
// device) may hold "##" or "###" itself: in a label it would be drawn cut,
// and two names could look the same. These widgets take such a text apart
// from the widget's id (`id`, "##..." and never shown) and draw it whole.
// They are recorded with the text as their label and the text followed by
// `id` as their id text. A name that becomes part of an id goes through
// id_of.

// `name` as part of a widget's id: every "#" (and the escape, "") written
// escaped, so that no "##" or "###" in it reaches the toolkit, and two names
// give two ids.
std::string id_of(std::string_view name);

// A choice inside a combo box or list, showing `text`.
bool selectable_text(std::string_view text, const char* id, bool selected, bool enabled = true);
// A menu item showing `text` (inside a menu); `shortcut` may be empty.
bool menu_item_text(std::string_view text, const char* id, std::string_view shortcut = {}, bool enabled = true,
                    bool selected = false);
// A check box with `text` beside it; a click on the text toggles it too.
Response checkbox_text(std::string_view text, const char* id, bool& value, bool enabled = true);

// Esc closes the open menu (with its submenus), list or popup; modal
// dialogs answer Esc themselves. Call once per frame, before drawing.
void escape_closes_popup();

// Space of `size` that takes no clicks.
void space(ImVec2 size);

}  // namespace orvane::ui
