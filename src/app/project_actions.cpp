#include <system_error>

#include "app/app_state.h"

#include "app/arena_save.h"
#include "app/cue_list_edit.h"
#include "i18n/messages.h"
#include "platform/paths.h"
#include "platform/utf8_path.h"
#include "project/project_file.h"
#include "project/recent.h"
#include "show/cue_list_file.h"

namespace orvane {
namespace {

std::optional<std::filesystem::path> project_folder(const AppState& app) {
  if (!app.settings.project) return std::nullopt;
  std::filesystem::path parent = app.settings.project->parent_path();
  if (parent.empty()) return std::nullopt;
  return parent;
}

// A project file whose name no text spells exactly cannot be kept in the
// settings (project, recent): taken in, it would fail every later settings
// save. It is refused where it would enter them, with a message that says to
// rename it.
std::optional<std::string> unstorable_name(const std::filesystem::path& path) {
  if (checked_utf8_of(path).ok()) return std::nullopt;
  return tr_format_name_not_storable(utf8_of(path));
}

// ".ORVS", ".Orvs" and the like: the project extension, typed in other
// capitals.
bool is_project_extension_in_another_case(const std::filesystem::path& extension) {
  const std::string text = utf8_of(extension);
  if (text.size() != 5) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != ".orvs"[i]) return false;
  }
  return true;
}

std::string install_error_text(const InstallError& error) {
  switch (error.kind) {
    case InstallError::Kind::NotInstalledApp:
      return std::string(tr("這個版本不能自動更新（不是安裝好的 app）。請到官網下載新版。",
                            "This copy can't update itself (it isn't an installed app). Please download the new "
                            "version from the website."));
    case InstallError::Kind::PortableCopy:
      return std::string(tr("免安裝版不能自動更新。請到官網下載新的 zip，或改用安裝版。",
                            "The portable version can't update itself. Download the new zip from the website, or "
                            "use the installer version."));
    case InstallError::Kind::InstallFailed:
      break;
  }
  return tr_format_update_failed(error.text);
}

// Hands over to the downloaded installer and quits. Refused under the show
// lock and while listening; a refusal or a failure shows in the Software
// Update window, and the installer stays ready for another try.
void install_update(AppState& app) {
  const UpdateStatus status = read_update_status(app.updater);
  const auto* ready = std::get_if<UpdateReady>(&status);
  if (!ready) return;
  if (std::optional<std::string> reason = update_block_reason(app)) {
    app.update_message = std::move(*reason);
    app.update_window_open = true;
    return;
  }
  const InstallResult result = app.updater.launch(ready->installer);
  if (const auto* error = std::get_if<InstallError>(&result)) {
    std::string text = install_error_text(*error);
    app.update_message = text;
    app.update_window_open = true;
    log_status(app, std::move(text), true);
    return;
  }
  log_status(app, tr_format_installing_version(ready->version), false);
  app.quit_confirmed = true;
  app.close_now = true;
}

}  // namespace

bool show_unchanged(const AppState& app) {
  return app.settings.savedHash && *app.settings.savedHash == show_hash(app.settings);
}

bool leaving_loses_changes(AppState& app) {
  if (app.settings_dirty_at) save_settings_now(app);
  // Without a project the show lives in the settings file alone.
  if (app.settings_save_failed) return true;
  return app.settings.project && !show_unchanged(app);
}

std::string project_display_name(const std::optional<std::filesystem::path>& project) {
  if (!project) return std::string(tr("未命名", "Untitled"));
  return backup_folder_name(project);
}

std::optional<std::filesystem::path> backups_root(const AppState& app) {
  if (app.settings_file) {
    const std::filesystem::path parent = app.settings_file->parent_path();
    if (parent.empty()) return std::nullopt;
    return parent / "backups";
  }
  return backups_dir();
}

