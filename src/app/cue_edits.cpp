/*
 * Turns commands from the cue table rows into show changes and adds and deletes cues. List changes
 * go through edit_cue_list or commit_cue_list_edit, whose undo steps are keyed by strings of the
 * form prefix:id. It also supplies labels, hints and colours for action kinds and group colours.
 * Firing bypasses the list edits and goes straight to the worker.
 */
#include "app/cue_edits.h"

#include <algorithm>

#include "app/cue_fields.h"
#include "app/cue_list_edit.h"
#include "app/status_text.h"
#include "i18n/tr.h"
#include "util/utf8.h"

namespace orvane {
namespace {

Cue* find_cue(std::vector<Cue>& cues, std::string_view id) {
  const auto it = std::find_if(cues.begin(), cues.end(), [id](const Cue& c) { return c.id == id; });
  return it == cues.end() ? nullptr : &*it;
}

void use_current_timecode(AppState& app, const std::string& id, const WorkerStatus& status) {
  const Cue* cue = find_cue(app.settings.cues, id);
  if (!cue) return;
  const std::optional<std::string> text = timecode_text(status, cue_input(*cue));
  // With no timecode for the cue's input, a status line is logged and the cue is left unchanged.
  if (!text) {
    log_status(app, std::string(tr("目前沒有時間碼可用", "No timecode available right now")), false);
    return;
  }
  const std::string key = undo_key("capture", id);
  edit_cue_list(app, CueListEdit{.key = key}, [&](std::vector<Cue>& cues) { find_cue(cues, id)->time = *text; });
}

}  // namespace

// Example: undo_key("del", "c7") gives "del:c7", so repeated edits of the same kind on one cue
// share a key.
std::string undo_key(std::string_view prefix, std::string_view id) {
  std::string key(prefix);
  key += ':';
  key += id;
  return key;
}

// Example: fade_undo_key(2, "c7") gives "fade2:c7".
std::string fade_undo_key(int field, std::string_view id) { return undo_key("fade" + std::to_string(field), id); }

void apply_row_commands(AppState& app, const std::vector<RowCommand>& commands, const std::vector<Cue>& before,
                        const WorkerStatus& status, bool edit_finished, bool pointer_held) {
  for (const RowCommand& command : commands) {
    if (const auto* fire = std::get_if<RowCommand::Fire>(&command.value)) {
      // Firing changes nothing in the show and works under the show lock.
      if (const Cue* cue = find_cue(app.settings.cues, fire->id)) send_to_worker(app, WorkerCommand::FireCue{*cue});
    } else if (const auto* capture = std::get_if<RowCommand::UseCurrentTimecode>(&command.value)) {
      use_current_timecode(app, capture->id, status);
    } else if (const auto* del = std::get_if<RowCommand::Delete>(&command.value)) {
      // Deletion is not done here; a confirmation modal is queued, and only if the cue still
      // exists.
      if (find_cue(app.settings.cues, del->id)) app.pending = PendingModal{PendingModal::DeleteCue{del->id}};
    } else if (const auto* time = std::get_if<RowCommand::EditTime>(&command.value)) {
      // While the pointer is held the list is not resorted. cue_order_waits marks it so
      // sort_waiting_cue_list reorders it once the pointer is released.
      const bool stored = commit_cue_list_edit(
          app, before, CueListEdit{.key = time->key, .resort = !pointer_held, .step_when_unchanged = true});
      if (stored && pointer_held) app.cue_order_waits = true;
    } else if (const auto* edit = std::get_if<RowCommand::Edit>(&command.value)) {
      // The key is kept: typing in a field is one step until the field is
      // left (`edit_finished`).
      commit_cue_list_edit(app, before,
                           CueListEdit{.key = edit->key, .resort = false, .joins_next = true,
                                       .step_when_unchanged = true});
    }
  }
  if (edit_finished) end_joined_edit(app);
  if (!pointer_held) sort_waiting_cue_list(app);
}

void add_cue(AppState& app, std::string time) {
  Cue cue = new_cue();
  cue.time = std::move(time);
  // The new cue continues the last one: same deck, layer and hold, next column (last column 4
  // gives 5), and a Clear action becomes Column.
  if (!app.settings.cues.empty()) {
    const Cue& last = app.settings.cues.back();
    cue.deck = last.deck;
    cue.deckName = last.deckName;
    cue.layer = last.layer;
    cue.hold = last.hold;
    cue.action = last.action == Action::Clear ? Action::Column : last.action;
    cue.column = last.column + 1;
  }
  edit_cue_list(app, CueListEdit{.key = "add"}, [&](std::vector<Cue>& cues) { cues.push_back(std::move(cue)); });
}

void delete_cue(AppState& app, const std::string& id) {
  const std::string key = undo_key("del", id);
  edit_cue_list(app, CueListEdit{.key = key},
                [&id](std::vector<Cue>& cues) { std::erase_if(cues, [&id](const Cue& c) { return c.id == id; }); });
  // Pending cell edits for the cue and for its end field are dropped with it.
  app.cell_edits.erase(id);
  app.cell_edits.erase(undo_key("end", id));
}

// ---- action kinds

std::string_view action_kind_label(std::uint8_t kind) {
  // Kinds 1 to 3 are clip, clear layer and clear all; 0 and any other value fall to playing a
  // column.
  switch (kind) {
    case 1:
      return tr("播放單一 clip", "Play clip");
    case 2:
      return tr("清除這一層", "Clear layer");
    case 3:
      return tr("清除全部", "Clear all");
    default:
      return tr("播放 column", "Play column");
  }
}

std::string_view action_kind_hint(std::uint8_t kind) {
  switch (kind) {
    case 1:
      return tr("只觸發某個 layer 的某一格（單層接續、長 clip）",
                "Fire one slot on one layer (layer hand-off, long clip)");
    case 2:
      return tr("清除某一層", "Clear one layer");
    case 3:
      return tr("清除全部 layer", "Clear all layers");
    default:
      return tr("觸發整個 column（這一排所有 layer）", "Fire a whole column (every layer in it)");
  }
}

// ---- group colours

std::optional<std::uint32_t> group_colour_hex(std::uint8_t colour) {
  static constexpr std::uint32_t kHex[kGroupColours] = {0xF87171, 0xFB923C, 0xFACC15, 0x4ADE80,
                                                        0x22D3EE, 0x60A5FA, 0xA78BFA, 0xF472B6};
  // Colour 0 and values above kGroupColours have no hex, so colour n maps to entry n-1.
  if (colour < 1 || colour > kGroupColours) return std::nullopt;
  return kHex[colour - 1];
}

std::string_view group_colour_name(std::uint8_t colour) {
  switch (colour) {
    case 1:
      return tr("紅", "Red");
    case 2:
      return tr("橙", "Orange");
    case 3:
      return tr("黃", "Yellow");
    case 4:
      return tr("綠", "Green");
    case 5:
      return tr("青", "Cyan");
    case 6:
      return tr("藍", "Blue");
    case 7:
      return tr("紫", "Purple");
    case 8:
      return tr("粉", "Pink");
    default:
      // Out-of-range colours, 0 included, give an empty name.
      return {};
  }
}

CueSummary cue_summary_parts(const Cue& cue) {
  CueSummary summary;
  summary.colour = group_colour_hex(cue.color);
  const std::string_view number = trim_unicode(cue.num);
  // A blank number leaves summary.number untouched; otherwise it gets a "#" prefix.
  if (!number.empty()) summary.number = "#" + std::string(number);
  summary.time = cue.time;
  summary.action = action_kind_label(cue.action);
  return summary;
}

}  // namespace orvane
