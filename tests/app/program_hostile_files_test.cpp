// The real program under Xvfb, given things that are no show file where it
// reads one: the settings at start, the WAV input, a project opened from the
// dialog, a cue list imported, and backups beside the one written at the
// end. For each kind (FIFO, folder, device, huge file, and a valid file) the
// status log names what happened, the window goes on drawing, and SIGTERM
// ends the program (nothing waits on what was given).

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/app_rig.h"
#include "app/program.h"
#include "project/backups.h"
#include "project/project_file.h"
#include "show/cue_list_file.h"
#include "show/settings.h"
#include "support/linux_only.h"
#include "support/ltc_fixture.h"
#include "support/screen_capture.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

enum class Kind { Fifo, Folder, Device, Huge, Valid };

struct KindCase {
  Kind kind;
  const char* name;
  const char* reason;  // the {e} of a refusal
};

Show show_of(std::size_t cues) {
  Show s;
  s.host = "127.0.0.1";
  s.port = 7000;
  for (std::size_t i = 0; i < cues; ++i) {
    s.cues.push_back(test::cue_at("00:00:0" + std::to_string(i + 1) + ":00", "c" + std::to_string(i)));
  }
  return s;
}

// Puts a thing of the kind at `path`.
void make_hostile(Kind kind, const fs::path& path) {
  fs::create_directories(path.parent_path());
  switch (kind) {
    case Kind::Fifo:
      ASSERT_TRUE(test::make_fifo(path)) << path;
      break;
    case Kind::Folder:
      fs::create_directories(path);
      break;
    case Kind::Device:
      fs::create_symlink("/dev/zero", path);
      break;
    case Kind::Huge:
      test::write_file(path, "");
      fs::resize_file(path, 5ull << 30);
      break;
    case Kind::Valid:
      break;
  }
}

// Every line of the program's log files so far.
std::string log_text(const fs::path& logs) {
  std::string all;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(logs, ec)) all += test::read_file(e.path());
  return all;
}

