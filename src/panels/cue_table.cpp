/*
 * Draws the cue table each frame: an optional header with the title, lock note, toolbar and deck
 * line, then the column titles, then a clipped scroll area with one fixed-height row per cue. Each
 * row is a left-to-right run of Slot scopes, each clipping one cell, sized from the same slot
 * widths that place the column titles, so titles and cells line up. Cells push RowCommands and
 * flags into a shared TableFrame, which cue_list_panel passes to apply_row_commands only after
 * every visible row is drawn. The row whose field was active is kept in ImGui state storage so it
 * stays drawn in the next frame.
 */
#include "panels/cue_table.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>

#include "app/cue_edits.h"
#include "app/cue_fields.h"
#include "i18n/tr.h"
#include "panels/cue_rows.h"
#include "panels/deck_panel.h"
#include "theme/fonts.h"
#include "theme/ui.h"
#include "theme/widgets.h"

namespace orvane {
namespace cue_table {

// Sums only the present slots (width above zero) and adds one spacing between each neighbouring
// pair. For example, widths 10, 0 and 20 give 30 plus one spacing, because the zero slot neither
// counts nor adds a gap.
float SlotWidths::used() const {
  float total = 0.0f;
  int present = 0;
  for (float w : widths) {
    if (w <= 0.0f) continue;
    total += w;
    ++present;
  }
  return present > 1 ? total + kSlotSpacing * static_cast<float>(present - 1) : total;
}

// The LTC slot gets width zero when its column is off, so used() and the header loop skip it, just
// as cue_row_cells never places it.
SlotWidths slot_widths(bool ltc_column) {
  return SlotWidths{{kSlotColour, kSlotNumber, kSlotFire, kSlotTime, kSlotCapture, ltc_column ? kSlotLtc : 0.0f,
                     kSlotAction, kSlotDeck, kSlotLayer, kSlotColumn, kSlotEnds, kSlotFades, kSlotHold}};
}

// Empty when group_colour_hex has no colour for this index, so callers treat the row as having no
// group.
std::optional<Rgba> group_colour(std::uint8_t color) {
  const std::optional<std::uint32_t> hex = group_colour_hex(color);
  if (!hex) return std::nullopt;
  return rgb(*hex);
}

// Puts the cursor at the slot's corner and clips drawing to the slot plus 2 points on every side.
// The destructor pops the clip, so each brace-scoped Slot in cue_row_cells ends its clip before
// the next cell starts.
Slot::Slot(ImVec2 min, float width) : min_(min), width_(width) {
  ImGui::SetCursorScreenPos(min);
  ImGui::PushClipRect(ImVec2(min.x - 2.0f, min.y - 2.0f), ImVec2(min.x + width + 2.0f, min.y + kSlotHeight + 2.0f),
                      true);
}

Slot::~Slot() { ImGui::PopClipRect(); }

// Centres a line of the font vertically in the slot height, and clamps to zero when the font is
// taller. For example, a slot height of 24 and a font size of 16 give 4 points above and below.
ImVec2 slot_padding(float font_size, float x) { return ImVec2(x, std::max(0.0f, (kSlotHeight - font_size) * 0.5f)); }

// Call it right after a widget. While that widget is held or typed in, its row and ID go into the
// frame, and cue_rows saves them to storage for the next frame.
void note_active_row(TableFrame& f) {
  if (!ImGui::IsItemActive()) return;
  f.active_row = f.row;
  f.active_widget = ImGui::GetItemID();
}

namespace {

constexpr Rgba kLockNote = rgb(0xF54A21);
constexpr Rgba kWatermark = rgb(0xFFFFFF, 26);

// The storage keys under which the rows remember a field being edited.
constexpr ImGuiID kActiveRowKey = 0x43554552;     // "CUER"
constexpr ImGuiID kActiveWidgetKey = 0x43554557;  // "CUEW"

// Used when the tool header is hidden; otherwise cue_table_header shows the same text beside the
// title.
void lock_note() {
  ui::text(tr("演出鎖定中：只能看。▶ 要按兩下才觸發", "Show lock on: view only. Double-click ▶ to fire"), kLockNote,
           12.5f);
}

// Text vertically centred in a row of the interactive height at `top`.
void centred_text(float x, float top, std::string_view text, Rgba colour, float size) {
  const ImVec2 extent = text_size(FontId{FontFamily::Proportional, size}, text);
  ImGui::SetCursorScreenPos(ImVec2(x, top + (kInteractHeight - extent.y) * 0.5f));
  ui::text(text, colour, size);
}

// The toolbar is laid out from the right edge, so the cursor goes back to the row's top before it
// runs. Afterwards it returns there again and a Dummy reserves exactly one interactive height,
// whatever the toolbar left behind.
void cue_table_header(AppState& app, bool show_lock, const WorkerStatus& status) {
  const ImVec2 top = ImGui::GetCursorScreenPos();
  const std::string_view title = tr("Cue 表", "Cues");
  centred_text(top.x, top.y, title, palette::strong_text, kTextHeading);
  if (show_lock) {
    const float x = top.x + text_size(FontId{FontFamily::Proportional, kTextHeading}, title).x + kItemSpacing.x;
    const std::string_view note = tr("演出鎖定中：只能看。▶ 要按兩下才觸發", "Show lock on: view only. Double-click ▶ to fire");
    centred_text(x, top.y, note, kLockNote, 12.5f);
  }
  ImGui::SetCursorScreenPos(top);
  cue_toolbar(app, show_lock, status);
  ImGui::SetCursorScreenPos(top);
  ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x, kInteractHeight));
}

// Places each title the way cue_row_cells places the cells. A zero-width slot is skipped without
// moving x, while a slot with an empty title still moves it.
void cue_column_headers(const CueTableFrame& values) {
  const ImVec2 top = ImGui::GetCursorScreenPos();
  const SlotWidths slots = slot_widths(values.ltc_column);
  const std::array<std::string, kCueColumnSlots> labels = cue_column_titles();
  const FontId font{FontFamily::Proportional, kTextSmall};
  ImDrawList* list = ImGui::GetWindowDrawList();
  float x = top.x + 10.0f;
  // 13 is the number of entries in slot_widths, one per fixed column.
  for (int i = 0; i < 13; ++i) {
    const float w = slots.widths[i];
    if (w <= 0.0f) continue;
    if (!labels[i].empty()) {
      const std::string& label = labels[i];
      const ImVec2 size = text_size(font, label);
      const ImVec2 pos(x + (w - size.x) * 0.5f, top.y + (kSlotHeight - size.y) * 0.5f);
      // Clips each title to its slot with a 2-point margin, so a long translation cannot run into
      // the next column.
      list->PushClipRect(ImVec2(x - 2.0f, top.y - 2.0f), ImVec2(x + w + 2.0f, top.y + kSlotHeight + 2.0f), true);
      draw_text(list, font, pos, palette::text_dim.styled(), label);
      list->PopClipRect();
      // Drawing through the draw list creates no ImGui item, so while recording a Dummy over the
      // slot gives the recorder an item to attach the label to.
      if (ui::recording()) {
        ImGui::SetCursorScreenPos(ImVec2(x, top.y));
        ImGui::Dummy(ImVec2(w, kSlotHeight));
        ui::record_last_item("text", label, true, label, palette::text_dim.u32());
      }
    }
    x += w + kSlotSpacing;
  }
  // The note column has no fixed slot, so its title starts right after the last fixed slot and is
  // not clipped.
  const std::string note = capitalized(tr("備註", "Note"));
  const ImVec2 size = text_size(font, note);
  draw_text(list, font, ImVec2(x, top.y + (kSlotHeight - size.y) * 0.5f), palette::text_dim.styled(), note);
  if (ui::recording()) {
    ImGui::SetCursorScreenPos(ImVec2(x, top.y));
    ImGui::Dummy(size);
    ui::record_last_item("text", note, true, note, palette::text_dim.u32());
  }
  // Rewinds and reserves one slot height across the full width, so the next item starts below the
  // titles whatever the draw list covered.
  ImGui::SetCursorScreenPos(top);
  ImGui::Dummy(ImVec2(ImGui::GetContentRegionAvail().x, kSlotHeight));
}

RowState row_state(const TableFrame& f, const Cue& cue) {
  RowState row;
  row.playing = cue_playing(cue, f.status);
  // A row is editable only when the show lock is off and the cue itself is not locked.
  row.editable = !f.show_lock && !cue.locked;
  row.passed = cue_passed(cue, row.playing, f.values);
  row.group = group_colour(cue.color);
  return row;
}

// The cells of one row, left to right from `x` at `y`; the rectangle of the
// colour dot's button comes back for the dot painted over it.
ImRect cue_row_cells(TableFrame& f, Cue& cue, const RowState& row, float x, float y, float right) {
  const SlotWidths slots = slot_widths(f.values.ltc_column);
  const float start = x;
  // Returns the current x and then moves x past the slot plus one spacing, so each Slot below
  // starts where the previous one ended.
  auto next = [&x](float width) {
    const ImVec2 at(x, 0.0f);
    x += width + kSlotSpacing;
    return at.x;
  };

  ImRect dot;
  {
    Slot slot(ImVec2(next(kSlotColour), y), kSlotColour);
    const std::uint8_t before = cue.color;
    dot = group_colour_button(cue, row.editable, row.group);
    // The colour button changes cue.color in place. Comparing with the earlier value is how an
    // edit is detected, and it is recorded as a finished undoable edit keyed by field and cue ID.
    if (cue.color != before) {
      f.commands.push_back(RowCommand{RowCommand::Edit{undo_key("color", cue.id)}});
      f.edit_finished = true;
    }
  }
  {
    Slot slot(ImVec2(next(kSlotNumber), y), kSlotNumber);
    number_cell(f, cue, row, slot);
  }
  {
    Slot slot(ImVec2(next(kSlotFire), y), kSlotFire);
    fire_cell(f, cue, row, slot);
  }
  {
    Slot slot(ImVec2(next(kSlotTime), y), kSlotTime);
    time_cell(f, cue, row, slot);
  }
  {
    Slot slot(ImVec2(next(kSlotCapture), y), kSlotCapture);
    use_current_timecode_cell(f, cue, row, slot);
  }
  // Only here is a slot conditional; when the LTC column is off, x does not move, which matches
  // the zero width in slot_widths.
  if (f.values.ltc_column) {
    Slot slot(ImVec2(next(kSlotLtc), y), kSlotLtc);
    ltc_toggle_cell(f, cue, row, slot);
  }
  {
    Slot slot(ImVec2(next(kSlotAction), y), kSlotAction);
    action_slot(f, cue, row, slot);
  }
  {
    Slot slot(ImVec2(next(kSlotDeck), y), kSlotDeck);
    deck_slot(f, cue, row, slot);
  }
  {
    Slot slot(ImVec2(next(kSlotLayer), y), kSlotLayer);
    layer_column_cell(f, cue, row, slot, false);
  }
  {
    Slot slot(ImVec2(next(kSlotColumn), y), kSlotColumn);
    layer_column_cell(f, cue, row, slot, true);
  }
  {
    Slot slot(ImVec2(next(kSlotEnds), y), kSlotEnds);
    end_cell(f, cue, row, slot);
  }
  {
    Slot slot(ImVec2(next(kSlotFades), y), kSlotFades);
    fade_slot(f, cue, row, slot);
  }
  {
    Slot slot(ImVec2(next(kSlotHold), y), kSlotHold);
    hold_cell(f, cue, row, slot);
  }
  // The note takes what is left up to `right`, less the tail room, but never less than kNoteMin.
  // For example, right minus start = 900, used() = 600 and tail room 40 give 260. Skip, lock and
  // delete follow it, so they stay pinned to the right edge.
  const float note_width = std::max(kNoteMin, right - (start + slots.used()) - kTailRoom);
  {
    Slot slot(ImVec2(next(note_width), y), note_width);
    note_cell(f, cue, row, slot);
  }
  {
    Slot slot(ImVec2(next(kSlotSkip), y), kSlotSkip);
    skip_cell(f, cue, row, slot);
  }
  {
    Slot slot(ImVec2(next(kSlotLock), y), kSlotLock);
    lock_cell(f, cue, row, slot);
  }
  {
    Slot slot(ImVec2(next(kSlotDelete), y), kSlotDelete);
    delete_cell(f, cue, row, slot);
  }
  return dot;
}

// One row: its frame and look, its cells, and the marks painted over it.
void cue_row_body(TableFrame& f, Cue& cue, ImVec2 min, float width) {
  const RowState row = row_state(f, cue);
  // The alpha is multiplied, not replaced, so an outer alpha such as a disabled scope still
  // applies on top of the row's opacity.
  const float opacity = row_opacity(row.playing, row.passed, f.values.any_playing, cue.skip);
  ImGui::PushStyleVar(ImGuiStyleVar_Alpha, ImGui::GetStyle().Alpha * opacity);
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
  ImGui::PushStyleColor(ImGuiCol_FrameBg, rgb(0xFFFFFF, 7).vec4());
  // A playing row draws in the bold families, at the body size.
  std::optional<BoldScope> bold;
  // The bold scope is emplaced before the body font, and both are reset in reverse order at the
  // end, so the font stack unwinds in step with the style pushes around it.
  if (row.playing) bold.emplace();
  std::optional<FontScope> body(std::in_place, FontFamily::Proportional, kTextBody);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, slot_padding(ImGui::GetFontSize()));

