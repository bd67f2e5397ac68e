#pragma once

// The application object: the settings (which carry the open show), the
// worker, the running timecode inputs, the background jobs, the dialog state,
// the undo history and the timers of the deferred saves. Only the GUI thread
// touches it.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/arena_save.h"
#include "app/file_dialogs.h"
#include "app/file_jobs.h"
#include "app/handoff.h"
#include "app/launch_options.h"
#include "app/menu_commands.h"
#include "app/updater_state.h"
#include "app/window_host.h"
#include "arena/composition.h"
#include "arena/jobs.h"
#include "audio/audio_input.h"
#include "i18n/tr.h"
#include "ltc/decoder.h"
#include "platform/run_lock.h"
#include "project/backups.h"
#include "project/undo.h"
#include "show/settings.h"
#include "worker/commands.h"
#include "worker/worker.h"

namespace orvane {

using AppClock = std::chrono::steady_clock;
using AppTime = AppClock::time_point;

// What the user asked for that may need a confirmation first.
struct AppAction {
  struct Quit {
    bool operator==(const Quit&) const = default;
  };
  struct NewProject {
    bool operator==(const NewProject&) const = default;
  };
  struct OpenProject {
    bool operator==(const OpenProject&) const = default;
  };
  struct OpenPath {
    std::filesystem::path path;
    bool operator==(const OpenPath&) const = default;
  };
  struct InstallUpdate {
    bool operator==(const InstallUpdate&) const = default;
  };
  std::variant<Quit, NewProject, OpenProject, OpenPath, InstallUpdate> value;
  bool operator==(const AppAction&) const = default;
};

// The one modal dialog that may be open.
struct PendingModal {
  struct DeleteCue {
    std::string id;
    bool operator==(const DeleteCue&) const = default;
  };
  struct ConfirmUnsaved {
    AppAction action;
    bool operator==(const ConfirmUnsaved&) const = default;
  };
  struct QuitBlocked {
    bool operator==(const QuitBlocked&) const = default;
  };
  std::variant<DeleteCue, ConfirmUnsaved, QuitBlocked> value;
  bool operator==(const PendingModal&) const = default;
};

// A copy of the worker status with the time it was taken.
struct RestartHold {
  AppTime at;
  WorkerStatus status;
};

// A source that stopped by itself while listening (its device went away,
// the sound server ended or stopped answering). Listening goes on: a job
// thread opens the device again until it delivers audio, and hands the
// source over here.
struct SourceDown {
  std::string name;  // of the source that stopped
  std::shared_ptr<Handoff<AudioInput>> reopened;
};

// What the application takes from its surroundings; tests replace parts.
struct AppEnvironment {
  std::shared_ptr<FileDialogs> dialogs;  // none: the system's dialogs
  std::shared_ptr<CaptureService> capture;  // none: the system's audio service
  std::function<AppTime()> now;          // none: the monotonic clock
  // Reads and scans an Arena save, on a job thread; none: arena::read_avc.
  std::function<Result<std::vector<arena::ClipTiming>>(const std::filesystem::path&)> read_save;
};

struct AppState {
  AppState() = default;
  AppState(const AppState&) = delete;
  AppState& operator=(const AppState&) = delete;
  // Saves a pending settings change, stops and joins the worker (so the lines
  // of its last pass still reach the log file), closes the log file, then
  // stops the inputs.
  ~AppState();

  Settings settings;
  std::optional<std::filesystem::path> settings_file;
  // Held while the program runs, so that a second one started on the same
  // settings file can tell.
  RunLock settings_lock;
  std::optional<WorkerHandle> worker;
  std::array<std::shared_ptr<LtcStats>, 2> ltc_stats;
  std::array<std::optional<AudioInput>, 2> ltc_inputs;
  // Sources of ltc_inputs that stopped by themselves and are being opened
  // again; a slot is either running or down, never both.
  std::array<std::optional<SourceDown>, 2> sources_down;
  std::optional<RestartHold> restart_status;
  std::optional<std::filesystem::path> wav_path;
  std::vector<InputDevice> input_devices;
  std::map<std::string, std::string> cell_edits;
  std::optional<FileJobReceiver> file_job;
  UndoHistory undo_history;
  // The cue-table edit going on whose changes share one undo key (typing in
  // a cell), with the list and the undo stacks from before its first
  // change: one that ends with the list as it began leaves no undo step
  // (cue_list_edit.h).
  struct JoinedEdit {
    std::string key;
    std::vector<Cue> before;
    std::deque<CueSnapshot> undo;
    std::deque<CueSnapshot> redo;
  };
  std::optional<JoinedEdit> joined_edit;
  std::optional<PendingModal> pending;
  std::optional<AppAction> after_save;
  std::vector<BackupEntry> backup_list;
  std::string window_title;
  WindowHost* window = nullptr;
  std::vector<arena::ArenaDeck> arena_decks;
  std::optional<arena::DeckNamesReceiver> deck_list_job;
  bool deck_list_verbose = false;
  std::optional<std::string> deck_list_error;
  // The deck Arena reported as selected, and its SMPTE clips.
  std::optional<std::pair<std::uint32_t, std::vector<arena::ArenaSmpteClip>>> arena_live_deck;
  std::string composition_name;
  // Counts the deck-list reads taken in (decks, composition name, live
  // deck), so that what is derived from them is redone only after one.
  std::uint64_t arena_revision = 0;
  std::optional<Receiver<std::vector<InputDevice>>> device_list_job;
  std::optional<std::string> scroll_to_cue;
  std::vector<std::string> prev_playing_ids;
  // The Cues-from-Arena-save window, open while set.
  std::optional<ArenaSaveWindow> arena_save;
  UpdaterState updater;
  std::optional<std::string> update_message;