bool log_holds(const fs::path& logs, const std::string& text, std::chrono::seconds wait) {
  const auto deadline = Clock::now() + wait;
  while (Clock::now() < deadline) {
    if (log_text(logs).find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

TEST(ProgramHostileFiles, WhatIsNoShowFileNeitherStopsTheWindowNorSigterm) {
  if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
  test::Xvfb xvfb;
  ASSERT_TRUE(xvfb.running()) << xvfb.error();

  const KindCase cases[] = {
      {Kind::Fifo, "FIFO", "不是一般檔案"},
      {Kind::Folder, "folder", "Is a directory"},
      {Kind::Device, "device", "不是一般檔案"},
      {Kind::Huge, "huge file", "檔案太大（5120 MB），超過 16 MB 的檔案不讀"},
      {Kind::Valid, "valid file", ""},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const fs::path settings = dir / "settings.json";
    const fs::path wav = dir / "ltc.wav";
    const fs::path project = dir / "b" / "Gala.orvs";
    const fs::path cues = dir / "cues.json";
    const fs::path logs = dir / "logs";
    const bool valid = c.kind == Kind::Valid;
    if (valid) {
      // A saved project, unchanged; backups of it among which stand a FIFO
      // (as the newest), a folder, a device and a huge file.
      ASSERT_TRUE(save_project(dir / "Gala.orvs", show_of(1)).ok());
      Settings s = default_settings();
      s.cues = show_of(1).cues;
      s.project = dir / "Gala.orvs";
      s.savedHash = show_hash(show_of(1));
      Result<std::string> text = settings_to_json(s);
      ASSERT_TRUE(text.ok());
      test::write_file(settings, *text);
      const fs::path backups = dir / "backups" / "Gala";
      fs::create_directories(backups);
      make_hostile(Kind::Fifo, backups / "29991231-235959-999.orvs");
      make_hostile(Kind::Folder, backups / "29991231-235959-998.orvs");
      make_hostile(Kind::Device, backups / "29991231-235959-997.orvs");
      make_hostile(Kind::Huge, backups / "29991231-235959-996.orvs");
      test::LtcSignalPlan plan;
      plan.segments = {test::LtcSegment{1, 0, 0, 0, 50, 0.02}};
      test::write_file(wav, test::wav_file_bytes(test::make_ltc_signal(plan).samples, 1, 48000,
                                                 test::WavEncoding::Pcm16));
      fs::create_directories(project.parent_path());
      ASSERT_TRUE(save_project(project, show_of(2)).ok());
      test::write_file(cues, export_cues_json(show_of(3).cues));
    } else {
      for (const fs::path& p : {settings, wav, project, cues}) make_hostile(c.kind, p);
    }
    if (HasFatalFailure()) return;

    // A file dialog that picks the cue list or the project, and that stays
    // open (recording its pid) once asked to hang.
    const fs::path bin = dir / "bin";
    const std::string pid_tmp = (dir / "pid.tmp").string();
    test::write_file(bin / "zenity", "#!/bin/sh\nif [ -e '" + (dir / "hang").string() + "' ]; then echo $$ > '" +
                                         pid_tmp + "'; mv '" + pid_tmp + "' '" + (dir / "pid").string() +
                                         "'; exec sleep 60; fi\ncase \"$*\" in *JSON*) echo '" + cues.string() +
                                         "';; *) echo '" + project.string() + "';; esac\n");
    fs::permissions(bin / "zenity", fs::perms(0755));
    test::Program program({"--settings", settings.string(), "--wav", wav.string(), "--listen"},
                          {{"DISPLAY", xvfb.display()},
                           {"HOME", dir.path().string()},
                           {"XDG_CONFIG_HOME", (dir / "config").string()},
                           {"PATH", bin.string() + ":" + std::getenv("PATH")}});
    const std::string window = test::find_window(xvfb.display(), "Orvane", test::kWindowAppears);
    ASSERT_FALSE(window.empty()) << "no window: " << program.stderr_text();
    std::string error;
    // The first frames drawn: the main panel at the window's left edge.
    ASSERT_TRUE(test::capture_window_when(
        xvfb.display(), window, [](const test::Image& img) { return img.at(8, img.height / 2) == test::kPanel; }, 60s,
        &error))
        << error;

    // Start-up: the settings and the WAV input.
    if (valid) {
      EXPECT_TRUE(log_holds(logs, "開始監聽：檔案：ltc.wav", 10s)) << log_text(logs);
    } else {
      EXPECT_TRUE(log_holds(logs, "設定檔讀不到，改用預設值，也不會覆寫它：" + std::string(c.reason), 10s))
          << log_text(logs);
      // A huge file is opened by its first bytes alone, which are no WAV.
      const std::string no_wav = c.kind == Kind::Huge ? "開啟音訊失敗：不是 wav 檔"
                                                      : "開啟音訊失敗：讀不到 " + wav.string() + "：" + c.reason;
      EXPECT_TRUE(log_holds(logs, no_wav, 10s)) << log_text(logs);
    }
    const std::optional<test::Image> before = test::capture_window(xvfb.display(), window, &error);
    ASSERT_TRUE(before) << error;

    // A project from the open dialog (the show being left is backed up
    // first, beside the FIFO), then a cue list imported.
    // The keys go to the window under the pointer: a click on the empty
    // part of the cue table puts it there.
    ASSERT_TRUE(test::click_in_window(xvfb.display(), window, 600, 650));
    ASSERT_TRUE(test::press_keys(xvfb.display(), {"ctrl+o"}));
    EXPECT_TRUE(log_holds(logs,
                          valid ? "已開啟專案 " + project.string() + "（2 個 cue）"
                                : "開啟失敗：讀不到 " + project.string() + "：" + c.reason,
                          10s))
        << log_text(logs);
    ASSERT_TRUE(test::click_in_window(xvfb.display(), window, test::kImportButton[0], test::kImportButton[1]));
    EXPECT_TRUE(log_holds(logs, valid ? "已匯入 3 個 cue" : "讀不到檔案：" + std::string(c.reason), 10s))
        << log_text(logs);

    // The window went on drawing: the new lines are in its status log.
    const std::optional<test::Image> after = test::capture_window_when(
        xvfb.display(), window,
        [&](const test::Image& img) { return img.differing(*before, 0, 740, img.width, img.height) > 100; }, 60s,
        &error);
    EXPECT_TRUE(after) << "no new status lines drawn: " << error;
    EXPECT_FALSE(program.wait(0ms).has_value()) << program.stderr_text();

    // With an import dialog left open, SIGTERM ends the program within a
    // second (the backup of the changed show written at the end, beside
    // the FIFO), and the dialog with it.
    std::string dialog_pid;
    if (valid) {
      test::write_file(dir / "hang", "");
      ASSERT_TRUE(test::click_in_window(xvfb.display(), window, test::kImportButton[0], test::kImportButton[1]));
      const auto deadline = Clock::now() + 10s;
      while (!fs::exists(dir / "pid") && Clock::now() < deadline) std::this_thread::sleep_for(20ms);
      const std::string text = test::read_file(dir / "pid");
      dialog_pid = text.substr(0, text.find('\n'));
      ASSERT_FALSE(dialog_pid.empty()) << "the dialog was not shown";
    }
    program.signal(SIGTERM);
    EXPECT_EQ(program.wait(test::kSigtermEnd), 0) << "SIGTERM did not end the program";
    if (valid) {
      // Newest first, after the four that are no backup file.
      const std::vector<BackupEntry> listed = list_backups(dir / "backups", project);
      ASSERT_EQ(listed.size(), 7u);
      EXPECT_EQ(listed[4].cue_count, 3u) << "the show at the end";
      EXPECT_EQ(listed[5].cue_count, 2u) << "the show replaced by the import";
      EXPECT_EQ(listed[6].cue_count, 1u) << "the show left for the opened project";
      const pid_t dialog = std::stoi(dialog_pid);
      const bool gone = test::process_ends(dialog, 5s);
      EXPECT_TRUE(gone) << "the dialog outlived the program";
      if (!gone) ::kill(dialog, SIGKILL);
    }
  }
}

}  // namespace
}  // namespace orvane