  ImDrawList* list = ImGui::GetWindowDrawList();
  const ImVec2 max(min.x + width, min.y + kRowHeight);
  // Backgrounds are painted before the cells, so the cells draw on top of them; the playing
  // highlight takes priority over the group tint.
  if (row.playing) {
    list->AddRectFilled(min, max, palette::warn.with_alpha(52).styled(), kRowRounding);
  } else if (row.group) {
    list->AddRectFilled(min, max, row.group->with_alpha(26).styled(), kRowRounding);
  }

  // Cells are inset by half the outline width, so the playing outline, which is stroked half an
  // outline in from the edge, does not run over them.
  const float half = kRowOutline * 0.5f;
  const float x = min.x + half + kRowMarginLeft;
  const float y = min.y + half + kRowMarginY;
  const float right = max.x - half - kRowMarginRight;
  const ImRect dot = cue_row_cells(f, cue, row, x, y, right);

  // Outline, group bar, colour dot and playing bar come after the cells so they lie on top. The
  // group bar is 4 points wide and is left out on a playing row, whose 7-point bar replaces it.
  if (row.playing) {
    list->AddRect(ImVec2(min.x + half, min.y + half), ImVec2(max.x - half, max.y - half), palette::warn.styled(),
                  kRowRounding, 0, kRowOutline);
  }
  if (row.group && !row.playing) {
    list->AddRectFilled(min, ImVec2(min.x + 4.0f, max.y), row.group->styled(), kRowRounding,
                        ImDrawFlags_RoundCornersLeft);
  }
  // The dot is painted at the centre of the rectangle the colour button returned, so it sits
  // inside that button.
  if (row.group) list->AddCircleFilled(dot.GetCenter(), 4.6f, row.group->styled(), 16);
  if (row.playing) {
    list->AddRectFilled(min, ImVec2(min.x + 7.0f, max.y), palette::warn.styled(), kRowRounding,
                        ImDrawFlags_RoundCornersLeft);
  }