void request_action(AppState& app, AppAction action) {
  const bool leaves = std::holds_alternative<AppAction::Quit>(action.value) ||
                      std::holds_alternative<AppAction::InstallUpdate>(action.value);
  if (leaves) {
    if (app.settings.locked) {
      app.pending = PendingModal{PendingModal::QuitBlocked{}};
      return;
    }
    if (!leaving_loses_changes(app)) {
      perform_action(app, std::move(action));
    } else {
      app.pending = PendingModal{PendingModal::ConfirmUnsaved{std::move(action)}};
    }
    return;
  }
  // Opening asks for a file: with a file dialog open, it is refused before
  // any question about the show.
  if (std::holds_alternative<AppAction::OpenProject>(action.value) && refused_while_file_dialog_open(app)) return;
  if ((!app.settings.project && app.settings.cues.empty()) || show_unchanged(app)) {
    perform_action(app, std::move(action));
  } else {
    app.pending = PendingModal{PendingModal::ConfirmUnsaved{std::move(action)}};
  }
}

void perform_action(AppState& app, AppAction action) {
  if (std::holds_alternative<AppAction::Quit>(action.value)) {
    app.quit_confirmed = true;
    app.close_now = true;
  } else if (std::holds_alternative<AppAction::NewProject>(action.value)) {
    auto_backup(app);
    app.settings.cues.clear();
    app.settings.project.reset();
    app.settings.savedHash.reset();
    push_to_worker(app);
    log_status(app, std::string(tr("新專案", "New project")), false);
  } else if (std::holds_alternative<AppAction::OpenProject>(action.value)) {
    std::shared_ptr<FileDialogs> dialogs = app.dialogs();
    start_dialog_job(app, [dialogs, folder = project_folder(app)](FileJobSender sender) {
      open_project_job(folder, sender, *dialogs);
    });
  } else if (const auto* open = std::get_if<AppAction::OpenPath>(&action.value)) {
    open_project_file(app, open->path);
  } else if (std::holds_alternative<AppAction::InstallUpdate>(action.value)) {
    install_update(app);
  }
}

void save_or_save_as(AppState& app) {
  if (app.settings.project) {
    const std::filesystem::path path = *app.settings.project;
    save_project_file(app, path);
  } else {
    save_as_dialog(app);
  }
}

bool save_as_dialog(AppState& app) {
  std::shared_ptr<FileDialogs> dialogs = app.dialogs();
  // The show's name as the window shows it, in the operator's language.
  std::string suggested = project_display_name(app.settings.project) + ".orvs";
  return start_dialog_job(app, [dialogs, folder = project_folder(app), suggested](FileJobSender sender) {
    save_project_as_job(suggested, folder, sender, *dialogs);
  });
}

void save_then_perform(AppState& app, AppAction action) {
  if (app.settings.project) {
    app.after_save = std::move(action);
    const std::filesystem::path path = *app.settings.project;
    save_project_file(app, path);
  } else if (save_as_dialog(app)) {
    // The action waits for the name chosen in this dialog; with another
    // file dialog open none is shown, which the status line says, and the
    // action is not performed.
    app.after_save = std::move(action);
  }
}

void save_project_file(AppState& app, const std::filesystem::path& path) {
  if (std::optional<std::string> refused = unstorable_name(path)) {
    app.after_save.reset();
    log_status(app, tr_format_save_failed(*refused), true);
    return;
  }
  const Show show = show_from_settings(app.settings);
  Status<std::string> saved = save_project(path, show);
  if (!saved) {
    app.after_save.reset();
    log_status(app, tr_format_save_failed(saved.error()), true);
    return;
  }
  app.settings.project = path;
  app.settings.savedHash = show_hash(show);
  push_recent(app.settings.recent, path);
  mark_settings_changed(app);
  auto_backup(app);
  log_status(app, tr_format_saved(utf8_of(path)), false);
  if (app.after_save) {
    AppAction action = std::move(*app.after_save);
    app.after_save.reset();
    perform_action(app, std::move(action));
  }
}

