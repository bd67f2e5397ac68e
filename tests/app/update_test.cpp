// The updater in the application: the automatic check schedule on a manual
// clock, and installing a downloaded update behind its guards.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_rig.h"
#include "app/updater_state.h"
#include "platform/utf8_path.h"
#include "project/project_file.h"
#include "support/scoped_env.h"
#include "support/update_status_print.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Fixture: each test gets its own temp folder, a manual clock, a fake window, scripted dialogs and
// a capture with one two-channel input, and the installer hook records paths instead of running
// them.
class UpdateTest : public ::testing::Test {
 protected:
  // The app-data variable must point into the temp folder before start() builds the app, so the
  // app's config lands there.
  void SetUp() override { test::set_env(test::kAppDataVariable, utf8_of(dir / "config")); }
  void TearDown() override {
    // A check may still be running on its own thread; waiting before reset keeps it from outliving
    // the app it reports to.
    wait_for_check();
    app.reset();
  }
  // Polls in real time, every 2 ms for at most 20 s, because checks run on their own thread and
  // not on the manual clock; it returns quietly on timeout or when there is no app.
  void wait_for_check() {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (app && update_check_running(app->updater) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(2ms);
    }
  }

  // Settings go through the JSON file, as a real launch reads them, and env.now reads clock.now,
  // so clock.advance alone drives the update schedule.
  void start(bool auto_update = true) {
    Settings s = default_settings();
    s.autoUpdate = auto_update;
    test::write_file(settings_path, *settings_to_json(s));
    LaunchOptions launch;
    launch.settings_file = settings_path;
    AppEnvironment env;
    env.dialogs = dialogs;
    env.capture = capture;
    env.now = [this] { return clock.now; };
    app = new_app(window, std::move(launch), std::move(env));
    // Checks go to a closed port of this machine and fail at once.
    app->updater.manifest_address = "https://127.0.0.1:1/dl/update.txt";
    // Each install attempt lands here: the path is recorded and launch_result is returned, which
    // lets a test choose success or any InstallError.
    app->updater.launch = [this](const fs::path& installer) {
      launched.push_back(installer);
      return launch_result;
    };
  }
  void listen() {
    refresh_input_devices(*app);
    start_listening(*app);
    ASSERT_TRUE(is_listening(*app));
  }
  // One update step at the clock's time; true when it started a check.
  bool step() {
    // A check counts as started only if last_update_check changed. The check must then stamp the
    // clock's time and leave the idle status.
    const std::optional<AppTime> before = app->last_update_check;
    update_check_step(*app);
    const bool started = app->last_update_check != before;
    if (started) {
      EXPECT_EQ(app->last_update_check, clock.now);
      EXPECT_FALSE(std::holds_alternative<UpdateIdle>(read_update_status(app->updater)));
      // Let the check end, so the next one may start.
      wait_for_check();
    }
    return started;
  }
  void make_ready() {
    // Marks version 0.7.0 as downloaded at `installer` without any download; the file itself is
    // never created.
    store_update_status(*app->updater.status, UpdateReady{"0.7.0", installer});
  }

  test::TempDir dir;
  fs::path settings_path = dir / "settings.json";
  fs::path installer = dir / "cache" / "Orvane-0.7.0-setup.exe";
  test::FakeWindow window;
  std::shared_ptr<test::ScriptedDialogs> dialogs = std::make_shared<test::ScriptedDialogs>();
  std::shared_ptr<test::FakeCapture> capture =
      std::make_shared<test::FakeCapture>(std::vector<test::FakeCapture::Device>{{"Main In", 2}});
  test::ManualClock clock;
  std::unique_ptr<AppState> app;
  std::vector<fs::path> launched;
  // The default result makes an install hand over and close the app; the failure test replaces it
  // per case.
  InstallResult launch_result = InstallStarted{};
};

TEST_F(UpdateTest, FirstCheckAfterFiveSecondsThenEveryTwelveHours) {
  start();
  app->update_message = "old message";
  EXPECT_FALSE(step());  // the GUI clock starts here
  // Before the first check, the step asks for the next frame 1000 ms ahead.
  EXPECT_EQ(window.timed.back(), 1000ms);
  clock.advance(5000ms);
  EXPECT_FALSE(step());
  // At 5000 ms nothing starts; 5001 ms is the first time past the delay.
  clock.advance(1ms);
  EXPECT_TRUE(step());
  // Starting a check clears the message left from before.
  EXPECT_FALSE(app->update_message.has_value());
  // Once a check has run, frames are asked for only every 600000 ms.
  EXPECT_EQ(window.timed.back(), 600000ms);

  // Exactly 43200 s after the last check is not yet due; one more millisecond starts the next
  // check.
  clock.advance(43200s);
  EXPECT_FALSE(step());
  clock.advance(1ms);
  EXPECT_TRUE(step());

  // Unticked: no checks and no frames asked for them.
  app->settings.autoUpdate = false;
  // The count of frame requests so far; with autoUpdate off, a step must add none.
  const std::size_t timed = window.timed.size();
  clock.advance(43201s);
  EXPECT_FALSE(step());
  EXPECT_EQ(window.timed.size(), timed);
  app->settings.autoUpdate = true;
  // Ticking the box again starts the overdue check on the very next step.
  EXPECT_TRUE(step());
}

TEST_F(UpdateTest, NoCheckWhileTheFirstInputListens) {
  start();
  // Listening holds back both the first check and a twelve-hour one; the status stays idle.
  // Stopping starts the check that was held back at once.
  listen();
  EXPECT_FALSE(step());
  clock.advance(6s);
  EXPECT_FALSE(step());
  clock.advance(43201s);
  EXPECT_FALSE(step());
  EXPECT_EQ(read_update_status(app->updater), UpdateStatus(UpdateIdle{}));
  stop_listening(*app);
  EXPECT_TRUE(step());

  clock.advance(43201s);
  listen();
  EXPECT_FALSE(step());
  stop_listening(*app);
  EXPECT_TRUE(step());
}

