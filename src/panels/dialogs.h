#pragma once

// The three modal dialogs: unsaved changes, quitting blocked by the show
// lock, and deleting a cue; their boxed message area and buttons; and the
// frame's step that shows the pending dialog and carries out its answer.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/window_results.h"
#include "show/cue.h"

namespace orvane {

// The body of each dialog; a button clicked (or its key pressed) in this
// frame writes its answer over any written before it, so the rightmost wins.
void unsaved_changes_dialog(std::string_view name, const AppAction& action, bool settings_unsavable,
                            ModalResult& result);
void quit_locked_dialog(ModalResult& result);
// `cue` is none when no cue has the id any more.
void delete_cue_dialog(const Cue* cue, const std::string& id, ModalResult& result);

// The boxed text area of the dialogs, across the full width, with 6 points
// of space after it.
void message_box(const std::function<void()>& content);
// A wrapped 13-pt text across the box's width.
void message_text(std::string_view text);

// The lines of `text` wrapped at `width` as `measure` lays them out: breaks at
// blanks and line feeds, and between characters of the scripts written
// without blanks (Chinese, Japanese), never before closing punctuation nor
// after opening punctuation; a word wider than the line is cut where it must.
std::vector<std::string_view> wrap_text_lines(std::string_view text, float width,
                                              const std::function<float(std::string_view)>& measure);

enum class DialogButtonLook { Secondary, Primary, Destructive };
// A dialog button: strong 14-pt text, at least 96 × 34 points.
bool dialog_button(const char* id_text, DialogButtonLook look);

// Draws the pending dialog, if any, in its modal container and carries out
// the answer in the same frame.
void pending_modal_step(AppState& app);

}  // namespace orvane
