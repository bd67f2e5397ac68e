// The editors a cue row holds: the group colour dot with its menu, the action
// combo box, the deck picker and the two fade fields.

#include <cstdio>
#include <string>

#include "app/cue_fields.h"
#include "i18n/tr.h"
#include "panels/cue_rows.h"
#include "panels/panel_parts.h"
#include "theme/fonts.h"
#include "theme/ui.h"
#include "util/utf8.h"

namespace orvane::cue_table {
namespace {

// A popup of a dimmed row is drawn at full opacity: while it was open in the
// last frame, its frame (and the control it belongs to) drop the row's
// dimming. Put it around the control and its popup.
class PopupOpacity {
 public:
  // The flag sits in the window's state storage under the id plus "#open". The constructor reads
  // the previous frame's value; the destructor stores whether opened() was called this frame. The
  // control therefore turns opaque one frame after its popup opens, and the object must outlive
  // both the control and EndPopup.
  explicit PopupOpacity(const std::string& id) : key_(ImGui::GetID((id + "#open").c_str())) {
    if (ImGui::GetStateStorage()->GetBool(key_)) {
      ImGui::PushStyleVar(ImGuiStyleVar_Alpha, 1.0f);
      pushed_ = true;
    }
  }
  ~PopupOpacity() {
    ImGui::GetStateStorage()->SetBool(key_, open_);
    // The alpha var is popped only if the constructor pushed it.
    if (pushed_) ImGui::PopStyleVar();
  }
  PopupOpacity(const PopupOpacity&) = delete;
  PopupOpacity& operator=(const PopupOpacity&) = delete;
  void opened() { open_ = true; }

 private:
  ImGuiID key_;
  bool pushed_ = false;
  bool open_ = false;
};

// Drag values that turn into a typed field on a click, for as long as they
// are drawn.
class ClickToType {
 public:
  // This sets the toolkit's global switch that turns a single click on a drag widget into text
  // input, and restores the saved value on destruction. Nested objects unwind in reverse order, so
  // the outermost saved value is the one that returns.
  ClickToType() : saved_(ImGui::GetIO().ConfigDragClickToInputText) { ImGui::GetIO().ConfigDragClickToInputText = true; }
  ~ClickToType() { ImGui::GetIO().ConfigDragClickToInputText = saved_; }
  ClickToType(const ClickToType&) = delete;
  ClickToType& operator=(const ClickToType&) = delete;

 private:
  bool saved_;
};

}  // namespace

std::string with_id(std::string_view text, std::string_view id) {
  std::string label(text);
  // For example, ("Delete", "##x") gives "Delete##x"; the toolkit shows only the part before "##".
  label += id;
  return label;
}

bool number_drag(const std::string& id, std::uint32_t& value, float width, bool enabled, const char* format) {
  ClickToType typing;
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, slot_padding(ImGui::GetFontSize()));
  // The value runs from 1 to 999 at 0.05 per point, so a 20-point drag moves it by 1.
  const bool changed = ui::drag_number(id.c_str(), value, 0.05f, 1, 999, format, width, enabled);
  ImGui::PopStyleVar();
  return changed;
}

// ---- group colour