TEST_F(UpdateTest, CheckNowCountsAsTheLastCheck) {
  start();
  app->update_message = "old message";
  // A manual check request stamps last_update_check and clears the old message just like an
  // automatic one.
  apply_update_window_requests(*app, UpdateWindowRequests{.check = true});
  EXPECT_EQ(app->last_update_check, clock.now);
  EXPECT_FALSE(app->update_message.has_value());
  EXPECT_FALSE(std::holds_alternative<UpdateIdle>(read_update_status(app->updater)));
  // The automatic schedule counts from it.
  clock.advance(10s);
  EXPECT_FALSE(step());
}

TEST_F(UpdateTest, InstallIsRefusedUnderTheLockAndWhileListening) {
  const std::string lock_text = "演出鎖定中不能更新，請先解除鎖定。";
  const std::string listen_text = "監聽中不能更新，請先按「停止監聽」。";
  start();

  // Nothing downloaded: nothing happens.
  perform_action(*app, AppAction{AppAction::InstallUpdate{}});
  EXPECT_TRUE(launched.empty());
  EXPECT_FALSE(app->update_window_open);

  make_ready();
  app->settings.locked = true;
  EXPECT_EQ(update_block_reason(*app), lock_text);
  // A request, unlike a direct perform, is caught before acting and becomes the QuitBlocked modal
  // while the lock is on.
  request_action(*app, AppAction{AppAction::InstallUpdate{}});
  EXPECT_EQ(app->pending, PendingModal{PendingModal::QuitBlocked{}});
  perform_action(*app, AppAction{AppAction::InstallUpdate{}});
  EXPECT_EQ(app->update_message, lock_text);
  EXPECT_TRUE(app->update_window_open);

  // Clears the state of the lock part so the listening part starts fresh.
  app->pending.reset();
  app->settings.locked = false;
  app->update_window_open = false;
  listen();
  EXPECT_EQ(update_block_reason(*app), listen_text);
  apply_update_window_requests(*app, UpdateWindowRequests{.install = true});
  EXPECT_EQ(app->update_message, listen_text);
  EXPECT_TRUE(app->update_window_open);
  EXPECT_TRUE(launched.empty());
  EXPECT_FALSE(app->quit_confirmed);
  // A refused install leaves the downloaded update ready for a later try.
  EXPECT_EQ(read_update_status(app->updater), UpdateStatus(UpdateReady{"0.7.0", installer}));

  stop_listening(*app);
  EXPECT_EQ(update_block_reason(*app), std::nullopt);
}

TEST_F(UpdateTest, UnsavedChangesAreAskedAboutFirst) {
  start();
  make_ready();
  const fs::path project = dir / "show.orvs";
  app->settings.project = project;
  // Adding 1 to the show's hash makes the saved hash differ, so the show counts as unsaved.
  app->settings.savedHash = show_hash(show_from_settings(app->settings)) + 1;

  apply_update_window_requests(*app, UpdateWindowRequests{.install = true});
  EXPECT_EQ(app->pending, PendingModal{PendingModal::ConfirmUnsaved{AppAction{AppAction::InstallUpdate{}}}});
  EXPECT_TRUE(launched.empty());

  // Save: the project is written first, then the installer starts.
  app->pending.reset();
  // Saving writes the project before the install runs; because the hook returns InstallStarted,
  // the app is marked to quit and close now, and the log's last line names the version.
  save_then_perform(*app, AppAction{AppAction::InstallUpdate{}});
  EXPECT_TRUE(fs::exists(project));
  EXPECT_EQ(launched, std::vector<fs::path>{installer});
  EXPECT_TRUE(app->quit_confirmed && app->close_now);
  const auto lines = test::texts(test::lines_until_marker(*app));
  EXPECT_EQ(lines.back(), "正在安裝新版 0.7.0，完成後會自動重新開啟");
}

TEST_F(UpdateTest, ARefusedOrFailedHandOverIsShownAndTheUpdateStaysReady) {
  struct Case {
    InstallError error;
    std::string text;
  };
  const Case cases[] = {
      {{InstallError::Kind::NotInstalledApp, {}}, "這個版本不能自動更新（不是安裝好的 app）。請到官網下載新版。"},
      {{InstallError::Kind::PortableCopy, {}}, "免安裝版不能自動更新。請到官網下載新的 zip，或改用安裝版。"},
      {{InstallError::Kind::InstallFailed, "No such file or directory"}, "更新失敗：No such file or directory"},
  };
  start();
  make_ready();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The hook returns this case's error on the next install attempt.
    launch_result = c.error;
    app->update_window_open = false;
    // Resetting the window and message ensures each case's assertions see only its own effect.
    app->update_message = "old message";
    apply_update_window_requests(*app, UpdateWindowRequests{.install = true});
    EXPECT_EQ(app->update_message, c.text);
    EXPECT_TRUE(app->update_window_open);
    EXPECT_FALSE(app->quit_confirmed);
    EXPECT_EQ(ready_update_version(*app), std::optional<std::string>("0.7.0"));
    const auto lines = test::lines_until_marker(*app);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().text, c.text);
    EXPECT_TRUE(lines.back().is_error);
  }
  // All three cases reached the launch hook; only what the hook returned differed.
  EXPECT_EQ(launched.size(), 3u);
}

}  // namespace
}  // namespace orvane