void open_project_file(AppState& app, const std::filesystem::path& path) {
  if (std::optional<std::string> refused = unstorable_name(path)) {
    log_status(app, tr_format_open_failed(*refused), true);
    return;
  }
  Result<Show> loaded = load_project(path);
  if (!loaded) {
    auto& recent = app.settings.recent;
    recent.erase(std::remove_if(recent.begin(), recent.end(),
                                [&](const std::filesystem::path& p) { return same_path(p, path); }),
                 recent.end());
    mark_settings_changed(app);
    log_status(app, tr_format_open_failed(loaded.error()), true);
    return;
  }
  auto_backup(app);
  const FpsMode old_fps = app.settings.fps;
  const std::uint64_t hash = show_hash(*loaded);
  apply_show(std::move(*loaded), app.settings);
  app.settings.project = path;
  // The hash of the file as it is: ids mended below leave the show changed
  // until it is saved.
  app.settings.savedHash = hash;
  push_recent(app.settings.recent, path);
  const std::size_t renamed = make_cue_ids_unique(app.settings.cues);
  push_to_worker(app);
  if (app.settings.fps != old_fps) restart_listening(app);
  log_status(app, tr_format_opened_project(utf8_of(path), static_cast<std::int64_t>(app.settings.cues.size())), false);
  report_renamed_cue_ids(app, renamed);
}

void report_renamed_cue_ids(AppState& app, std::size_t renamed) {
  if (renamed == 0) return;
  log_status(app, tr_format_duplicate_cue_ids(static_cast<std::int64_t>(renamed)), false);
  // The mended ids reach the settings file with the next save.
  mark_settings_changed(app);
}

void push_to_worker(AppState& app) {
  sort_cues(app.settings.cues);
  clear_undo_history(app.undo_history);
  app.joined_edit.reset();
  app.cell_edits.clear();
  app.backup_ref.second.reset();
  app.backup_failed_at.reset();
  send_to_worker(app, WorkerCommand::ArenaTarget{app.settings.host, app.settings.port});
  send_to_worker(app, WorkerCommand::Options{options_for_worker(app)});
  send_to_worker(app, WorkerCommand::CueList{app.settings.cues, true});
  send_to_worker(app, WorkerCommand::FrameRate{fixed_frame_rate(app.settings.fps)});
  mark_settings_changed(app);
}

void auto_backup(AppState& app) {
  if (app.settings.cues.empty()) return;
  std::optional<std::filesystem::path> root = backups_root(app);
  if (!root) return;
  const Show show = show_from_settings(app.settings);
  Result<BackupOutcome> written = write_backup(*root, app.settings.project, show);
  if (!written) {
    app.backup_failed_at = app.now();
    log_status(app, tr_format_auto_backup_failed(written.error()), true);
    return;
  }
  app.backup_failed_at.reset();
  app.backup_ref = {show_hash(show), app.now()};
}

void refresh_backup_list(AppState& app) {
  std::optional<std::filesystem::path> root = backups_root(app);
  app.backup_list = root ? list_backups(*root, app.settings.project) : std::vector<BackupEntry>{};
}

// ---- file-dialog jobs

bool file_dialog_open(const AppState& app) { return app.file_job.has_value(); }

bool refused_while_file_dialog_open(AppState& app) {
  if (!file_dialog_open(app)) return false;
  log_status(app,
             std::string(tr("已經有一個檔案對話框開著，請先在那裡選好檔案或取消",
                            "A file dialog is already open: choose a file in it or cancel it first")),
             false);
  return true;
}

bool start_dialog_job(AppState& app, std::function<void(FileJobSender)> job) {
  // One file dialog at a time: what is chosen in the open one is acted on,
  // and a second would only stand beside it.
  if (refused_while_file_dialog_open(app)) return false;
  Repaint repaint = app.window ? app.window->repaint_handle() : Repaint();
  app.file_job = start_file_job(std::move(job), std::move(repaint));
  return true;
}