void group_menu(std::uint8_t& colour) {
  // Left-aligned text on transparent buttons, all 150 wide, makes the choices read as a list. Both
  // pushes are popped once after the last button.
  ImGui::PushStyleVar(ImGuiStyleVar_ButtonTextAlign, ImVec2(0.0f, 0.5f));
  ImGui::PushStyleColor(ImGuiCol_Button, ImVec4(0, 0, 0, 0));
  const float width = 150.0f;
  for (std::uint8_t value = 1; value <= kGroupColours; ++value) {
    // The hex is dereferenced for every value from 1 to kGroupColours.
    const Rgba c = rgb(*group_colour_hex(value));
    const std::string text = "●  " + std::string(group_colour_name(value));
    const std::string id = "##group-" + std::to_string(value);
    ImGui::PushStyleColor(ImGuiCol_Text, c.vec4());
    ui::TextProbe probe;
    const bool clicked = ImGui::Button(with_id(text, id).c_str(), ImVec2(width, 0));
    probe.done("button", id, {text});
    ImGui::PopStyleColor();
    if (ui::recording()) ui::record_last_item("button", with_id(text, id), true, text, c.u32());
    // A choice writes the colour and closes the popup in the same frame.
    if (clicked) {
      colour = value;
      ImGui::CloseCurrentPopup();
    }
  }
  ImGui::Separator();
  const std::string none = "○  " + std::string(tr("不分組", "No group"));
  ui::TextProbe probe;
  const bool clicked = ImGui::Button(with_id(none, "##group-0").c_str(), ImVec2(width, 0));
  probe.done("button", "##group-0", {none});
  if (ui::recording()) ui::record_last_item("button", with_id(none, "##group-0"), true, none);
  if (clicked) {
    // 0 is the "no group" value, which also makes the dot hollow.
    colour = 0;
    ImGui::CloseCurrentPopup();
  }
  ImGui::PopStyleColor();
  ImGui::PopStyleVar();
}

ImRect group_colour_button(Cue& cue, bool editable, std::optional<Rgba> group) {
  const std::string id = "##color-" + ui::id_of(cue.id);
  const std::string popup = "##color-menu-" + ui::id_of(cue.id);
  PopupOpacity opacity(popup);
  ImGui::BeginDisabled(!editable);
  // The `&& editable` keeps a click on a disabled dot from opening the menu.
  const bool clicked = ImGui::Button(id.c_str(), ImVec2(kSlotColour, kSlotHeight)) && editable;
  // The rectangle is taken right after the button, before the popup adds items.
  const ImRect rect(ImGui::GetItemRectMin(), ImGui::GetItemRectMax());
  // The glyph follows cue.color, but its colour comes from the `group` passed in, with idle when
  // it is empty.
  const std::string_view glyph = cue.color != 0 ? "●" : "○";
  const Rgba colour = group ? *group : palette::idle;
  const FontId font{FontFamily::Proportional, 13.0f};
  const ImVec2 size = text_size(font, glyph);
  const ImVec2 c = rect.GetCenter();
  draw_text(ImGui::GetWindowDrawList(), font, ImVec2(c.x - size.x * 0.5f, c.y - size.y * 0.5f), colour.styled(),
            glyph);
  ImGui::EndDisabled();
  if (ui::recording()) ui::record_last_item("button", id, editable, glyph, colour.u32());
  ui::hover_text(tr("分組顏色", "Group colour"));
  if (clicked) ImGui::OpenPopup(popup.c_str());
  // Window padding is read when the popup window begins, so it is pushed only around BeginPopup.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, kPopupPadding);
  const bool menu = ImGui::BeginPopup(popup.c_str());
  ImGui::PopStyleVar();
  if (menu) {
    opacity.opened();
    group_menu(cue.color);
    ImGui::EndPopup();
  }
  return rect;
}

// ---- action

void action_kind_items(Action& action) {
  // Kinds 0 to 3 are cast straight to Action; the item whose number equals the current action is
  // marked as selected.
  for (std::uint8_t kind = 0; kind <= 3; ++kind) {
    const std::string id = "##act-item-" + std::to_string(kind);
    if (ui::selectable_text(action_kind_label(kind), id.c_str(), static_cast<std::uint8_t>(action) == kind)) {
      action = static_cast<Action>(kind);
    }
    ui::hover_text(action_kind_hint(kind));
  }
}

void action_combo(Cue& cue, bool editable, std::vector<RowCommand>& commands) {
  const std::string id = "##act-" + ui::id_of(cue.id);
  const Action before = cue.action;
  {
    // The opacity object is scoped so that it stores the open flag right after the combo ends,
    // before the change test.
    PopupOpacity opacity(id);
    if (ui::begin_combo(id.c_str(), action_kind_label(cue.action), kSlotAction, editable)) {
      opacity.opened();
      action_kind_items(cue.action);
      ImGui::EndCombo();
    }
  }
  // Picking the kind already chosen leaves the action as it was and pushes nothing.
  if (cue.action != before) commands.push_back(RowCommand{RowCommand::Edit{undo_key("act", cue.id)}});
}

