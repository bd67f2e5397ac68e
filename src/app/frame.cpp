#include "app/frame.h"

#include <chrono>

#include "project/project_file.h"

namespace orvane {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

void startup_frames(AppState& app) {
  if (app.frame_count >= 3) return;
  ++app.frame_count;
  if (app.frame_count == 3 && app.input_devices.empty() && !app.wav_path) {
    auto [sender, receiver] = make_channel<std::vector<InputDevice>>();
    Repaint repaint = app.window ? app.window->repaint_handle() : Repaint([] {});
    // The job holds the service: it may outlive the application.
    spawn_job([sender = std::move(sender), repaint = std::move(repaint), capture = app.capture()]() mutable {
      list_audio_inputs_job(*capture, std::move(sender), std::move(repaint));
    });
    app.device_list_job = std::move(receiver);
    return;
  }
  if (app.window) app.window->request_repaint();
}

void poll_device_list(AppState& app) {
  if (!app.device_list_job) return;
  std::vector<InputDevice> devices;
  const RecvStatus status = app.device_list_job->try_recv(devices);
  if (status == RecvStatus::Value) {
    app.input_devices = std::move(devices);
    app.device_list_job.reset();
  } else if (status == RecvStatus::Disconnected) {
    app.device_list_job.reset();
  }
}

void close_request(AppState& app) {
  if (!app.window || app.quit_confirmed || !app.window->close_requested()) return;
  if (app.settings.locked) {
    app.window->cancel_close();
    app.pending = PendingModal{PendingModal::QuitBlocked{}};
  } else if (app.settings.project && !show_unchanged(app)) {
    app.window->cancel_close();
    app.pending = PendingModal{PendingModal::ConfirmUnsaved{AppAction{AppAction::Quit{}}}};
  }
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
  if (app.settings_dirty_at && app.now() - *app.settings_dirty_at > milliseconds(300)) {
    save_settings_now(app);
    // A failed save is tried again on the same schedule until it succeeds.
    if (app.settings_save_failed) app.settings_dirty_at = app.now();
  }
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
    if (app.settings.project) note(app.settings.project->string());
    for (const std::filesystem::path& recent : app.settings.recent) note(recent.string());
    note(app.settings.device);
    note(app.settings.device2);
    note(app.settings.host);
  }
  for (const auto& [key, text] : app.cell_edits) note(text);
  for (const InputDevice& device : app.input_devices) note(device.name);
  for (const arena::ArenaDeck& deck : app.arena_decks) note(deck.name);
  note_update_texts(app, note);
}

WorkerStatus frame_begin(AppState& app) {
  startup_frames(app);
  poll_device_list(app);
  poll_file_job(app);
  close_request(app);
  automatic_backup(app);
  window_title(app);
  settings_save(app);
  WorkerStatus status = status_snapshot(app);
  redraw_schedule(app);
  return status;
}

void frame_end(AppState& app) {
  if (!app.close_now) return;
  app.close_now = false;
  if (app.window) app.window->close();
}

}  // namespace orvane
