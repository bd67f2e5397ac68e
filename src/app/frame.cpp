#include "app/frame.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>
#include <utility>

#include "app/cue_list_edit.h"
#include "app/input_view.h"
#include "app/job_results.h"
#include "app/menu_commands.h"
#include "app/window_fit.h"
#include "platform/paths.h"
#include "platform/utf8_path.h"
#include "project/project_file.h"

namespace orvane {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

void startup_frames(AppState& app) {
  if (app.frame_count >= 3) return;
  ++app.frame_count;
  if (app.frame_count == 3 && app.input_devices.empty() && !app.wav_path) {
    start_device_listing(app);
    return;
  }
  if (app.window) app.window->request_repaint();
}

// The window's close button. A field being typed in is left first, as any
// other way of leaving it does, so what was typed is stored: the close waits
// for the frame that stores it (`again`) and is decided on the show that
// holds it (a saved project then asks about the new change).
void close_request(AppState& app, const FrameInput& input, bool again) {
  if (!app.window || app.quit_confirmed) return;
  if (!again && !app.window->close_requested()) return;
  if (app.settings.locked) {
    app.window->cancel_close();
    app.pending = PendingModal{PendingModal::QuitBlocked{}};
  } else if (!again && input.widget_has_focus) {
    app.window->cancel_close();
    app.after_leaving.close = true;
  } else if (leaving_loses_changes(app)) {
    app.window->cancel_close();
    app.pending = PendingModal{PendingModal::ConfirmUnsaved{AppAction{AppAction::Quit{}}}};
  } else if (again) {
    app.window->close();
  }
}

// The shortcuts asked for while a field has the keyboard, as the menu
// commands they stand for; they wait for what the field holds to be stored.
// Undo and redo are the field's own while it keeps the keyboard; pressed as
// it was left, they wait too.
void hold_shortcuts(AppState& app, const FrameInput& input) {
  const ShortcutKeys& k = input.keys;
  std::vector<MenuCommand>& held = app.after_leaving.commands;
  if (k.shift && k.s) {
    held.push_back(MenuCommand::of(MenuCommandKind::SaveAs));
  } else if (k.s) {
    held.push_back(MenuCommand::of(MenuCommandKind::Save));
  }
  // Refused under the show lock when they are carried out, as from the menu.
  if (k.o) held.push_back(MenuCommand::of(MenuCommandKind::Open));
  if (k.n) held.push_back(MenuCommand::of(MenuCommandKind::NewProject));
  if (input.widget_keeps_focus) return;
  using Step = AppState::AfterLeaving::Step;
  if ((k.shift && k.z) || k.y) {
    app.after_leaving.step = Step::Redo;
  } else if (k.z) {
    app.after_leaving.step = Step::Undo;
  }
}

// Only saves in place wait: the field takes what it holds and keeps the
// keyboard. Anything else (a dialog, another show, the window closing) has
// the field left first.
bool keeps_field(const AppState& app) {
  const AppState::AfterLeaving& held = app.after_leaving;
  if (!app.settings.project || held.file_result || held.close || held.commands.empty()) return false;
  return std::all_of(held.commands.begin(), held.commands.end(),
                     [](const MenuCommand& c) { return c.kind() == MenuCommandKind::Save; });
}

void automatic_backup(AppState& app) {
  const AppTime now = app.now();
  if (!app.backup_ref.second) {
    app.backup_ref = {show_hash(app.settings), now};
    return;
  }
  if (now - *app.backup_ref.second <= seconds(60)) return;
  // A failed backup waits a minute before the next try instead of failing
  // (and logging) in every frame.
  if (app.backup_failed_at && now - *app.backup_failed_at <= seconds(60)) return;
  // The show is hashed only once the time allows a backup.
  if (show_hash(app.settings) == app.backup_ref.first) return;
  auto_backup(app);
}

void window_title(AppState& app) {
  if (app.window_title == kWindowTitle) return;
  app.window_title = kWindowTitle;
  if (app.window) app.window->set_title(app.window_title);
}

void settings_save(AppState& app) {
  if (app.settings_dirty_at && app.now() - *app.settings_dirty_at > milliseconds(300)) save_settings_now(app);
}

WorkerStatus take_status(AppState& app) {
  WorkerStatus status;
  if (app.worker && app.worker->status) status = app.worker->status->snapshot();
  return status;
}

WorkerStatus status_snapshot(AppState& app) {
  WorkerStatus status = app.prepared_status ? std::move(*app.prepared_status) : take_status(app);
  app.prepared_status.reset();
  if (app.restart_status) {
    if (app.now() - app.restart_status->at >= milliseconds(400)) {
      app.restart_status.reset();
    } else {
      for (std::size_t i = 0; i < status.inputs.size(); ++i) {
        if (status.inputs[i].state == LtcState::Waiting) status.inputs[i] = app.restart_status->status.inputs[i];
      }
      if (status.playing_ids.empty()) status.playing_ids = app.restart_status->status.playing_ids;
      if (app.window) app.window->request_repaint_after(milliseconds(50));
    }
  }
  return status;
}

void redraw_schedule(AppState& app) {
  if (!app.window) return;
  if (is_listening(app)) app.window->request_repaint_after(milliseconds(33));
  if (app.settings_dirty_at) app.window->request_repaint_after(milliseconds(320));
}

}  // namespace

