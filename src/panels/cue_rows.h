#pragma once

// The parts of the cue table shared by its files: the slot widths of a row,
// the values one frame of the table hands to every row, and the functions
// that draw the cells, the editors and the toolbar. Other panels use
// cue_table.h.

#include <imgui.h>
#include <imgui_internal.h>

#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/cue_edits.h"
#include "app/cue_fields.h"
#include "show/cue.h"
#include "theme/theme.h"
#include "worker/commands.h"

namespace orvane::cue_table {

// ---- geometry of a row

inline constexpr float kSlotHeight = 30.0f;
inline constexpr float kSlotSpacing = 6.0f;
inline constexpr float kSlotColour = 28.0f;
inline constexpr float kSlotNumber = 44.0f;
inline constexpr float kSlotFire = 30.0f;
inline constexpr float kSlotTime = 104.0f;
inline constexpr float kSlotCapture = 32.0f;
inline constexpr float kSlotLtc = 36.0f;
inline constexpr float kSlotAction = 124.0f;
inline constexpr float kSlotDeck = 152.0f;
inline constexpr float kSlotLayer = 48.0f;
inline constexpr float kSlotColumn = 56.0f;
inline constexpr float kSlotEnds = 104.0f;
inline constexpr float kSlotFades = 104.0f;
inline constexpr float kSlotHold = 50.0f;
inline constexpr float kSlotSkip = 32.0f;
inline constexpr float kSlotLock = 32.0f;
inline constexpr float kSlotDelete = 26.0f;
// Room after the note for the skip, lock and delete slots, and the note's
// narrowest width.
inline constexpr float kTailRoom = 118.0f;
inline constexpr float kNoteMin = 110.0f;

// The frame of a row: inner margins, the outline around it, its corners.
inline constexpr float kRowMarginLeft = 10.0f;
inline constexpr float kRowMarginRight = 4.0f;
inline constexpr float kRowMarginY = 3.0f;
inline constexpr float kRowOutline = 2.0f;
inline constexpr float kRowRounding = 8.0f;
inline constexpr float kRowHeight = kSlotHeight + 2 * kRowMarginY + kRowOutline;
inline constexpr float kRowGap = 4.0f;

// Widths of slots 1 to 13 in order (the LTC slot 0 while its column is
// hidden); the column headers stand over them.
struct SlotWidths {
  float widths[13];
  // The width the 13 slots take with the spacing between those present.
  float used() const;
};
SlotWidths slot_widths(bool ltc_column);

// ---- one frame of the table

struct TableFrame {
  AppState& app;
  const WorkerStatus& status;
  bool show_lock = false;
  CueTableFrame values;
  bool widget_focused = false;
  // A list, menu or popup is open (in the window or over it).
  bool popup_open = false;
  std::vector<RowCommand> commands;
  bool edit_finished = false;
  // The index of the row being drawn, and the row and widget of a field
  // being edited (kept drawn while scrolled out of view, so that the edit
  // is not lost).
  int row = -1;
  int active_row = -1;
  ImGuiID active_widget = 0;
};

struct RowState {
  bool playing = false;
  bool editable = false;
  bool passed = false;
  std::optional<Rgba> group;
};

// The group colour of `color` 1 to 8.
std::optional<Rgba> group_colour(std::uint8_t color);

// A slot of the row: the cursor stands at its top-left corner and drawing is
// clipped to it grown by 2 points, until the slot ends.
class Slot {
 public:
  Slot(ImVec2 min, float width);
  ~Slot();
  Slot(const Slot&) = delete;
  Slot& operator=(const Slot&) = delete;
  ImVec2 min() const { return min_; }
  float width() const { return width_; }
  ImVec2 centre() const { return ImVec2(min_.x + width_ * 0.5f, min_.y + kSlotHeight * 0.5f); }

 private:
  ImVec2 min_;
  float width_;
};

// Frame padding that makes a widget with text of `font_size` the slot height.
ImVec2 slot_padding(float font_size, float x = 4.0f);

// `text` with the widget id `id` ("##...") after it.
std::string with_id(std::string_view text, std::string_view id);

// After a field of the row: remembers the row while the field is active.
void note_active_row(TableFrame& f);

// A number from 1 to 999 that is dragged (0.05 per point) or, after a click,
// typed; `format` shows it. True when the value changed.
bool number_drag(const std::string& id, std::uint32_t& value, float width, bool enabled, const char* format);

// ---- the cells of a row, in slot order

void number_cell(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot);
void fire_cell(TableFrame& f, const Cue& cue, const RowState& row, const Slot& slot);
void time_cell(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot);
void use_current_timecode_cell(TableFrame& f, const Cue& cue, const RowState& row, const Slot& slot);
void ltc_toggle_cell(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot);
void action_slot(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot);
void deck_slot(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot);
// `column` false for the layer slot, true for the column or clip slot.
void layer_column_cell(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot, bool column);
void end_cell(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot);
void fade_slot(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot);
void hold_cell(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot);
void note_cell(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot);
void skip_cell(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot);
void lock_cell(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot);
void delete_cell(TableFrame& f, const Cue& cue, const RowState& row, const Slot& slot);
// The dim "–" of a slot without content.
void dash_cell(const Slot& slot);

// ---- the editors

// The colour dot; returns the rectangle of its button.
ImRect group_colour_button(Cue& cue, bool editable, std::optional<Rgba> group);
void group_menu(std::uint8_t& colour);
void action_combo(Cue& cue, bool editable, std::vector<RowCommand>& commands);
void action_kind_items(Action& action);
struct DeckCellResult {
  bool changed = false;
  bool finished = false;
};
DeckCellResult deck_cell(Cue& cue, const std::vector<arena::ArenaDeck>& decks, float width, bool editable);
void fade_cells(Cue& cue, bool editable, std::vector<RowCommand>& commands, bool& finished);
// The right-click menu of fade field `field`; returns the fields set to 0
// (bit 0 fade-in, bit 1 fade-out).
int fade_reset_menu(int field);

// ---- the header

void cue_toolbar(AppState& app, bool show_lock, const WorkerStatus& status);

}  // namespace orvane::cue_table