  // Pops in the reverse order of the pushes: frame padding, then the body and bold fonts, then the
  // two colours, then the alpha.
  ImGui::PopStyleVar();
  body.reset();
  bold.reset();
  ImGui::PopStyleColor(2);
  ImGui::PopStyleVar();
}

// The rows in their scroll area. Only the rows in view are drawn (every row
// has the same height, so the others need no drawing to be placed); a row
// whose field is being typed in stays drawn while scrolled away.
void cue_rows(TableFrame& f, float height) {
  AppState& app = f.app;
  std::vector<Cue>& cues = app.settings.cues;
  const std::optional<std::string> scroll_target = app.scroll_to_cue;

  // The item spacing's y is the gap between rows, which matches the pitch handed to the clipper.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(kSlotSpacing, kRowGap));
  ImGui::BeginChild("##cue-rows", ImVec2(0.0f, height), false);
  const float width = ImGui::GetContentRegionAvail().x;
  const float pitch = kRowHeight + kRowGap;
  const ImVec2 start = ImGui::GetCursorScreenPos();
  const int count = static_cast<int>(cues.size());

  ImGuiStorage* storage = ImGui::GetStateStorage();
  // -1 and 0 mean nothing was being edited in the last frame.
  const int kept_row = storage->GetInt(kActiveRowKey, -1);
  const auto kept_widget = static_cast<ImGuiID>(storage->GetInt(kActiveWidgetKey, 0));
  // The row of a field that was being edited in the last frame is drawn
  // once more even when the focus went elsewhere meanwhile: that is the
  // frame in which the field sees itself left and stores what was typed.
  const bool keep = kept_row >= 0 && kept_row < count && kept_widget != 0;

  ImGuiListClipper clipper;
  // The clipper relies on every row taking exactly `pitch`, which the Dummy after each row
  // guarantees.
  clipper.Begin(count, pitch);
  // Forces the kept row into the drawn range even when it has scrolled out of view.
  if (keep) clipper.ForceDisplayRangeByIndices(kept_row, kept_row + 1);
  while (clipper.Step()) {
    for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
      // Cells read f.row to know their index, and note_active_row uses it for the kept row.
      f.row = i;
      const ImVec2 top = ImGui::GetCursorScreenPos();
      cue_row_body(f, cues[static_cast<std::size_t>(i)], top, width);
      ImGui::SetCursorScreenPos(top);
      ImGui::Dummy(ImVec2(width, kRowHeight));
    }
  }
  // Stores whatever the cells recorded this frame, so the kept row is decided one frame late.
  storage->SetInt(kActiveRowKey, f.active_row);
  storage->SetInt(kActiveWidgetKey, static_cast<int>(f.active_widget));

  // The width a row needs, the same for every row: the slots up to the hold
  // toggle, the narrowest note, the room after it, and everything around
  // the row's slots in the window.
  if (count > 0) {
    // `inner` is the width the row's slots may use; `outside` is everything in the viewport around
    // that. Adding the fixed slots, the narrowest note and the tail room gives the window width at
    // which no slot is cut, rounded up so small float changes do not trigger a resend.
    const float inner = width - kRowOutline - kRowMarginLeft - kRowMarginRight;
    const float outside = ImGui::GetMainViewport()->WorkSize.x - inner;
    const float needed = std::ceil(slot_widths(f.values.ltc_column).used() + outside + kNoteMin + kTailRoom);
    // min_size_sent is cleared only when the needed width changes, not every frame.
    if (needed != app.content_width) {
      app.content_width = needed;
      app.min_size_sent.reset();
    }
  }

  // The list does not move under the operator: while a field is typed in or
  // a list or menu is open, the scroll waits until they are done.
  if (scroll_target && !f.widget_focused && !f.popup_open) {
    const auto it = std::find_if(cues.begin(), cues.end(), [&](const Cue& c) { return c.id == *scroll_target; });
    if (it != cues.end()) {
      // Rows are at fixed positions, so a row's centre is found by its index without drawing it.
      // SetScrollFromPosY takes a window-relative y, and 0.5 puts that centre in the middle of the
      // view.
      const float row_centre = start.y + pitch * static_cast<float>(it - cues.begin()) + kRowHeight * 0.5f;
      ImGui::SetScrollFromPosY(row_centre - ImGui::GetWindowPos().y, 0.5f);
    }
    // Cleared even when no cue has the ID, so an unknown target is not retried every frame. While
    // the scroll is waiting on a field or popup, the target is kept.
    app.scroll_to_cue.reset();
  }

  if (f.show_lock) {
    const ImVec2 pos = ImGui::GetWindowPos();
    const ImVec2 size = ImGui::GetWindowSize();
    // The padlock scales with the area's smaller side, clamped to 60–420. For example, a 300 by
    // 200 area gives 220, drawn at a scale of 220/36 and moved down by 3% of that size.
    const float s = std::clamp(std::min(size.x, size.y) * 1.1f, 60.0f, 420.0f);
    paint_padlock(ImGui::GetWindowDrawList(), pos.x + size.x * 0.5f, pos.y + size.y * 0.5f + 0.03f * s, s / 36.0f,
                  kWatermark.styled(), true);
  }
  ImGui::EndChild();
  ImGui::PopStyleVar();
}

}  // namespace
}  // namespace cue_table