// ---- deck

DeckCellResult deck_cell(Cue& cue, const std::vector<arena::ArenaDeck>& decks, float width, bool editable) {
  const std::string id = "##deck-" + ui::id_of(cue.id);
  // Without a deck list to pick from, the deck is a plain number drag, and the edit is finished by
  // leaving the field.
  if (!deck_cell_is_combo(cue, decks)) {
    DeckCellResult result;
    result.changed = number_drag(id, cue.deck, width, editable, "Deck %u");
    result.finished = ui::leave_field(result.changed).left;
    ui::hover_text(tr("第幾個 deck", "Deck number"));
    return result;
  }

  // Number and name are both kept so that a change to either one counts.
  const std::uint32_t deck_before = cue.deck;
  const std::string name_before = cue.deckName;
  const DeckCellText text = deck_cell_text(cue, decks);
  const FontId font{FontFamily::Proportional, kTextButton};
  const Rgba colour = text.tone == DeckTextTone::Warn ? palette::warn : palette::text_main;
  // The name is trimmed before matching, so a stored name with spaces around it still marks its
  // deck as selected.
  const std::string_view name = trim_unicode(cue.deckName);
  {
    PopupOpacity opacity(id);
    FontScope scope(font);
    // A picker with a small arrow, so that its text has the room the cell
    // promises it.
    const float combo_width = width - 8.0f;
    // For example, at a width of 152 the picker is 144 wide and its text at most 118 wide, or
    // narrower if picker_text_room says so. The full text is passed along only when it was cut.
    const std::string shown = ui::fit_text(text.closed, std::min(width - 34.0f, panel::picker_text_room(combo_width)));
    ImGui::PushStyleColor(ImGuiCol_Text, colour.vec4());
    const bool open = panel::begin_picker(id.c_str(), shown, combo_width, editable,
                                          shown != text.closed ? std::string_view(text.closed) : std::string_view());
    // When closed, the warn or main colour pushed above is popped here. When open, it is popped
    // after EndCombo, following the inner main colour.
    if (!open) {
      ImGui::PopStyleColor();
      ui::hover_text(text.hover);
    } else {
      opacity.opened();
      ImGui::PushStyleColor(ImGuiCol_Text, palette::text_main.vec4());
      for (std::size_t i = 0; i < decks.size(); ++i) {
        const arena::ArenaDeck& deck = decks[i];
        const std::string entry = std::to_string(deck.number) + " · " +
                                  (deck.name.empty() ? std::string(tr("（未命名）", "(unnamed)")) : deck.name);
        // A deck's name is Arena's: drawn whole, whatever it holds.
        const std::string item_id = "##deck-item-" + std::to_string(i);
        if (ui::selectable_text(entry, item_id.c_str(), !name.empty() && deck.name == name)) {
          cue.deck = deck.number;
          cue.deckName = deck.name;
        }
      }
      // The separator appears only when there are decks above it.
      if (!decks.empty()) ImGui::Separator();
      const std::string only = with_id(tr("只用編號", "Number only"), "##deck-number-only");
      // The "Number only" item is as wide as its text, so the number drag fits after it on the
      // same line.
      const float only_width = text_size(font, ui::visible_label(only)).x;
      ui::TextProbe probe;
      // Clearing the name makes the cue use its deck number alone.
      if (ImGui::Selectable(only.c_str(), name.empty(), 0, ImVec2(only_width, 0))) cue.deckName.clear();
      probe.done("item", only, {ui::visible_label(only)});
      if (ui::recording()) ui::record_last_item("item", only, true);
      ImGui::SameLine();
      number_drag("##deck-item-number", cue.deck, 70.0f, true, "%u");
      ImGui::PopStyleColor();
      ImGui::EndCombo();
      ImGui::PopStyleColor();
    }
  }
  DeckCellResult result;
  result.changed = cue.deck != deck_before || cue.deckName != name_before;
  // A picker edit is complete in the frame it happens, so finished equals changed.
  result.finished = result.changed;
  return result;
}

