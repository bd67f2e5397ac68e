// The cells of one cue row, one function per slot.

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/cue_fields.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "panels/cue_rows.h"
#include "show/timecode.h"
#include "theme/fonts.h"
#include "theme/ui.h"
#include "theme/widgets.h"
#include "util/text_layout.h"
#include "util/utf8.h"

namespace orvane::cue_table {
namespace {

// The leading "##" keeps the widget's label empty, and the prefix keeps the cells of one cue
// apart. For example, prefix "num" gives "##num-" followed by the escaped cue id.
std::string cell_id(std::string_view prefix, const Cue& cue) {
  std::string id = "##";
  id += prefix;
  id += '-';
  // A cue's id comes from the show file: as part of a widget's id it is
  // escaped, so that a "###" in it cannot give two cells one id.
  id += ui::id_of(cue.id);
  return id;
}

// A single-line text field with a hint, the slot's width and height.
bool hinted_field(const std::string& id, std::string_view hint, std::string& text, float width, bool enabled,
                  ImU32 colour = 0) {
  // The hint is copied into a std::string because a string_view need not end in a null, and the
  // toolkit reads the hint through c_str().
  const std::string hint_text(hint);
  // The padding is pushed only around the field and popped right after it, so the cells drawn next
  // keep their own padding.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, slot_padding(ImGui::GetFontSize()));
  ImGui::BeginDisabled(!enabled);
  const bool changed = ui::text_field(id.c_str(), hint_text.c_str(), text, width);
  ImGui::EndDisabled();
  ImGui::PopStyleVar();
  // When recording is on, the field is recorded with its current text and the colour the caller
  // passes in; the default 0 means no colour.
  if (ui::recording()) ui::record_last_item("input", id, enabled, text, colour);
  return changed;
}

// The stopwatch of the use-current-timecode button, painted: the fonts found
// on every system do not all have the stopwatch character.
void paint_stopwatch(ImDrawList* list, ImVec2 c, ImU32 colour) {
  // The dial sits 1 point below the slot centre and has a radius of 5.2, so its top is at c.y -
  // 4.2. The stem starts exactly there and rises to c.y - 6.2, with the 3.6-point crown bar above
  // it at c.y - 6.6.
  const ImVec2 dial(c.x, c.y + 1.0f);
  list->AddCircle(dial, 5.2f, colour, 20, 1.3f);
  list->AddLine(ImVec2(c.x, c.y - 4.2f), ImVec2(c.x, c.y - 6.2f), colour, 1.3f);
  list->AddLine(ImVec2(c.x - 1.8f, c.y - 6.6f), ImVec2(c.x + 1.8f, c.y - 6.6f), colour, 1.3f);
  // The hand runs from the dial's centre up and to the right.
  list->AddLine(dial, ImVec2(dial.x + 2.2f, dial.y - 2.4f), colour, 1.3f);
}

}  // namespace

void dash_cell(const Slot& slot) {
  const FontId font{FontFamily::Proportional, kTextBody};
  const std::string_view dash = "–";
  // The dash is measured at the body size it is drawn in, so that half its size puts its middle on
  // the slot centre.
  const ImVec2 size = text_size(font, dash);
  const ImVec2 c = slot.centre();
  ImGui::SetCursorScreenPos(ImVec2(c.x - size.x * 0.5f, c.y - size.y * 0.5f));
  ui::text(dash, palette::idle, kTextBody);
}

void number_cell(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot) {
  const std::string id = cell_id("num", cue);
  // The field writes straight into cue.num, so every frame with a change pushes an Edit under the
  // same undo key for this cue's number.
  if (hinted_field(id, "#", cue.num, slot.width(), row.editable)) {
    f.commands.push_back(RowCommand{RowCommand::Edit{undo_key("num", cue.id)}});
  }
  // This is called right after the field so that the row is remembered while the field is active
  // and stays drawn when scrolled away.
  note_active_row(f);
  if (ui::leave_field().left) f.edit_finished = true;
}

void note_cell(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot) {
  const std::string id = cell_id("label", cue);
  if (hinted_field(id, tr("歌名/段落", "Song / section"), cue.label, slot.width(), row.editable)) {
    f.commands.push_back(RowCommand{RowCommand::Edit{undo_key("label", cue.id)}});
  }
  note_active_row(f);
  if (ui::leave_field().left) f.edit_finished = true;
}

void fire_cell(TableFrame& f, const Cue& cue, const RowState& row, const Slot& slot) {
  const ImVec2 c = slot.centre();
  const std::string id = cell_id("fire", cue);
  // The 26 × 26 button is placed 13 points (half its side) up and left of the slot centre.
  ImGui::SetCursorScreenPos(ImVec2(c.x - 13.0f, c.y - 13.0f));
  // Fires as the button goes down: a show is run by the press. An open list
  // or menu, or a field being typed in, does not swallow the press (the
  // toolkit would only close the list or leave the field): the press does
  // that and fires. A modal dialog still blocks it.
  const bool pressed = ImGui::InvisibleButton(id.c_str(), ImVec2(26.0f, 26.0f), ImGuiButtonFlags_PressedOnClick);
  const bool hovered = ImGui::IsItemHovered();
  const bool reachable =
      ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenBlockedByPopup | ImGuiHoveredFlags_AllowWhenBlockedByActiveItem);
  // pressed and the raw mouse click can both be true in one frame; they fold into a single bool,
  // so one press pushes one Fire command.
  const bool clicked = pressed || (reachable && ImGui::IsMouseClicked(ImGuiMouseButton_Left));
  const bool double_clicked = reachable && ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  if (ui::recording()) ui::record_last_item("button", id, true, row.playing ? "playing" : "");
  // With the show lock on, only a double-click fires; without it, a single press is enough.
  if (f.show_lock ? double_clicked : clicked) {
    f.commands.push_back(RowCommand{RowCommand::Fire{cue.id}});
  }