bool fonts_language_changed(AppState& app) {
  const Language language = current_language();
  if (language == app.fonts_language) return false;
  app.fonts_language = language;
  return true;
}

void frame_prepare(AppState& app, const std::function<void(std::string_view)>& note) {
  app.prepared_status = take_status(app);
  for (const LogEntry& line : app.prepared_status->log) note(line.text);
  if (app.texts_seen_revision != app.settings_revision) {
    app.texts_seen_revision = app.settings_revision;
    for (const Cue& cue : app.settings.cues) {
      note(cue.num);
      note(cue.time);
      note(cue.label);
      note(cue.deckName);
      for (const LayerEnd& end : cue.ends) note(end.time);
    }
    if (app.settings.project) note(utf8_of(*app.settings.project));
    for (const std::filesystem::path& recent : app.settings.recent) note(utf8_of(recent));
    note(app.settings.device);
    note(app.settings.device2);
    note(app.settings.host);
    for (const Target& target : app.settings.opts.extraTargets) {
      note(target.host);
      note(target.name);
    }
    if (app.wav_path) note(utf8_of(app.wav_path->filename()));
  }
  for (const auto& [key, text] : app.cell_edits) note(text);
  for (const InputDevice& device : app.input_devices) note(device.name);
  for (const arena::ArenaDeck& deck : app.arena_decks) note(deck.name);
  note(app.composition_name);
  if (app.arena_live_deck) {
    for (const arena::ArenaSmpteClip& clip : app.arena_live_deck->second) note(clip.name);
  }
  arena_save_texts(app, note);
  if (app.deck_list_error) note(*app.deck_list_error);
  for (const BackupEntry& backup : app.backup_list) note(backup.name);
  note_update_texts(app, note);
}

LetterKeys::LetterKeys() {
  for (int i = 0; i < 26; ++i) keys_[static_cast<std::size_t>(i)] = 'A' + i;
}

LetterKeys::LetterKeys(const std::function<std::string(int key)>& layout_text) {
  keys_.fill(-1);
  std::array<int, 26> fallback{};  // the US key of a letter, while that key gives no letter
  for (int i = 0; i < 26; ++i) fallback[static_cast<std::size_t>(i)] = 'A' + i;
  auto scan = [&](int key) {
    const std::string text = layout_text(key);
    if (text.size() != 1) return;
    const char c = static_cast<char>(text[0] | 0x20);  // ASCII letters in either case
    if (c < 'a' || c > 'z') return;
    const auto letter = static_cast<std::size_t>(c - 'a');
    if (keys_[letter] < 0) keys_[letter] = key;
    if (key >= 'A' && key <= 'Z') fallback[static_cast<std::size_t>(key - 'A')] = -1;
  };
  // GLFW's printable keys: space, apostrophe, comma to 9, semicolon, equal,
  // A to right bracket, grave accent, and the two keys of non-US keyboards.
  for (int key : {32, 39, 59, 61, 96, 161, 162}) scan(key);
  for (int key = 44; key <= 57; ++key) scan(key);
  for (int key = 65; key <= 93; ++key) scan(key);
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (keys_[i] < 0) keys_[i] = fallback[i];
  }
}

int LetterKeys::key(char letter) const {
  if (letter < 'a' || letter > 'z') return -1;
  return keys_[static_cast<std::size_t>(letter - 'a')];
}

