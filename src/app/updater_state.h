#pragma once

// The update check and download as the application holds them: the update
// thread with its status cell and the copy of the last verified manifest,
// the frame loop's schedule of automatic checks, and what the Software
// Update window and the top bar read and ask for.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/window_host.h"
#include "updater/installer.h"
#include "updater/manifest.h"
#include "updater/update_check.h"
#include "updater/update_status.h"

namespace orvane {

struct AppState;

// Where the update manifest is published unless ORVANE_UPDATE_URL names
// another address; the installers lie beside it.
inline constexpr char kDefaultManifestAddress[] = "https://orvane.app/dl/update.txt";
// The download page the Software Update window links to.
inline constexpr char kDownloadPageAddress[] = "https://orvane.app/download";

// Seconds of the GUI clock before the first automatic check, and between two
// automatic checks.
inline constexpr std::chrono::seconds kFirstUpdateCheckAfter{5};
inline constexpr std::chrono::seconds kUpdateCheckInterval{43200};

// What the updater is doing or found, shared with the update thread.
struct UpdateStatusCell {
  std::mutex mutex;
  UpdateStatus status = UpdateIdle{};
};

// The updater handle. The three cells are shared with a running check
// thread, which holds references of its own; nothing stops or joins that
// thread (a check still running when the program ends is abandoned).
struct UpdaterState {
  // Reads ORVANE_UPDATE_URL once; the status is Idle, no manifest, not busy.
  UpdaterState();
  UpdaterState(UpdaterState&&) = default;
  UpdaterState& operator=(UpdaterState&&) = default;

  std::string manifest_address;
  std::shared_ptr<UpdateStatusCell> status = std::make_shared<UpdateStatusCell>();
  std::shared_ptr<ManifestCell> manifest = std::make_shared<ManifestCell>();
  std::shared_ptr<std::atomic<bool>> busy = std::make_shared<std::atomic<bool>>(false);

  // The client settings and the release key. Built in; tests trust their own
  // local server and signing key here.
  UpdateConfig config;
  // How the downloaded installer is started and the download page opened;
  // tests put recorders in their place.
  std::function<InstallResult(const std::filesystem::path&)> launch = launch_installer;
  std::function<void(const std::string&)> open_page;

  // The time of the first frame's update step: the GUI clock starts there.
  std::optional<std::chrono::steady_clock::time_point> gui_started;
};

UpdaterState new_updater();

// The manifest address for a value of ORVANE_UPDATE_URL (none: unset): the
// value as it is when it is valid UTF-8 and not blank, else the default.
std::string manifest_address_from(const std::optional<std::string>& variable);

// True while a check thread runs.
bool update_check_running(const UpdaterState& updater);
// Copies of the shared cells, each taken under its own lock.
UpdateStatus read_update_status(const UpdaterState& updater);
std::optional<Manifest> read_latest_manifest(const UpdaterState& updater);
// Replaces the status under its lock (the progress sink of a check).
void store_update_status(UpdateStatusCell& cell, UpdateStatus status);

// Starts one check on a thread of its own unless one is running or an update
// is ready; returns at once. `repaint` is called after Checking is set, after
// progress reports and after the result.
void start_update_check(UpdaterState& updater, Repaint repaint);

// The automatic update check of a frame: while automatic updates are on, a
// check is due 5 s into the GUI clock and then every 12 hours, and starts
// only while the first timecode input is not running. Schedules the next
// frame for the check.
void update_check_step(AppState& app);

// A check the user asked for (the window's "Check now", the Help menu): it
// counts as the last check of the schedule and clears the update message.
void check_for_updates_now(AppState& app);

// The version of a downloaded, verified installer waiting to be installed
// (the top bar's update notice), or none.
std::optional<std::string> ready_update_version(const AppState& app);

// Why installing is not allowed now: the show lock, else listening on the
// first timecode input; none when it is.
std::optional<std::string> update_block_reason(const AppState& app);

// What the Software Update window shows, read once per frame.
struct UpdateWindowInputs {
  UpdateStatus status;
  std::optional<Manifest> manifest;
  std::optional<std::string> block_reason;
  bool busy = false;
};
UpdateWindowInputs update_window_inputs(const AppState& app);

// What the Software Update window's controls asked for in a frame.
struct UpdateWindowRequests {
  bool install = false;
  bool check = false;
  bool website = false;
};
// Carries the requests out: a check, the download page, the installation
// (which asks about unsaved changes and checks the guards first).
void apply_update_window_requests(AppState& app, const UpdateWindowRequests& requests);

// Hands the texts the Software Update window may show from outside the
// program (release notes, failure texts, the update message) to `note`, while
// the window is open.
void note_update_texts(const AppState& app, const std::function<void(std::string_view)>& note);

// The share of the download done, from 0 to 1 (0 when the total is unknown).
float download_fraction(std::uint64_t done, std::uint64_t total);

}  // namespace orvane
