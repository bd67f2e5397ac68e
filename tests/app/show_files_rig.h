#pragma once

// What the show-file tests share: a headless application on a settings file,
// with the real worker.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/app_rig.h"
#include "app/cue_edits.h"
#include "show/settings.h"
#include "support/temp_dir.h"

namespace orvane::test {

// A headless application on a settings file, with the real worker.
struct ShowFilesRig {
  explicit ShowFilesRig(std::filesystem::path settings) {
    LaunchOptions launch;
    launch.settings_file = std::move(settings);
    AppEnvironment env;
    env.dialogs = dialogs;
    env.capture = std::make_shared<FakeCapture>(std::vector<FakeCapture::Device>{{"In", 2}});
    env.now = [this] { return clock.now; };
    app = new_app(window, std::move(launch), std::move(env));
  }
  void frame() {
    frame_begin(*app);
    frame_end(*app);
  }
  // A settings change, saved by the frame loop after its 300 ms.
  void change_settings(std::string host) {
    app->settings.host = std::move(host);
    mark_settings_changed(*app);
    clock.advance(std::chrono::milliseconds(301));
    frame();
  }
  // The status lines published since the last call.
  std::vector<std::string> lines() {
    const std::vector<std::string> all = texts(lines_until_marker(*app));
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end());
    seen = all.size() + 1;  // and the marker
    return fresh;
  }
  std::size_t seen = 0;

  FakeWindow window;
  ManualClock clock;
  std::shared_ptr<ScriptedDialogs> dialogs = std::make_shared<ScriptedDialogs>();
  std::unique_ptr<AppState> app;
};

inline void write_settings(const std::filesystem::path& path, const Settings& s) {
  Result<std::string> text = settings_to_json(s);
  ASSERT_TRUE(text.ok());
  write_file(path, *text);
}

}  // namespace orvane::test
