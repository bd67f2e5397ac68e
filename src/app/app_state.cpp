#include "app/app_state.h"

#include <algorithm>
#include <system_error>

#include "arena/jobs.h"
#include "i18n/messages.h"
#include "logfile/log_file.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/utf8_path.h"
#include "project/project_file.h"
#include "show/data_folder.h"

namespace orvane {

std::shared_ptr<FileDialogs> AppState::dialogs() {
  if (!env.dialogs) env.dialogs = system_file_dialogs();
  return env.dialogs;
}

std::shared_ptr<CaptureService> AppState::capture() {
  // The system's service lives as long as the program: shared without an owner.
  if (!env.capture) env.capture = std::shared_ptr<CaptureService>(std::shared_ptr<void>(), &portaudio_capture_service());
  return env.capture;
}

AppState::~AppState() {
  if (settings_dirty_at || settings_save_failed) save_settings_now(*this);
  if (worker) {
    stop_worker(*worker);
    worker.reset();
  }
  close_log();
  close_audio_sources(*this);
}

void send_to_worker(AppState& app, WorkerCommand command) {
  if (app.worker) app.worker->sender.send(std::move(command));
}

void log_status(AppState& app, std::string text, bool is_error) {
  send_to_worker(app, WorkerCommand::Log{std::move(text), is_error});
}

std::optional<std::uint32_t> fixed_frame_rate(FpsMode fps) {
  switch (fps) {
    case FpsMode::Fps24:
      return 24;
    case FpsMode::Fps25:
      return 25;
    case FpsMode::Fps30:
      return 30;
    case FpsMode::Auto:
      break;
  }
  return std::nullopt;
}

RunLock hold_settings_lock(const std::optional<std::filesystem::path>& settings_file) {
  const std::optional<std::filesystem::path> target = settings_file ? settings_file : settings_path();
  if (!target) return RunLock();
  // Beside the file that saves replace, so that two names for one file (a
  // link) share the lock.
  const Result<std::filesystem::path, int> file = write_target(*target);
  std::filesystem::path lock_file = file ? *file : *target;
  lock_file += ".lock";
  return hold_run_lock(lock_file);
}

std::unique_ptr<AppState> new_app(WindowHost& window, LaunchOptions launch, AppEnvironment env) {
  auto app = std::make_unique<AppState>();
  AppState& a = *app;
  a.env = std::move(env);
  a.settings_file = std::move(launch.settings_file);
  if (a.settings_file) {
    // Made whole once: a file named without a folder is in the working
    // folder, and its logs and backups go beside it there.
    std::error_code ec;
    std::filesystem::path whole = std::filesystem::absolute(*a.settings_file, ec);
    if (!ec) a.settings_file = std::move(whole);
  }
  a.wav_path = std::move(launch.wav_path);

  a.settings_lock = hold_settings_lock(a.settings_file);
  LoadedSettings loaded = load_settings(a.settings_file);
  a.settings = std::move(loaded.settings);
  a.window = &window;
  a.fonts_language = current_language();

  a.ltc_stats = {std::make_shared<LtcStats>(), std::make_shared<LtcStats>()};
  const AppTime now = a.now();
  a.meter_peak_at = {now, now};
  a.listening_since = now;

  set_language(parse_language_code(a.settings.lang));
  sort_cues(a.settings.cues);
  const std::size_t renamed = make_cue_ids_unique(a.settings.cues);

  // The log is open and the language set before the worker starts: the lines
  // it says as it starts (a socket it cannot open, an extra Arena it cannot
  // reach) reach the log file, in the show's language.
  std::optional<std::string> log_open_failure;
  if (std::optional<std::filesystem::path> folder = logs_folder(a)) {
    Result<std::filesystem::path> opened = open_log(*folder, kLogFilesKept, log_header("Orvane", ORVANE_VERSION));
    if (!opened) {
      log_open_failure = tr_format_log_file_open_failed(opened.error());
    } else {
      const Settings& s = a.settings;
      write_log_line("", tr_format_startup_summary(
                             backup_folder_name(s.project), static_cast<std::int64_t>(s.cues.size()), s.host, s.port,
                             fixed_frame_rate(s.fps), static_cast<std::int64_t>(s.channel),
                             s.ltc2 ? std::optional<std::int64_t>(static_cast<std::int64_t>(s.channel2)) : std::nullopt,
                             s.opts.deckDelayMs, s.opts.lookaheadFrames));
    }
  }

  a.worker.emplace(spawn_worker(options_for_worker(a), window.repaint_handle()));
  send_to_worker(a, WorkerCommand::ArenaTarget{a.settings.host, a.settings.port});
  send_to_worker(a, WorkerCommand::Options{options_for_worker(a)});
  send_to_worker(a, WorkerCommand::CueList{a.settings.cues});
  send_to_worker(a, WorkerCommand::FrameRate{fixed_frame_rate(a.settings.fps)});
  if (log_open_failure) log_status(a, std::move(*log_open_failure), true);

  log_status(a,
             std::string(tr("就緒。在 Arena 的 Preferences → OSC 開啟 OSC Input（預設埠 7000）。",
                            "Ready. In Arena, enable OSC Input under Preferences → OSC (default port 7000).")),
             false);
  if (loaded.message) log_status(a, *loaded.message, false);
  if (a.settings_lock.state() == RunLock::State::HeldElsewhere) {
    // Nothing is refused: both go on, and the operator knows why the file
    // may hold the other one's show.
    log_status(a,
               std::string(tr("另一個執行中的 Orvane 也在用這個設定檔，兩邊的變更會互相蓋掉",
                              "Another running Orvane is using this settings file; each one's changes overwrite "
                              "the other's")),
               true);
  }
  report_renamed_cue_ids(a, renamed);
  if (a.wav_path) log_status(a, tr_format_test_mode_file(utf8_of(*a.wav_path)), false);
  if (a.settings.project) {
    std::error_code ec;
    const std::filesystem::file_status st = std::filesystem::status(*a.settings.project, ec);
    if (ec || !std::filesystem::exists(st)) {
      log_status(a, tr_format_project_file_missing(utf8_of(*a.settings.project)), true);
    } else if (!std::filesystem::is_regular_file(st)) {
      // A folder, a FIFO or a device where the project was: nothing there to
      // open or save over.
      log_status(a, tr_format_project_not_a_file(utf8_of(*a.settings.project)), true);
    } else if (!show_unchanged(a)) {
      log_status(a,
                 std::string(tr("上次關閉時有未儲存的變更，已保留（尚未寫進專案檔）",
                                "Unsaved changes from last time were kept (not yet written to the project file)")),
                 false);
    }
  }

  start_deck_list_read(a, false);
  if (a.settings.onTop) window.set_always_on_top(true);

  if (launch.listen) {
    list_input_devices_within(a);
    start_listening(a);
  }
  return app;
}

// ---- settings and show lock

void mark_settings_changed(AppState& app) {
  app.settings_dirty_at = app.now();
  ++app.settings_revision;
}

void save_settings_now(AppState& app) {
  app.settings_dirty_at.reset();
  Status<std::string> saved = save_settings(app.settings, app.settings_file);
  if (saved) {
    app.settings_save_failed = false;
    app.settings_failure_reported.reset();
    return;
  }
  // Every change that cannot be saved is reported, so the status says so for
  // as long as it lasts; the retries of one change in the following frames
  // stay quiet.
  if (app.settings_failure_reported != app.settings_revision) {
    log_status(app, tr_format_settings_save_failed(saved.error()), true);
    app.settings_failure_reported = app.settings_revision;
  }
  app.settings_save_failed = true;
  // Tried again on the same schedule until it succeeds.
  app.settings_dirty_at = app.now();
}

std::optional<std::filesystem::path> logs_folder(const AppState& app) {
  if (app.settings_file) {
    const std::filesystem::path parent = app.settings_file->parent_path();
    if (parent.empty()) return std::nullopt;
    return parent / "logs";
  }
  if (std::optional<std::filesystem::path> data = data_folder()) return *data / "logs";
  return std::nullopt;
}

Options options_for_worker(const AppState& app) { return app.settings.opts; }

void push_options(AppState& app) {
  send_to_worker(app, WorkerCommand::Options{options_for_worker(app)});
  mark_settings_changed(app);
}

void set_show_lock(AppState& app, bool on) {
  app.settings.locked = on;
  forget_undo_key(app.undo_history);
  std::string_view message;
  if (on) {
    app.cell_edits.clear();
    app.drop_focus = true;
    if (app.pending && std::holds_alternative<PendingModal::DeleteCue>(app.pending->value)) app.pending.reset();
    app.arena_save.reset();
    message = tr("演出鎖定：cue 表與專案已鎖住", "Show lock: cue list and project are locked");
  } else {
    message = tr("已解除演出鎖定", "Show lock released");
  }
  mark_settings_changed(app);
  log_status(app, std::string(message), false);
}

void set_always_on_top(AppState& app, bool on) {
  app.settings.onTop = on;
  if (app.window) app.window->set_always_on_top(on);
  mark_settings_changed(app);
}

// ---- Arena deck names

void start_deck_list_read(AppState& app, bool verbose) {
  if (app.deck_list_job) {
    app.deck_list_verbose = app.deck_list_verbose || verbose;
    return;
  }
  Repaint repaint = app.window ? app.window->repaint_handle() : Repaint([] {});
  app.deck_list_job = arena::fetch_deck_names_job(app.settings.host, app.settings.opts.restPort, std::move(repaint));
  app.deck_list_verbose = verbose;
  app.deck_list_requested_at = app.now();
}

}  // namespace orvane
