#pragma once

// Changes of the show's cue list made from the cue table, each made by the
// rule of app/cue_list_edit.h.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/app_state.h"
#include "show/cue.h"
#include "worker/commands.h"

namespace orvane {

// What a cell of the cue table asks for, collected while the rows are drawn
// and carried out after them. Commands that act on one cue name it by its id:
// an earlier command of the same frame may have re-sorted the list.
struct RowCommand {
  struct Fire {
    std::string id;
    bool operator==(const Fire&) const = default;
  };
  struct UseCurrentTimecode {
    std::string id;
    bool operator==(const UseCurrentTimecode&) const = default;
  };
  struct Delete {
    std::string id;
    bool operator==(const Delete&) const = default;
  };
  // The time of a cue changed: the list is re-sorted.
  struct EditTime {
    std::string key;
    bool operator==(const EditTime&) const = default;
  };
  // Any other change of a cue.
  struct Edit {
    std::string key;
    bool operator==(const Edit&) const = default;
  };
  std::variant<Fire, UseCurrentTimecode, Delete, EditTime, Edit> value;
  bool operator==(const RowCommand&) const = default;
};

// "{prefix}:{id}", the undo key of one cue's field.
std::string undo_key(std::string_view prefix, std::string_view id);
// "fade{field}:{id}" with field 0 for the fade-in, 1 for the fade-out.
std::string fade_undo_key(int field, std::string_view id);

// Carries out the commands the rows appended, in order. `before` is the cue
// list as it was at the start of the frame (the undo step of in-place edits),
// `status` the frame's copy of the worker status. With `edit_finished` set the
// undo key is forgotten afterwards, so the next edit is a step of its own.
// While `pointer_held` (a mouse button is down in this frame) a new time does
// not re-sort the list: the click that left the time field is still going
// on, and its release must find under the pointer the row it was pressed
// on. The list is re-sorted in the first frame without a button down.
void apply_row_commands(AppState& app, const std::vector<RowCommand>& commands, const std::vector<Cue>& before,
                        const WorkerStatus& status, bool edit_finished, bool pointer_held = false);

// Adds a cue at `time` that continues from the last cue of the list.
void add_cue(AppState& app, std::string time);

// Removes every cue with `id` (the confirmed delete dialog) and drops the text
// buffers of its fields.
void delete_cue(AppState& app, const std::string& id);

// ---- action kinds

// "Play column", "Play clip", "Clear layer", "Clear all" for 0 to 3; any
// other value reads as 0.
std::string_view action_kind_label(std::uint8_t kind);
inline std::string_view action_kind_label(Action action) {
  return action_kind_label(static_cast<std::uint8_t>(action));
}
// The hover text of an entry of the action list.
std::string_view action_kind_hint(std::uint8_t kind);

// ---- group colours

inline constexpr std::uint8_t kGroupColours = 8;
// The colour (0xRRGGBB) of group 1 to 8; none for no group.
std::optional<std::uint32_t> group_colour_hex(std::uint8_t colour);
// The translated name of group 1 to 8; empty for no group.
std::string_view group_colour_name(std::uint8_t colour);

// ---- the one-line description of a cue (the delete dialog)

struct CueSummary {
  std::optional<std::uint32_t> colour;  // the group colour, when the cue has one
  std::string number;                   // "#" and the trimmed number; empty without one
  std::string time;                     // as stored
  std::string_view action;              // the action's label
  bool operator==(const CueSummary&) const = default;
};
CueSummary cue_summary_parts(const Cue& cue);

}  // namespace orvane