  // Timers and flags.
  std::optional<std::size_t> user_guide_page;  // the User guide is open on this page while set
  std::array<AppTime, 2> meter_peak_at{};
  AppTime listening_since{};
  std::optional<AppTime> settings_dirty_at;
  // A settings save failed and has not succeeded since: the next frame's save
  // schedule and the shutdown try again, and leaving the program asks first.
  bool settings_save_failed = false;
  // The settings revision whose failed save was last reported: each change
  // that cannot be saved is reported once, its retries are not.
  std::optional<std::uint64_t> settings_failure_reported;
  std::optional<AppTime> deck_list_requested_at;
  std::pair<std::uint64_t, std::optional<AppTime>> backup_ref{0, std::nullopt};
  // When the last automatic backup failed; the frame loop waits 60 s before
  // the next attempt.
  std::optional<AppTime> backup_failed_at;
  std::optional<AppTime> last_update_check;
  float content_width = 0.0f;  // width the cue table needs
  // A time was stored in the cue table while a mouse button was down (the
  // click that left its field): the rows keep their places until the
  // button is up, so that the click acts on the row it was aimed at, and the
  // list is re-sorted then (cue_edits.h).
  bool cue_order_waits = false;
  std::optional<std::pair<float, float>> min_size_sent;
  float zoom = 1.0f;
  std::array<float, 2> meter_level{0.0f, 0.0f};
  bool window_fitted = false;
  bool backups_window_open = false;
  bool advanced_window_open = false;
  bool update_window_open = false;
  bool drop_focus = false;
  bool quit_confirmed = false;
  bool close_now = false;
  // What was asked for while a field was being typed in, among the actions
  // that save, export or replace the show: the field is left first (in that
  // frame's drawing), or, for a save in place, takes what it holds and keeps
  // the keyboard; they run in the next frame, on a show that holds what was
  // typed (frame.h).
  struct AfterLeaving {
    std::vector<MenuCommand> commands;         // shortcuts and menu commands, in order
    std::optional<FileJobResult> file_result;  // a project chosen to save to or open, an import
    bool close = false;                        // the window's close button
    // Undo or redo pressed as the field was left: after the commands.
    enum class Step : std::uint8_t { None, Undo, Redo };
    Step step = Step::None;
    bool empty() const { return commands.empty() && !file_result && !close && step == Step::None; }
  };
  AfterLeaving after_leaving;
  int frame_count = 0;
  // The layout of the last frame (its windows' places, sizes and contents),
  // and for how many frames in a row it has changed: a frame whose layout is
  // not settled yet asks for the next one.
  std::uint64_t layout_signature = 0;
  int layout_changes = 0;
  Language fonts_language = Language::TraditionalChinese;
  // Counts settings changes (the show included), so that work over the whole
  // show is redone only after a change.
  std::uint64_t settings_revision = 1;
  std::uint64_t texts_seen_revision = 0;
  // This frame's copy of the worker status, taken before the frame is built.
  std::optional<WorkerStatus> prepared_status;

