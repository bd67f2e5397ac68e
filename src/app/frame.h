#pragma once

// The application's part of one frame that does not draw: job results,
// keyboard shortcuts and menu commands, the close request, the deferred
// saves, the worker status copy, the redraw schedule, the meters and the
// newly playing cue. The GUI calls frame_begin, draws the window from its
// result (the windows and the dialog report back through window_results.h),
// then frame_end.
//
// Actions that save, export or replace the show take what is being typed
// first, exactly as leaving the field would: a shortcut, a menu command, a
// project chosen to save to or open, an import or the window's close button
// that comes while a field has the keyboard (the last frame's focus) waits.
// The frame takes the keyboard focus away before the window is drawn, the
// field sees itself left as it is drawn and takes its text (or refuses it,
// as leaving it does), and the next frame carries the action out at its own
// step, on a show that holds what the window shows. A save in place (Ctrl+S
// on a show that has its project file) leaves nothing: the field takes its
// text as it is drawn and keeps the keyboard, so what is typed next goes on
// in it. Undo and redo belong to the field while it has the keyboard; pressed
// as it was left (in the frame after Enter or Esc), they wait for its edit
// to be stored as well, and act once.

#include <array>
#include <functional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "worker/commands.h"

namespace orvane {

// The keys of the shortcuts, as the frame's input has them: the modifiers
// held and the letters pressed in this frame. Ctrl stands for the command key.
struct ShortcutKeys {
  bool ctrl = false;
  bool shift = false;
  bool s = false;
  bool o = false;
  bool n = false;
  bool z = false;
  bool y = false;
};

// Which key gives each letter a to z on the keyboard's layout, so that a
// shortcut is the letter the operator sees on the key, not a US key
// position. Keys are numbered as GLFW numbers them: by their US positions,
// the letters 'A' to 'Z' (65 to 90) among the other printable keys.
class LetterKeys {
 public:
  // The US layout: each letter on its own key.
  LetterKeys();
  // `layout_text(key)` is the text the layout gives a printable key (GLFW's
  // key name), empty when it gives none. A letter comes from the key whose
  // text it is (either case); a letter no key gives (a layout without Latin
  // letters) stays on its US key, unless that key gives another letter.
  explicit LetterKeys(const std::function<std::string(int key)>& layout_text);
  // The key that gives `letter` ('a' to 'z'), -1 when none does.
  int key(char letter) const;

 private:
  std::array<int, 26> keys_{};
};

struct FrameInput {
  ShortcutKeys keys;
  // A widget had the keyboard focus in the last frame (a text field being
  // edited): what it holds may not be stored yet.
  bool widget_has_focus = false;
  // It still has it as this frame begins: undo and redo are left to it.
  bool widget_keeps_focus = false;
};

// What the drawing part of the frame needs from the steps before it.
struct FrameStart {
  WorkerStatus status;      // this frame's copy of the worker status
  bool drop_focus = false;  // take the keyboard focus away from the widget that has it
  bool take_typed = false;  // the field being typed in takes what it holds and keeps the keyboard
  bool listening = false;   // the LTC 1 input is running
};

// Before the GUI toolkit begins a frame: takes this frame's copy of the
// worker status (the one time a frame takes the status lock) and hands every
// text the frame may show from the show, the status log, the devices, the
// backups and Arena to `note`, so that its characters are drawable in this
// frame. The cue list is visited again only after the settings changed.
void frame_prepare(AppState& app, const std::function<void(std::string_view)>& note);

// True when the UI language (a stored value above 5 counts as 0) differs
// from the one the fonts were built for; the new one is then stored and the
// caller rebuilds the fonts, which the GUI does between frames.
bool fonts_language_changed(AppState& app);

// The steps before drawing, in their order.
FrameStart frame_begin(AppState& app, const FrameInput& input = {});

// The shortcut keys of a frame: the modifiers held, and for each letter
// whether the key that gives it on the layout was pressed (`pressed(key)`).
ShortcutKeys shortcut_keys(bool ctrl, bool shift, const LetterKeys& letters, const std::function<bool(int key)>& pressed);

// The keyboard shortcuts (only while no dialog is pending). While a field has
// the keyboard, saving, opening and a new project wait in `after_leaving`,
// and so do undo and redo pressed as it was left.
void handle_shortcuts(AppState& app, const FrameInput& input);

// The level meters: each input's peak since the last frame, held and
// decaying by 0.85 a frame once 120 ms have passed without a peak.
void update_meters(AppState& app);

// Asks the cue table to scroll to the first cue (in list order) that started
// playing since the last frame.
void note_newly_playing(AppState& app, const WorkerStatus& status);

// After drawing: closes the window when quitting was confirmed.
void frame_end(AppState& app);

// The system asked the program to end (a signal, not the operator): no
// question is asked whatever the show lock or unsaved changes. Backs up a
// show that differs from its saved project and saves the settings; the
// caller then destroys the application, which stops the worker and ends the
// log.
void prepare_for_termination(AppState& app);

// The title of the window.
inline constexpr char kWindowTitle[] = "Orvane";

}  // namespace orvane