// ---- fades

int fade_reset_menu(int field) {
  int reset = 0;
  const std::string_view one = field == 0 ? tr("淡入歸零（直接切）", "Fade in → 0 (cut)")
                                          : tr("淡出歸零（直接切）", "Fade out → 0 (cut)");
  // Field 0 sets bit 1 and field 1 sets bit 2; "Both" gives 3.
  if (ui::menu_item(with_id(one, "##fade-reset-one").c_str())) reset = 1 << field;
  if (ui::menu_item(with_id(tr("淡入淡出都歸零", "Both → 0"), "##fade-reset-both").c_str())) reset = 3;
  return reset;
}

void fade_cells(Cue& cue, bool editable, std::vector<RowCommand>& commands, bool& finished) {
  // The two 50-wide fields stand 54 apart: 54 + 50 = 104, the width of the fade slot.
  const ImVec2 origin = ImGui::GetCursorScreenPos();
  for (int field = 0; field < 2; ++field) {
    const bool allowed = field == 0 ? fade_in_allowed(cue) : fade_out_allowed(cue);
    const bool enabled = allowed && editable;
    // A field that may not take a value shows a zero; the stored one stays.
    float scratch = 0.0f;
    // A field that is not allowed draws and drags a local zero, so its stored value is never
    // written.
    float& value = !allowed ? scratch : field == 0 ? cue.fadeIn : cue.fadeOut;
    const std::string id = "##fade" + std::to_string(field) + "-" + ui::id_of(cue.id);
    const std::string popup = id + "-reset";
    PopupOpacity opacity(popup);
    ImGui::SetCursorScreenPos(ImVec2(origin.x + static_cast<float>(field) * 54.0f, origin.y));
    bool changed = false;
    {
      ClickToType typing;
      ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, slot_padding(ImGui::GetFontSize(), 2.0f));
      // The format is chosen from the value as it is being dragged.
      const char* format = fade_seconds_format(ui::dragged_value(id.c_str(), value));
      changed = ui::drag_number(id.c_str(), value, 0.05f, 0.0f, 10.0f, format, 50.0f, enabled);
      ImGui::PopStyleVar();
    }
    const bool left = ui::leave_field(changed).left;
    std::string_view hover;
    if (field == 0) {
      if (allowed) {
        hover = tr("淡入秒數：0 = 直接切。右鍵可歸零", "Fade-in seconds: 0 = cut. Right-click to reset");
      } else if (cue.action == Action::ClearLayer) {
        hover = tr("清除這一層只用淡出", "Clearing a layer fades out only");
      } else {
        hover = tr("播放 column 要先補上播完時間才能淡入", "A column needs end times before it can fade in");
      }
    } else {
      hover = allowed ? tr("淡出秒數：0 = 直接切。右鍵可歸零", "Fade-out seconds: 0 = cut. Right-click to reset")
                      : tr("要先有播完時間才能淡出", "Needs an end time to fade out");
    }
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, kPopupPadding);
    // A field that is disabled, whether not allowed or on a locked row, opens no reset menu.
    const bool menu = enabled && ImGui::BeginPopupContextItem(popup.c_str());
    ImGui::PopStyleVar();
    if (menu) {
      opacity.opened();
      const int reset = fade_reset_menu(field);
      ImGui::EndPopup();
      if (reset != 0) {
        // A hidden value stays as it is, for a switch back to an action that uses it.
        if ((reset & 1) && fade_in_allowed(cue)) cue.fadeIn = 0.0f;
        if ((reset & 2) && fade_out_allowed(cue)) cue.fadeOut = 0.0f;
        changed = true;
        finished = true;
      }
    } else {
      // The hover text is skipped while the menu is open.
      ui::hover_text(hover);
    }
    // The undo key is that of the field whose menu or drag made the change, even when "Both" reset
    // the other field too.
    if (changed) commands.push_back(RowCommand{RowCommand::Edit{fade_undo_key(field, cue.id)}});
    if (left) finished = true;
  }
}

}  // namespace orvane::cue_table