  ImDrawList* list = ImGui::GetWindowDrawList();
  // Default look is a dim triangle with s = 4.5. Playing takes priority over hover and gives s =
  // 5.5 on a warn-coloured disc; hover alone gives s = 5.0.
  float s = 4.5f;
  Rgba triangle = palette::text_dim;
  if (row.playing) {
    list->AddCircleFilled(c, 12.5f, palette::warn.styled(), 24);
    triangle = rgb(0x000000);
    s = 5.5f;
  } else if (hovered) {
    list->AddCircleFilled(c, 12.5f, palette::hover_fill.styled(), 24);
    triangle = palette::text_main;
    s = 5.0f;
  }
  // The triangle spans c.x - 0.7·s to c.x + s across and 2·s down. At s = 5.5 that is 3.85 left to
  // 5.5 right and 11 high, well inside the 12.5 disc.
  list->AddTriangleFilled(ImVec2(c.x - 0.7f * s, c.y - s), ImVec2(c.x + s, c.y), ImVec2(c.x - 0.7f * s, c.y + s),
                          triangle.styled());

  std::string_view hover;
  // The hover text follows the same priority as the fire test: playing first, then the show lock,
  // then the plain case.
  if (row.playing) {
    hover = tr("播放中。按一下重新觸發", "Playing. Click to fire again");
  } else if (f.show_lock) {
    hover = tr("按兩下手動觸發這個 cue", "Double-click to fire this cue");
  } else {
    hover = tr("手動觸發這個 cue", "Fire this cue");
  }
  ui::hover_text(hover);
}