void cue_list_panel(float available_height, AppState& app, bool show_lock, const WorkerStatus& status,
                    const std::vector<Cue>& before) {
  using namespace cue_table;
  const float top = ImGui::GetCursorScreenPos().y;
  // Taken before anything in the table is drawn, so it describes the state the previous frame
  // left, which the scroll logic waits on.
  const bool widget_focused = ImGui::IsAnyItemActive() || ImGui::GetIO().WantTextInput;
  const bool popup_open = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);

  if (app.settings.showCueTools) {
    cue_table_header(app, show_lock, status);
    deck_list_panel(app);
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 2.0f);
  } else if (show_lock) {
    lock_note();
  }

  // With no cues there are no rows to scroll to, so the pending scroll target is dropped here
  // instead of waiting forever.
  if (app.settings.cues.empty()) {
    if (app.settings.showCueTools) {
      cue_column_headers(cue_table_frame(app.settings, status));
      ImGui::Separator();
    }
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + 4.0f);
    ui::text(tr("還沒有 cue。按「+ 目前時間碼」或「從 Arena 存檔產生…」。",
                "No cues yet. Use “+ Current timecode” or “From Arena save…”."),
             palette::text_dim, 13.0f);
    app.scroll_to_cue.reset();
    return;
  }

  // One frame state is shared by all rows; commands and edit_finished collect what the cells did
  // until apply_row_commands reads them.
  TableFrame f{app, status, show_lock, cue_table_frame(app.settings, status), widget_focused, popup_open, {}, false};
  if (app.settings.showCueTools) {
    cue_column_headers(f.values);
    ImGui::Separator();
  }
  const float min_bottom = top + available_height - 26.0f;
  // The area fills whatever remains, reaching at least 26 points above the panel's bottom and
  // never less than 1 point high.
  const float height = std::max({ImGui::GetContentRegionAvail().y, min_bottom - ImGui::GetCursorScreenPos().y, 1.0f});
  cue_rows(f, height);
  // Runs after all rows are drawn, so edits apply once per frame against `before`, the list as it
  // was at the start of the frame.
  apply_row_commands(app, f.commands, before, status, f.edit_finished, ImGui::IsAnyMouseDown());
}

