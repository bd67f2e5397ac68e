#pragma once

// Layout pieces the input, connection and options panels share: a settings
// column with its caption, a text centred in a slot of a given height, a
// text field with a hint, and the frame height of a field.

#include <imgui.h>

#include <string>
#include <string_view>

#include "theme/fonts.h"
#include "theme/theme.h"
#include "theme/ui.h"

namespace orvane::panel {

// A small column of a settings row: the grey caption above its control
// (an empty caption keeps a row's controls in line). Call end_column after
// the control; the next column follows on the same row unless it was the
// row's last.
void begin_column(std::string_view caption);
void end_column(bool last = false);

// `text` in `colour` at `size`, centred vertically in a slot of `height`
// whose width is the text's; recorded as a text item. Returns the slot's
// hover state through the last item (for hover texts).
void slot_text(std::string_view text, Rgba colour, float size, float height);
// The same, cut short with "…" to at most `max_width`; true when it was cut
// (the caller then gives it a hover text holding it whole).
bool slot_text_fitted(std::string_view text, Rgba colour, float size, float height, float max_width);

// A note right of a control in its row, `height` the control's height: on
// one line centred on that height when it fits in the room left in the row,
// else wrapped inside that room.
void row_note(std::string_view text, Rgba colour, float size, float height);

// A single-line text field of `size` with a grey hint while empty.
ui::FieldResponse hinted_field(const char* id_text, std::string& buffer, const char* hint, ImVec2 size,
                               bool enabled = true);

// A combo box of `width` that shows `preview` while closed, with a small
// arrow instead of the toolkit's square arrow button, so that narrow pickers
// keep room for their text. Recorded as a "combo" item; `full` is the whole
// text when `preview` is a shortened form of it. When it returns true, draw
// the choices and call ImGui::EndCombo().
bool begin_picker(const char* id_text, std::string_view preview, float width, bool enabled = true,
                  std::string_view full = {});

// The width a picker's text may take in a picker of `width`, and the width
// of a picker whose text is `text_width` wide, in the current font.
float picker_text_room(float width);
float picker_width_for(float text_width);

// A picker showing `text`, cut short with "…" when it does not fit; the
// whole text is then its hover text. Returns whether the list is open.
bool fitted_picker(const char* id_text, std::string_view text, float width, bool enabled = true);

// Makes the fields drawn while it lives `height` points high.
class FieldHeight {
 public:
  explicit FieldHeight(float height);
  ~FieldHeight();
  FieldHeight(const FieldHeight&) = delete;
  FieldHeight& operator=(const FieldHeight&) = delete;
};

// Vertical space of exactly `height` points, whatever the item spacing.
void vspace(float height);

}  // namespace orvane::panel