void time_cell(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot) {
  const std::string id = cell_id("time", cue);
  const ImGuiID widget = ImGui::GetID(id.c_str());
  // The typing buffer lives in AppState under the bare cue id, so it outlives this frame. The end
  // field uses undo_key("end", …) as its key, so the two buffers never share an entry.
  std::string& buffer = f.app.cell_edits[cue.id];
  // While the field is not being typed in it shows the stored time.
  ui::keep_typed(widget, buffer, cue.time);
  // Text that does not parse as a timecode is shown in the danger colour while it is typed. It
  // still takes the warn colour if the row is playing only when it parses.
  const bool parses = parse_timecode(buffer).has_value();
  const Rgba colour = !parses ? palette::danger : row.playing ? palette::warn : palette::text_main;

  // The monospace font stays pushed until the function returns, which covers the field.
  FontScope font(FontFamily::Monospace, kTextMonospace);
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, slot_padding(ImGui::GetFontSize()));
  ImGui::PushStyleColor(ImGuiCol_Text, colour.vec4());
  ImGui::BeginDisabled(!row.editable);
  ui::text_field(id.c_str(), nullptr, buffer, slot.width());
  ImGui::EndDisabled();
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
  if (ui::recording()) ui::record_last_item("input", id, row.editable, buffer, colour.u32());
  note_active_row(f);
  const ui::FieldLeave leave = ui::leave_field();
  // The stored time is written only when the field is left, not on each keystroke as in the number
  // field.
  if (!leave.left) return;
  // Text typed when the show lock came on is dropped, not refused.
  if (!leave.enabled || f.app.settings.locked) {
    buffer = cue.time;
    return;
  }
  // Left as it was (Esc, or every edit undone): the stored time stays byte
  // for byte; only a time typed loses the spaces around it.
  if (buffer == cue.time) return;
  const std::string typed(trim_unicode(buffer));
  if (typed != cue.time) {
    cue.time = typed;
    // The time gets its own EditTime command rather than the Edit used by the other fields.
    f.commands.push_back(RowCommand{RowCommand::EditTime{undo_key("time", cue.id)}});
  }
}

void use_current_timecode_cell(TableFrame& f, const Cue& cue, const RowState& row, const Slot& slot) {
  const std::string id = cell_id("capture", cue);
  ImGui::BeginDisabled(!row.editable);
  // The button's id starts with "##", so it shows no text; the stopwatch is painted over it
  // afterwards. The `&& row.editable` keeps a click on a disabled row from counting.
  const bool clicked = ImGui::Button(id.c_str(), ImVec2(slot.width(), kSlotHeight)) && row.editable;
  paint_stopwatch(ImGui::GetWindowDrawList(), slot.centre(), palette::text_dim.styled());
  ImGui::EndDisabled();
  if (ui::recording()) ui::record_last_item("button", id, row.editable, {}, palette::text_dim.u32());
  ui::hover_text(tr("用目前時間碼", "Use current timecode"));
  // Only the cue's id goes out in the command; the time itself is not touched here.
  if (clicked) f.commands.push_back(RowCommand{RowCommand::UseCurrentTimecode{cue.id}});
}

void ltc_toggle_cell(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot) {
  const std::string id = cell_id("ltc", cue);
  // Any value other than 2 from shown_ltc is drawn as "1".
  const bool second = shown_ltc(cue) == 2;
  // LTC 1 is dim. LTC 2 is accent when the second input is on and warn when it is off, which
  // matches the three hover texts below.
  const Rgba colour = !second ? palette::text_dim : f.values.ltc2_on ? palette::accent : palette::warn;
  const std::string_view text = second ? "2" : "1";
  ImGui::BeginDisabled(!row.editable);
  const bool clicked = ImGui::Button(id.c_str(), ImVec2(slot.width(), kSlotHeight)) && row.editable;
  const FontId font{FontFamily::Proportional, kTextBody};
  const ImVec2 size = text_size(font, text);
  const ImVec2 c = slot.centre();
  draw_text(ImGui::GetWindowDrawList(), font, ImVec2(c.x - size.x * 0.5f, c.y - size.y * 0.5f), colour.styled(),
            text);
  ImGui::EndDisabled();
  if (ui::recording()) ui::record_last_item("button", id, row.editable, text, colour.u32());
  std::string_view hover;
  if (!second) {
    hover = tr("跟第一組 LTC（Arena 的 SMPTE 1）。按一下改成 LTC 2", "Follows the first LTC (Arena SMPTE 1). Click for LTC 2");
  } else if (f.values.ltc2_on) {
    hover = tr("跟第二組 LTC（Arena 的 SMPTE 2）。按一下改成 LTC 1", "Follows the second LTC (Arena SMPTE 2). Click for LTC 1");
  } else {
    hover = tr("跟 LTC 2，但第二組 LTC 沒開（進階設定）：這個 cue 不會自動觸發。按一下改成 LTC 1",
               "Follows LTC 2, but the second LTC input is off (Advanced settings): this cue won't fire. Click for "
               "LTC 1");
  }
  ui::hover_text(hover);
  if (clicked) {
    // A click writes the other input into cue.ltc at once and finishes the edit, since one click
    // is a whole edit.
    cue.ltc = second ? 1 : 2;
    f.commands.push_back(RowCommand{RowCommand::Edit{undo_key("ltc", cue.id)}});
    f.edit_finished = true;
  }
}