void start_export_cues(AppState& app) {
  std::shared_ptr<FileDialogs> dialogs = app.dialogs();
  start_dialog_job(app, [dialogs, text = export_cues_json(app.settings.cues)](FileJobSender sender) {
    export_cues_job(text, sender, *dialogs);
  });
}

void start_import_cues(AppState& app) {
  std::shared_ptr<FileDialogs> dialogs = app.dialogs();
  start_dialog_job(app, [dialogs](FileJobSender sender) { import_cues_job(sender, *dialogs); });
}

std::filesystem::path with_project_extension(const std::filesystem::path& path) {
  // Taken apart as a path, so that any name, even one that no text spells,
  // keeps its form. The extension is what follows the name's last dot (none
  // when its only dot is its first character, nor for ".."); a dot in a name
  // ("Act 1.6 finale", "Show v1.2") starts no extension to replace: ".orvs"
  // is added and nothing of the name is cut.
  const std::filesystem::path extension = path.filename().extension();
  if (extension == ".orvs") return path;
  std::filesystem::path out = path;
  if (is_project_extension_in_another_case(extension)) {
    out.replace_extension(".orvs");
  } else {
    out += ".orvs";
  }
  return out;
}

void poll_file_job(AppState& app, bool typing) {
  if (!app.file_job) return;
  FileJobResult result;
  const RecvStatus status = app.file_job->try_recv(result);
  if (status == RecvStatus::Empty || status == RecvStatus::Timeout) return;
  app.file_job.reset();
  if (status == RecvStatus::Disconnected) {
    // The dialog was cancelled: an action waiting for this save is abandoned.
    app.after_save.reset();
    return;
  }
  // A save, an open or an import waits for a field being typed in to be left
  // (frame.h); what only reports runs now.
  const bool acts_on_show = std::holds_alternative<FileJobResult::SaveAsPath>(result.value) ||
                            std::holds_alternative<FileJobResult::OpenPath>(result.value) ||
                            std::holds_alternative<FileJobResult::ImportText>(result.value);
  if (typing && acts_on_show) {
    app.after_leaving.file_result = std::move(result);
    return;
  }
  handle_file_result(app, std::move(result));
}

void handle_file_result(AppState& app, FileJobResult result) {
  if (auto* text = std::get_if<FileJobResult::ImportText>(&result.value)) {
    Result<std::vector<Cue>> cues = import_cue_array(text->text);
    if (!cues) {
      log_status(app, tr_format_import_failed(cues.error()), true);
      return;
    }
    auto_backup(app);
    std::size_t renamed = 0;
    const bool imported = edit_cue_list(app, CueListEdit{.key = "import"}, [&](std::vector<Cue>& list) {
      list = std::move(*cues);
      renamed = make_cue_ids_unique(list);
    });
    if (imported) {
      log_status(app, tr_format_imported_cues(static_cast<std::int64_t>(app.settings.cues.size())), false);
      report_renamed_cue_ids(app, renamed);
    }
    app.cell_edits.clear();
  } else if (auto* exported = std::get_if<FileJobResult::Exported>(&result.value)) {
    log_status(app, tr_format_exported_to(utf8_of(exported->path)), false);
  } else if (auto* open = std::get_if<FileJobResult::OpenPath>(&result.value)) {
    open_project_file(app, open->path);
  } else if (auto* save = std::get_if<FileJobResult::SaveAsPath>(&result.value)) {
    save_project_file(app, with_project_extension(save->path));
  } else if (auto* avc = std::get_if<FileJobResult::AvcPath>(&result.value)) {
    // Taken only while the Cues-from-Arena-save window is open.
    arena_save_file_chosen(app, avc->path);
  } else if (auto* error = std::get_if<FileJobResult::Error>(&result.value)) {
    // A save-as dialog that could not be shown saves nothing: what waited
    // for the save is dropped, as after a cancel.
    app.after_save.reset();
    log_status(app, error->message, true);
  }
}

}  // namespace orvane
