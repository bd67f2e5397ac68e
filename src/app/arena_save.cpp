#include "app/arena_save.h"

#include "app/app_state.h"
#include "app/file_jobs.h"
#include "app/shared_lists.h"
#include "avc/scanner.h"
#include "platform/documents.h"
#include "platform/files.h"
#include "platform/local_time.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

using FileTicks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

std::int64_t file_ticks(fs::file_time_type t) {
  return std::chrono::duration_cast<FileTicks>(t.time_since_epoch()).count();
}

// The composition-file dialog, opened in Arena's compositions folder in the
// user's Documents when there is one.
void start_choose_save(AppState& app) {
  std::optional<fs::path> folder;
  if (std::optional<fs::path> documents = documents_folder()) {
    folder = *documents / "Resolume Arena" / "Compositions";
  }
  std::shared_ptr<FileDialogs> dialogs = app.dialogs();
  start_dialog_job(app, [dialogs, folder = std::move(folder)](FileJobSender sender) {
    pick_avc_job(folder, sender, *dialogs);
  });
}

void request_repaint_after(AppState& app, milliseconds delay) {
  if (app.window) app.window->request_repaint_after(delay);
}

void request_repaint(AppState& app) {
  if (app.window) app.window->request_repaint();
}

// The body of a save-reading job. A check reads the file only when its time
// differs from the one loaded and it is at least a second old (Arena may
// still be writing a younger one); a file whose time cannot be read is
// skipped by a check.
SaveRead read_save(const fs::path& path, SaveReadKind kind, std::optional<std::int64_t> loaded,
                   const std::function<Result<std::vector<arena::ClipTiming>>(const fs::path&)>& reader) {
  SaveRead read;
  read.path = path;
  const auto modified = modified_time(path);
  if (modified) read.modified = file_ticks(*modified);
  if (kind == SaveReadKind::Check) {
    if (!modified || read.modified == loaded) {
      read.unchanged = true;
      return read;
    }
    const auto age = fs::file_time_type::clock::now() - *modified;
    if (age < seconds(1) && age >= fs::file_time_type::duration::zero()) {
      read.unchanged = true;
      return read;
    }
  }
  read.clips = reader ? reader(path) : arena::read_avc(path);
  return read;
}

// Takes the result of the running read, if it came.
void poll_save_read(AppState& app, ArenaSaveWindow& window, AppTime now) {
  if (!window.read_job) return;
  SaveRead read;
  switch (window.read_job->try_recv(read)) {
    case RecvStatus::Value:
      window.read_job.reset();
      apply_save_read(window, std::move(read), window.read_kind, now);
      request_repaint(app);
      break;
    case RecvStatus::Disconnected:
      window.read_job.reset();
      break;
    case RecvStatus::Empty:
    case RecvStatus::Timeout:
      break;
  }
}

// Once a second while nothing is being read: a check of the save's file.
void check_save(AppState& app, ArenaSaveWindow& window, AppTime now) {
  if (!window.path || window.read_job) return;
  if (window.file_polled_at && now - *window.file_polled_at < seconds(1)) return;
  window.file_polled_at = now;
  const fs::path path = *window.path;
  start_save_read(app, window, path, SaveReadKind::Check);
}

void poll_live_read(AppState& app, ArenaSaveWindow& window, AppTime now) {
  if (!window.live_job) return;
  arena::JobMessage<arena::ClipReadResult> message;
  switch (window.live_job->try_recv(message)) {
    case RecvStatus::Value:
      if (message && message->ok()) {
        window.live_result = LiveClipRead{std::move(**message), now, std::chrono::system_clock::now()};
        window.live_error.reset();
      } else if (message) {
        window.live_result.reset();
        window.live_error = std::move(message->error());
      }
      ++window.live_revision;
      window.live_job.reset();
      request_repaint(app);
      break;
    case RecvStatus::Disconnected:
      window.live_job.reset();
      break;
    case RecvStatus::Empty:
    case RecvStatus::Timeout:
      break;
  }
}

void start_live_read(AppState& app, ArenaSaveWindow& window, AppTime now) {
  if (window.live_job || !window.read_live) return;
  if (window.live_started_at && now - *window.live_started_at <= seconds(3)) return;
  Repaint repaint = app.window ? app.window->repaint_handle() : Repaint([] {});
  window.live_job = arena::arena_live_read_job(app.settings.host, app.settings.opts.restPort, app.settings.port,
                                               app.settings.opts.oscReplyPort, std::move(repaint));
  window.live_started_at = now;
}

}  // namespace

// ---- opening and loading