void action_slot(TableFrame& f, Cue& cue, const RowState& row, const Slot&) {
  // The combo box has a fixed width, kSlotAction, so the slot's geometry is not passed on.
  action_combo(cue, row.editable, f.commands);
}

void deck_slot(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot) {
  // Only column and clip cues have a deck; every other action shows the dash.
  if (cue.action != Action::Column && cue.action != Action::Clip) {
    dash_cell(slot);
    return;
  }
  const DeckCellResult result = deck_cell(cue, f.app.arena_decks, slot.width(), row.editable);
  if (result.changed) f.commands.push_back(RowCommand{RowCommand::Edit{undo_key("deck", cue.id)}});
  if (result.finished) f.edit_finished = true;
}

void layer_column_cell(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot, bool column) {
  // The column slot shows for Column and Clip, and the layer slot shows for Clip and ClearLayer.
  // For a Clip both slots are drawn, with the column slot holding the clip's slot number.
  const bool shown = column ? (cue.action == Action::Column || cue.action == Action::Clip)
                            : (cue.action == Action::Clip || cue.action == Action::ClearLayer);
  if (!shown) {
    dash_cell(slot);
    return;
  }
  const std::string id = cell_id(column ? "col" : "layer", cue);
  std::uint32_t& value = column ? cue.column : cue.layer;
  // The old value is kept only so that follow_layer_change can see the layer that was replaced; a
  // column change does not call it.
  const std::uint32_t before = value;
  const bool changed = number_drag(id, value, slot.width(), row.editable, "%u");
  if (changed && !column) follow_layer_change(cue, before);
  note_active_row(f);
  // The change is handed to leave_field, so that a drag counts as leaving as well as a typed edit
  // does.
  const bool finished = ui::leave_field(changed).left;
  std::string_view hint;
  if (!column) {
    hint = tr("第幾個 layer（1 = 最下面）", "Layer number (1 = bottom)");
  } else if (cue.action == Action::Clip) {
    hint = tr("這一層的第幾格 clip", "Clip slot in this layer");
  } else {
    hint = tr("第幾個 column", "Column number");
  }
  ui::hover_text(tr_format_edit_hint(hint));
  if (changed) f.commands.push_back(RowCommand{RowCommand::Edit{undo_key(column ? "col" : "layer", cue.id)}});
  if (finished) f.edit_finished = true;
}