ShortcutKeys shortcut_keys(bool ctrl, bool shift, const LetterKeys& letters,
                           const std::function<bool(int key)>& pressed) {
  auto down = [&](char letter) {
    const int key = letters.key(letter);
    return key >= 0 && pressed(key);
  };
  ShortcutKeys keys;
  keys.ctrl = ctrl;
  keys.shift = shift;
  keys.s = down('s');
  keys.o = down('o');
  keys.n = down('n');
  keys.z = down('z');
  keys.y = down('y');
  return keys;
}

void handle_shortcuts(AppState& app, const FrameInput& input) {
  const ShortcutKeys& k = input.keys;
  if (app.pending || !k.ctrl) return;
  if (input.widget_has_focus) {
    // What is being typed counts first: saving, opening and a new project
    // wait for it to be stored.
    hold_shortcuts(app, input);
    return;
  }
  // A shortcut also matches with Shift (or Alt) held in addition, so the
  // shifted forms come first.
  if (k.shift && k.s) {
    save_as_dialog(app);
  } else if (k.s) {
    save_or_save_as(app);
  }
  if (k.o && !app.settings.locked) request_action(app, AppAction{AppAction::OpenProject{}});
  if (k.n && !app.settings.locked) request_action(app, AppAction{AppAction::NewProject{}});
  if (k.shift && k.z) {
    redo(app);
  } else if (k.y) {
    redo(app);
  } else if (k.z) {
    undo(app);
  }
}

void update_meters(AppState& app) {
  const AppTime now = app.now();
  for (std::size_t i = 0; i < 2; ++i) {
    const float peak = app.ltc_stats[i] ? app.ltc_stats[i]->take_peak() : 0.0f;
    if (peak > 0.0f) {
      app.meter_peak_at[i] = now;
      app.meter_level[i] = std::max(peak, app.meter_level[i] * 0.85f);
    } else if (now - app.meter_peak_at[i] > milliseconds(120)) {
      app.meter_level[i] *= 0.85f;
    }
  }
}

void note_newly_playing(AppState& app, const WorkerStatus& status) {
  if (status.playing_ids == app.prev_playing_ids) return;
  const std::unordered_set<std::string> now(status.playing_ids.begin(), status.playing_ids.end());
  const std::unordered_set<std::string> before(app.prev_playing_ids.begin(), app.prev_playing_ids.end());
  for (const Cue& cue : app.settings.cues) {
    if (now.contains(cue.id) && !before.contains(cue.id)) {
      app.scroll_to_cue = cue.id;
      break;
    }
  }
  app.prev_playing_ids = status.playing_ids;
}

FrameStart frame_begin(AppState& app, const FrameInput& input) {
  FrameStart start;
  window_fit_step(app);
  min_size_step(app);
  startup_frames(app);
  poll_device_list(app);
  watch_audio_sources(app);
  start.drop_focus = app.drop_focus;
  app.drop_focus = false;
  // What waited in the last frame for a field to be left: the field has
  // been left since, and what was typed in it stored (or refused).
  AppState::AfterLeaving held = std::exchange(app.after_leaving, {});
  const bool typing = input.widget_has_focus;
  if (held.file_result) handle_file_result(app, std::move(*held.file_result));
  poll_file_job(app, typing);
  poll_deck_list(app);
  periodic_deck_list_read(app);
  carry_out_menu_commands(app, held.commands);
  if (held.step != AppState::AfterLeaving::Step::None && !app.pending) {
    if (held.step == AppState::AfterLeaving::Step::Redo) {
      redo(app);
    } else {
      undo(app);
    }
  }
  handle_shortcuts(app, input);
  dispatch_menu_commands(app, typing);
  update_check_step(app);
  close_request(app, input, held.close);
  if (!app.after_leaving.empty()) {
    // The field is left, or takes what it holds, in this frame's drawing;
    // the next frame carries on.
    if (keeps_field(app)) {
      start.take_typed = true;
    } else {
      start.drop_focus = true;
    }
    if (app.window) app.window->request_repaint();
  }
  automatic_backup(app);
  window_title(app);
  settings_save(app);
  start.status = status_snapshot(app);
  redraw_schedule(app);
  update_meters(app);
  note_newly_playing(app, start.status);
  start.listening = is_listening(app);
  return start;
}

void frame_end(AppState& app) {
  if (!app.close_now) return;
  app.close_now = false;
  if (app.window) app.window->close();
}

void prepare_for_termination(AppState& app) {
  if (!show_unchanged(app)) auto_backup(app);
  if (app.settings_dirty_at || app.settings_save_failed) save_settings_now(app);
}

}  // namespace orvane