void open_arena_save_window(AppState& app) {
  if (app.arena_save) return;
  ArenaSaveWindow window;
  for (const arena::ArenaDeck& deck : app.arena_decks) {
    if (deck.selected) {
      window.deck = deck.number;
      break;
    }
  }
  if (std::optional<fs::path> save = arena::default_compositions_folder(app.composition_name)) {
    start_save_read(app, window, *save, SaveReadKind::Load);
    // Loaded before the deck was chosen: both generation options start on.
    window.whole_column = true;
    window.clear_at_end = true;
  }
  app.arena_save = std::move(window);
}

bool save_reading(const ArenaSaveWindow& window) {
  return window.read_job.has_value() && window.read_kind != SaveReadKind::Check;
}

void start_save_read(AppState& app, ArenaSaveWindow& window, const fs::path& path, SaveReadKind kind) {
  if (kind != SaveReadKind::Check && window.path != path) {
    // Another save: it takes the place of the one shown at once.
    window.path = path;
    window.clips.clear();
    window.error.reset();
    window.saved_at_text.reset();
    window.saved_mtime.reset();
    ++window.clips_revision;
  }
  auto [sender, receiver] = make_channel<SaveRead>();
  Repaint repaint = app.window ? app.window->repaint_handle() : Repaint();
  spawn_job([path, kind, loaded = window.saved_mtime, reader = app.env.read_save, sender = std::move(sender),
             repaint = std::move(repaint)]() mutable {
    sender.send(read_save(path, kind, loaded, reader));
    sender.reset();
    if (repaint) repaint();
  });
  window.read_job = std::move(receiver);
  window.read_kind = kind;
  // The next check counts from now.
  window.file_polled_at = app.now();
}

void apply_save_read(ArenaSaveWindow& window, SaveRead read, SaveReadKind kind, AppTime now) {
  if (window.path != read.path) return;
  window.file_polled_at = now;
  if (read.unchanged) return;
  if (read.modified) {
    window.saved_mtime = read.modified;
    const auto wall = std::chrono::time_point_cast<std::chrono::system_clock::duration>(
        std::chrono::file_clock::to_sys(fs::file_time_type(FileTicks(*read.modified))));
    window.saved_at_text = format_local_time("%Y-%m-%d %H:%M:%S", wall);
  } else {
    window.saved_mtime.reset();
    window.saved_at_text.reset();
  }
  if (read.clips.ok()) {
    window.clips = std::move(*read.clips);
    window.error.reset();
  } else {
    window.clips.clear();
    window.error = std::move(read.clips.error());
  }
  ++window.clips_revision;
  if (window.deck == 0) {
    window.whole_column = true;
    window.clear_at_end = true;
  }
  if (kind == SaveReadKind::Reload || kind == SaveReadKind::Check) {
    window.notice_at = now;
    window.notice_manual = kind == SaveReadKind::Reload;
  }
}

void arena_save_file_chosen(AppState& app, const fs::path& path) {
  if (!app.arena_save) {
    // Closed while its dialog was open (by the operator, or by the show
    // lock): the choice is not read, and the status line says so.
    log_status(app,
               std::string(tr("「從 Arena 存檔產生 cue」視窗已經關了，選的存檔沒有讀取",
                              "The “Cues from Arena save” window was closed, so the save chosen was not read")),
               false);
    return;
  }
  start_save_read(app, *app.arena_save, path, SaveReadKind::Chosen);
  app.arena_save->ticked.clear();
}

void sort_smpte_clips(std::vector<arena::ClipTiming>& clips) { arena::sort_clip_timings(clips); }

// ---- after the window is drawn

void arena_save_after_window(AppState& app) {
  if (!app.arena_save) return;
  ArenaSaveWindow& window = *app.arena_save;
  const AppTime now = app.now();

  if (std::exchange(window.choose_requested, false)) start_choose_save(app);
  if (std::optional<EndTimesFill> fill = std::exchange(window.fill_request, std::nullopt)) fill_end_times(app, *fill);
  if (std::optional<std::vector<Cue>> add = std::exchange(window.add_request, std::nullopt)) {
    add_generated_cues(app, std::move(*add));
  }

  if (std::exchange(window.reload_requested, false) && window.path) {
    const fs::path path = *window.path;
    start_save_read(app, window, path, SaveReadKind::Reload);
  }
  poll_save_read(app, window, now);
  check_save(app, window, now);
  // The file check keeps running while the operator is idle.
  request_repaint_after(app, seconds(1));
  if (window.notice_at && now - *window.notice_at < seconds(4)) {
    // The notice goes away by itself when its time is up.
    request_repaint_after(app, std::chrono::duration_cast<milliseconds>(seconds(4) - (now - *window.notice_at)) +
                                   milliseconds(1));
  }
  if (!app.deck_list_job && (!app.deck_list_requested_at || now - *app.deck_list_requested_at > seconds(3))) {
    start_deck_list_read(app, false);
  }
  poll_live_read(app, window, now);
  start_live_read(app, window, now);
}

}  // namespace orvane