void end_cell(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot) {
  // A countdown, when countdown_text gives one, takes the slot for every action. The column
  // summary, the clip's end field and the dash come into play only without a countdown.
  if (const std::optional<std::string> countdown = countdown_text(cue, row.playing, f.values)) {
    const FontId font{FontFamily::Monospace, 14.0f};
    const ImVec2 size = text_size(font, *countdown);
    const ImVec2 c = slot.centre();
    ImGui::SetCursorScreenPos(ImVec2(c.x - size.x * 0.5f, c.y - size.y * 0.5f));
    {
      FontScope scope(font);
      ImGui::PushStyleColor(ImGuiCol_Text, palette::accent.vec4());
      ui::TextProbe probe;
      ImGui::TextUnformatted(countdown->c_str());
      probe.done("text", *countdown, {*countdown});
      ImGui::PopStyleColor();
    }
    if (ui::recording()) ui::record_last_item("text", *countdown, true, *countdown, palette::accent.u32());
    ui::hover_text(ends_tooltip(cue.ends));
    return;
  }
  if (cue.action == Action::Column) {
    // A column with no end times has nothing to summarise, so it shows the dash.
    if (cue.ends.empty()) {
      dash_cell(slot);
      return;
    }
    // Cut short where the language needs more room than the slot has; the
    // hover text then begins with it whole.
    const std::string label = tr_format_layers_clear_each(static_cast<std::int64_t>(cue.ends.size()));
    const FontId font{FontFamily::Proportional, 12.5f};
    const std::string shown =
        cut_to_width(label, slot.width() - 1.0f, [&font](std::string_view t) { return text_size(font, t).x; });
    const ImVec2 size = text_size(font, shown);
    const ImVec2 c = slot.centre();
    ImGui::SetCursorScreenPos(ImVec2(c.x - size.x * 0.5f, c.y - size.y * 0.5f));
    ui::text(shown, palette::text_dim, 12.5f);
    if (shown != label) ui::note_last_text_full(label);
    ui::hover_text(shown != label ? label + "\n" + ends_tooltip(cue.ends) : ends_tooltip(cue.ends));
    return;
  }
  if (cue.action != Action::Clip) {
    dash_cell(slot);
    return;
  }
  const std::string id = cell_id("end", cue);
  const ImGuiID widget = ImGui::GetID(id.c_str());
  // The end field keeps its own typing buffer under undo_key("end", id), apart from the time
  // field's buffer, which is keyed by the bare id.
  std::string& buffer = f.app.cell_edits[undo_key("end", cue.id)];
  ui::keep_typed(widget, buffer, end_field_value(cue));
  // An empty buffer counts as valid here, because empty means the layer is not cleared.
  const bool plain = buffer.empty() || parse_timecode(buffer).has_value();
  const Rgba colour = plain ? palette::text_dim : palette::danger;
  FontScope font(FontFamily::Monospace, kTextMonospace);
  ImGui::PushStyleColor(ImGuiCol_Text, colour.vec4());
  // The changed flag the field returns is ignored; the typed text reaches the cue only through
  // set_layer_end once the field is left.
  hinted_field(id, tr("不清除", "No clear"), buffer, slot.width(), row.editable, colour.u32());
  ImGui::PopStyleColor();
  note_active_row(f);
  const ui::FieldLeave leave = ui::leave_field();
  ui::hover_text(tr("播完時間碼：到了就清除這一層。留空 = 不清除", "End timecode: the layer is cleared then. Empty = no clear"));
  if (!leave.left) return;
  // Text typed when the show lock came on is dropped, not refused.
  if (!leave.enabled || f.app.settings.locked) {
    buffer = end_field_value(cue);
    return;
  }
  // A command is pushed and the edit finished only when set_layer_end returns true.
  if (set_layer_end(cue, buffer)) {
    f.commands.push_back(RowCommand{RowCommand::Edit{undo_key("end", cue.id)}});
    f.edit_finished = true;
  }
}

void fade_slot(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot) {
  // Clear has no fades. Every other action goes to fade_cells, which shows a zero in any field the
  // action does not allow.
  if (cue.action == Action::Clear) {
    dash_cell(slot);
    return;
  }
  fade_cells(cue, row.editable, f.commands, f.edit_finished);
}

void hold_cell(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot) {
  // A non-clip row leaves this slot blank rather than drawing the dash.
  if (cue.action != Action::Clip) return;
  const std::string id = cell_id("hold", cue);
  // The state is copied before the click, so that the pops below match the pushes even though a
  // click flips cue.hold.
  const bool on = cue.hold;
  // A rounding of 99 turns the button into a pill. The outline appears only while hold is off,
  // because the filled accent marks it when on.
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, 99.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, on ? 0.0f : 1.0f);
  // On a row tinted by its group colour or by playing, the line colour
  // would vanish into the tint: the outline takes the dim text colour there.
  const bool tinted = row.playing || row.group.has_value();
  ImGui::PushStyleColor(ImGuiCol_Border, (tinted ? palette::text_dim.with_alpha(110) : palette::line_stroke).vec4());
  if (on) {
    ImGui::PushStyleColor(ImGuiCol_Button, palette::accent.vec4());
    ImGui::PushStyleColor(ImGuiCol_ButtonHovered, palette::accent.vec4());
    ImGui::PushStyleColor(ImGuiCol_ButtonActive, palette::accent.vec4());
  }
  ImGui::BeginDisabled(!row.editable);
  const bool clicked = ImGui::Button(id.c_str(), ImVec2(slot.width(), kSlotHeight)) && row.editable;
  const std::string_view text = tr("常駐", "Hold");
  const FontId font{FontFamily::Proportional, kTextSmall};
  const ImVec2 size = text_size(font, text);
  const ImVec2 c = slot.centre();
  const Rgba colour = on ? palette::on_accent_text : palette::text_dim;
  draw_text(ImGui::GetWindowDrawList(), font, ImVec2(c.x - size.x * 0.5f, c.y - size.y * 0.5f), colour.styled(),
            text);
  ImGui::EndDisabled();
  // The three button colours were pushed only when on, so they are popped under the same test. The
  // border colour and both style vars are popped every time.
  if (on) ImGui::PopStyleColor(3);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(2);
  if (ui::recording()) ui::record_last_item("toggle", id, row.editable, on ? "on" : "off", colour.u32());
  ui::hover_text(tr("之後的 column 蓋不掉這一層（Arena 那層要開 Ignore Column Trigger）",
                    "Later columns can't replace this layer (turn on Ignore Column Trigger for it in Arena)"));
  if (clicked) {
    cue.hold = !cue.hold;
    f.commands.push_back(RowCommand{RowCommand::Edit{undo_key("hold", cue.id)}});
    f.edit_finished = true;
  }
}