  AppEnvironment env;
  AppTime now() const { return env.now ? env.now() : AppClock::now(); }
  std::shared_ptr<FileDialogs> dialogs();
  // The audio service: the test's own, or the system's.
  std::shared_ptr<CaptureService> capture();
};

// Builds the application state: settings, worker, first commands, log file
// with its summary line, start-up status lines, deck-name read, always-on-top
// and, with --listen, listening.
std::unique_ptr<AppState> new_app(WindowHost& window, LaunchOptions launch, AppEnvironment env = {});

// The lock that marks the settings file (the `--settings` file, or else the
// data folder's) as used by this run: on a ".lock" sibling of the file that
// saves replace. Unavailable without a settings file or where the lock file
// cannot be made.
RunLock hold_settings_lock(const std::optional<std::filesystem::path>& settings_file);

// Sends a status line to the worker (status log and log file).
void log_status(AppState& app, std::string text, bool is_error);
void send_to_worker(AppState& app, WorkerCommand command);

// The frame rate the worker is told: none for automatic detection.
std::optional<std::uint32_t> fixed_frame_rate(FpsMode fps);

// ---- settings, show lock and undo

void mark_settings_changed(AppState& app);
void save_settings_now(AppState& app);
std::optional<std::filesystem::path> logs_folder(const AppState& app);
Options options_for_worker(const AppState& app);
void push_options(AppState& app);
void set_show_lock(AppState& app, bool on);
void set_always_on_top(AppState& app, bool on);

// ---- listening
//
// The window waits for the audio service a bounded time (2 s) when it
// opens or closes sources; a service that does not answer by then is left
// to finish on a job thread, and a status line says so.

// LTC 1's source runs, or stopped by itself and is being opened again.
bool is_listening(const AppState& app);
void start_listening(AppState& app);
void stop_listening(AppState& app);
void restart_listening(AppState& app);
// Once a frame: a running source that stopped by itself is reported (an
// error line naming it) and handed to a job that opens its device again;
// a source that job opened is taken back, with a line that says so.
void watch_audio_sources(AppState& app);
// Stops every source without a status line (the application's end).
void close_audio_sources(AppState& app);
// Waits at most `wait` for the jobs still inside the audio library (opening,
// releasing) to end, those of an application that has ended included;
// whether none is left.
bool audio_jobs_end_within(std::chrono::milliseconds wait);
void refresh_input_devices(AppState& app);
// The device list read on a job thread, waited for a bounded time; a list
// that comes later is taken by the frame loop.
void list_input_devices_within(AppState& app);
std::uint64_t input_channel_count(const AppState& app);

// ---- project actions

void request_action(AppState& app, AppAction action);
void perform_action(AppState& app, AppAction action);
void save_or_save_as(AppState& app);
// Starts the Save-as dialog, suggesting the show's name in the UI language
// (project_display_name) with ".orvs"; false when another file dialog is
// open (start_dialog_job).
bool save_as_dialog(AppState& app);
// The Save answer of the unsaved-changes dialog: saves (or asks where) and
// performs the action once that save has succeeded.
void save_then_perform(AppState& app, AppAction action);
void save_project_file(AppState& app, const std::filesystem::path& path);
void open_project_file(AppState& app, const std::filesystem::path& path);
// Sends the worker a whole show put in place of the one before (an opened
// project, a new one): its target, options, cue list and frame rate; the
// undo history and cell edits begin again.
void push_to_worker(AppState& app);
// Wherever a whole cue list comes in (the settings at start, an opened
// project, a restored backup, an import), make_cue_ids_unique mends it before
// anything uses the ids; this then says so in one status line (nothing when
// no cue was renamed).
void report_renamed_cue_ids(AppState& app, std::size_t renamed);
void auto_backup(AppState& app);
void refresh_backup_list(AppState& app);
std::optional<std::filesystem::path> backups_root(const AppState& app);
std::string project_display_name(const std::optional<std::filesystem::path>& project);
// True when the show equals the saved project (a missing saved hash never does).
bool show_unchanged(const AppState& app);
// Whether leaving the program now would lose changes: the project has unsaved
// changes, or the settings (which carry the show) cannot be saved. A pending
// settings change is written first, so that its failure counts.
bool leaving_loses_changes(AppState& app);

// ---- file-dialog jobs

void start_export_cues(AppState& app);
void start_import_cues(AppState& app);
// Whether a file dialog is open: a file-dialog job runs, or its result has
// not been taken yet.
bool file_dialog_open(const AppState& app);
// With a file dialog open, says so in a status line and returns true: a
// command that would open another is refused.
bool refused_while_file_dialog_open(AppState& app);
// Starts a file-dialog job; the GUI draws a frame once it has ended. Only
// one file dialog is open at a time: while one is, nothing is started, the
// status line says why and false is returned.
bool start_dialog_job(AppState& app, std::function<void(FileJobSender)> job);
// The project file a name chosen in the Save-as dialog stands for: the name
// with ".orvs" added, unless it already ends in ".orvs" (written so when its
// capitals differ, as in "show.ORVS"). Nothing of the name is cut: "Act 1.6
// finale" is saved as "Act 1.6 finale.orvs", "name.tesmr" as
// "name.tesmr.orvs".
std::filesystem::path with_project_extension(const std::filesystem::path& path);
// Takes the file job's result, if any, and acts on it. While a field is being
// typed in (`typing`), a result that saves or replaces the show waits in
// `after_leaving` instead.
void poll_file_job(AppState& app, bool typing = false);
// Acts on one result of a file job.
void handle_file_result(AppState& app, FileJobResult result);

// ---- Arena deck names

void start_deck_list_read(AppState& app, bool verbose);

}  // namespace orvane
