/*
 * Runs the update check for the application. A check runs on a thread spawned by
 * `start_update_check`, which shares three cells with the rest of the program: the status under a
 * mutex, the last manifest under a mutex, and an atomic busy flag. The thread reports progress and
 * its result into the status cell and asks for repaints. The frame loop calls `update_check_step`
 * to schedule automatic checks. The Software Update window reads copies through
 * `update_window_inputs` and `note_update_texts`, and its requests come back through
 * `apply_update_window_requests`.
 */
#include "app/updater_state.h"

#include <cstdlib>

#include "app/app_state.h"
#include "i18n/tr.h"
#include "platform/web_page.h"
#include "util/utf8.h"

namespace orvane {

namespace {

// The body of a check thread.
void updater_job(const std::string& address, const UpdateConfig& config, const std::shared_ptr<ManifestCell>& manifest,
                 const std::shared_ptr<UpdateStatusCell>& status, const Repaint& repaint,
                 const std::shared_ptr<std::atomic<bool>>& busy) {
  // Every progress report replaces the shared status under its lock, so the window sees the latest
  // report.
  const ProgressSink sink = [status](UpdateStatus value) { store_update_status(*status, std::move(value)); };
  const RepaintCallback callback = [repaint] {
    if (repaint) repaint();
  };
  UpdateOutcome outcome = check_and_download(address, *manifest, sink, callback, config);
  // Each alternative of the outcome converts to an update status, so whichever result the check
  // ends with becomes the final status.
  store_update_status(*status, std::visit([](auto&& v) -> UpdateStatus { return std::move(v); }, std::move(outcome)));
  // The result is stored before busy is cleared, so once `update_check_running` reports false the
  // final status is already in the cell.
  busy->store(false);
  if (repaint) repaint();
}

// Without a window this returns an empty callback, and every caller tests it before calling.
Repaint repaint_of(AppState& app) { return app.window ? app.window->repaint_handle() : Repaint(); }

}  // namespace

std::string manifest_address_from(const std::optional<std::string>& variable) {
  // Blankness is judged on the trimmed text, but the value is returned untrimmed. A value of only
  // spaces falls back to the default.
  if (variable && is_valid_utf8(*variable) && !trim_unicode(*variable).empty()) return *variable;
  return kDefaultManifestAddress;
}

UpdaterState::UpdaterState() {
  const char* value = std::getenv("ORVANE_UPDATE_URL");
  manifest_address = manifest_address_from(value ? std::optional<std::string>(value) : std::nullopt);
  // Whatever the page opener returns is discarded.
  open_page = [](const std::string& address) { (void)open_web_page(address); };
}

UpdaterState new_updater() { return UpdaterState(); }

bool update_check_running(const UpdaterState& updater) { return updater.busy->load(); }

UpdateStatus read_update_status(const UpdaterState& updater) {
  std::lock_guard lock(updater.status->mutex);
  return updater.status->status;
}

std::optional<Manifest> read_latest_manifest(const UpdaterState& updater) {
  std::lock_guard lock(updater.manifest->mutex);
  if (!updater.manifest->manifest) return std::nullopt;
  return clone_manifest(*updater.manifest->manifest);
}

void store_update_status(UpdateStatusCell& cell, UpdateStatus status) {
  std::lock_guard lock(cell.mutex);
  cell.status = std::move(status);
}

void start_update_check(UpdaterState& updater, Repaint repaint) {
  // A downloaded update waiting to be installed is never replaced by a new Checking status.
  if (std::holds_alternative<UpdateReady>(read_update_status(updater))) return;
  // `exchange` sets busy and reads its old value in one step, so only one of two concurrent
  // callers starts a thread.
  if (updater.busy->exchange(true)) return;
  store_update_status(*updater.status, UpdateChecking{});
  if (repaint) repaint();
  // The thread receives copies of the address and config and its own references to the cells, so
  // it never touches the `UpdaterState` itself.
  spawn_job([address = updater.manifest_address, config = updater.config, manifest = updater.manifest,
             status = updater.status, repaint = std::move(repaint), busy = updater.busy] {
    updater_job(address, config, manifest, status, repaint, busy);
  });
}

void update_check_step(AppState& app) {
  const AppTime now = app.now();
  // The first call fixes the GUI clock's start, even when automatic updates are off.
  if (!app.updater.gui_started) app.updater.gui_started = now;
  if (!app.settings.autoUpdate) return;
  // The comparisons are strict, so the first check starts only once more than 5 s have passed
  // since `gui_started`.
  const bool due = app.last_update_check ? now - *app.last_update_check > kUpdateCheckInterval
                                         : now - *app.updater.gui_started > kFirstUpdateCheckAfter;
  // A due check skipped while listening does not record a time, so it stays due and starts on the
  // first frame after listening stops.
  if (due && !is_listening(app)) {
    app.last_update_check = now;
    app.update_message.reset();
    start_update_check(app.updater, repaint_of(app));
  }
  if (app.window) {
    // The next frame is requested every second until the first check is recorded, and every ten
    // minutes after that.
    app.window->request_repaint_after(app.last_update_check ? std::chrono::milliseconds(600000)
                                                            : std::chrono::milliseconds(1000));
  }
}

void check_for_updates_now(AppState& app) {
  // The time is recorded even when `start_update_check` declines because a check is running or an
  // update is ready. Unlike the automatic check, this one does not wait for listening to stop.
  app.last_update_check = app.now();
  app.update_message.reset();
  start_update_check(app.updater, repaint_of(app));
}

std::optional<std::string> ready_update_version(const AppState& app) {
  const UpdateStatus status = read_update_status(app.updater);
  if (const auto* ready = std::get_if<UpdateReady>(&status)) return ready->version;
  return std::nullopt;
}

std::optional<std::string> update_block_reason(const AppState& app) {
  // The lock is tested first, so its message wins when both conditions hold.
  if (app.settings.locked) {
    return std::string(tr("演出鎖定中不能更新，請先解除鎖定。", "Can't update while the show lock is on. Release the lock first."));
  }
  if (is_listening(app)) {
    return std::string(tr("監聽中不能更新，請先按「停止監聽」。", "Can't update while listening. Click “Stop listening” first."));
  }
  return std::nullopt;
}

UpdateWindowInputs update_window_inputs(const AppState& app) {
  UpdateWindowInputs in;
  // Each read takes its own lock, so the status and the manifest may come from different moments
  // of a running check.
  in.status = read_update_status(app.updater);
  in.manifest = read_latest_manifest(app.updater);
  in.block_reason = update_block_reason(app);
  in.busy = update_check_running(app.updater);
  return in;
}

void apply_update_window_requests(AppState& app, const UpdateWindowRequests& requests) {
  if (requests.check) check_for_updates_now(app);
  if (requests.website && app.updater.open_page) app.updater.open_page(kDownloadPageAddress);
  if (requests.install) {
    app.update_message.reset();
    // The install is queued as an application action rather than performed here.
    request_action(app, AppAction{AppAction::InstallUpdate{}});
  }
}

void note_update_texts(const AppState& app, const std::function<void(std::string_view)>& note) {
  if (!app.update_window_open) return;
  if (app.update_message) note(*app.update_message);
  const UpdateStatus status = read_update_status(app.updater);
  // Failure texts are shown whenever the window is open, but release notes appear only once an
  // update is ready.
  if (const auto* failed = std::get_if<UpdateFailed>(&status)) note(failed->text);
  if (!std::holds_alternative<UpdateReady>(status)) return;
  if (std::optional<Manifest> manifest = read_latest_manifest(app.updater)) {
    // The current language's code picks which release notes to show; without notes for that code,
    // nothing is noted.
    const std::string_view code = language_codes[static_cast<std::size_t>(current_language())];
    if (std::optional<std::string> notes = release_notes_for(*manifest, code)) note(*notes);
  }
}

float download_fraction(std::uint64_t done, std::uint64_t total) {
  if (total == 0) return 0.0f;
  if (done >= total) return 1.0f;
  // Done and total are divided as doubles. Example: 512 of 2048 gives 0.25.
  return static_cast<float>(static_cast<double>(done) / static_cast<double>(total));
}

}  // namespace orvane