void skip_cell(TableFrame& f, Cue& cue, const RowState& row, const Slot& slot) {
  const std::string id = cell_id("skip", cue);
  const ImVec2 c = slot.centre();
  // The 24-point icon button is centred by stepping 12 points up and left of the slot centre.
  ImGui::SetCursorScreenPos(ImVec2(c.x - 12.0f, c.y - 12.0f));
  const ui::Response r = icon_button(id.c_str(), IconKind::Skip, cue.skip, palette::warn, row.editable, 24.0f);
  ui::hover_text(cue.skip ? tr("不觸發。按一下恢復", "Skipped. Click to re-enable") : tr("設成不觸發", "Skip this cue"));
  if (r.clicked && row.editable) {
    cue.skip = !cue.skip;
    f.commands.push_back(RowCommand{RowCommand::Edit{undo_key("skip", cue.id)}});
    f.edit_finished = true;
  }
}

// row.editable is not consulted: only the show lock disables this button, so a row's lock can be
// toggled whenever the show lock is off.
void lock_cell(TableFrame& f, Cue& cue, const RowState&, const Slot& slot) {
  const std::string id = cell_id("lock", cue);
  const ImVec2 c = slot.centre();
  const bool enabled = !f.show_lock;
  ImGui::SetCursorScreenPos(ImVec2(c.x - 12.0f, c.y - 12.0f));
  const ui::Response r = icon_button(id.c_str(), cue.locked ? IconKind::LockClosed : IconKind::LockOpen, cue.locked,
                                     palette::warn, enabled, 24.0f);
  ui::hover_text(cue.locked ? tr("這一列已鎖定，按一下解鎖", "This row is locked. Click to unlock")
                            : tr("鎖定這一列", "Lock this row"));
  if (r.clicked && enabled) {
    cue.locked = !cue.locked;
    f.commands.push_back(RowCommand{RowCommand::Edit{undo_key("lock", cue.id)}});
    f.edit_finished = true;
  }
}

void delete_cell(TableFrame& f, const Cue& cue, const RowState& row, const Slot& slot) {
  const std::string id = cell_id("del", cue);
  constexpr std::string_view kGlyph = "×";
  ImGui::BeginDisabled(!row.editable);
  const bool clicked = ImGui::Button(id.c_str(), ImVec2(slot.width(), kSlotHeight)) && row.editable;
  const FontId font{FontFamily::Proportional, 18.0f};
  const ImVec2 size = text_size(font, kGlyph);
  const ImVec2 c = slot.centre();
  draw_text(ImGui::GetWindowDrawList(), font, ImVec2(c.x - size.x * 0.5f, c.y - size.y * 0.5f),
            palette::text_dim.styled(), kGlyph);
  ImGui::EndDisabled();
  if (ui::recording()) ui::record_last_item("button", id, row.editable, kGlyph, palette::text_dim.u32());
  ui::hover_text(tr("刪除", "Delete"));
  // Only a command goes out here. The cue is not removed in this function, and edit_finished is
  // left as it is.
  if (clicked) f.commands.push_back(RowCommand{RowCommand::Delete{cue.id}});
}

}  // namespace orvane::cue_table