// ---- the delete dialog's body

void cue_summary(const Cue& cue) {
  // `next` places SameLine before every part except the first, so a missing colour or number
  // leaves no leading gap.
  const CueSummary parts = cue_summary_parts(cue);
  bool first = true;
  auto next = [&first] {
    if (!first) ImGui::SameLine();
    first = false;
  };
  if (parts.colour) {
    next();
    ui::text("●", rgb(*parts.colour), kTextBody);
  }
  if (!parts.number.empty()) {
    next();
    ui::text(parts.number, palette::text_dim, kTextBody);
  }
  next();
  {
    FontScope font(FontFamily::Monospace, 15.0f);
    ImGui::PushStyleColor(ImGuiCol_Text, palette::strong_text.vec4());
    ui::TextProbe probe;
    ImGui::TextUnformatted(parts.time.c_str());
    probe.done("text", parts.time, {parts.time});
    ImGui::PopStyleColor();
    if (ui::recording()) ui::record_last_item("text", parts.time, true, parts.time, palette::strong_text.u32());
  }
  next();
  ui::text(parts.action, palette::text_dim, kTextBody);
}

void delete_cue_details(const Cue& cue) {
  // The group makes the summary and label one item, so the message box around it measures both.
  ImGui::BeginGroup();
  cue_summary(cue);
  if (!cue.label.empty()) ui::text_wrapped(cue.label, palette::text_main, 13.0f);
  ImGui::EndGroup();
}

}  // namespace orvane
