// Showing a folder on Windows: the file manager is started with the folder's
// absolute path as its one argument and is not waited for. A stand-in takes
// explorer's place and records how it was started. (Linux: xdg-open stand-ins
// in app/zenity_dialogs_test.cpp.)

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/open_folder.h"
#include "platform/utf8_path.h"
#include "support/scoped_env.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::StandIn;
using test::TempDir;

TEST(OpenFolder, TheFolderIsTheOnlyArgumentAndNothingWaits) {
  for (const char* name : {"Show files", "演出 資料", "a;b&c %PATH% (1)"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const fs::path folder = dir.path() / path_from_utf8(name);
    fs::create_directories(folder);
    StandIn explorer(dir.path() / "file manager" / "explorer.exe");
    ASSERT_TRUE(explorer.ok());

    ASSERT_TRUE(open_in_file_manager(folder, utf8_of(explorer.path())));
    const auto record = explorer.wait_for_record();
    ASSERT_TRUE(record);
    EXPECT_FALSE(explorer.finished());
    EXPECT_EQ(record->args, std::vector<std::string>{utf8_of(folder)});
    EXPECT_TRUE(explorer.let_go_and_wait());
  }
}

TEST(OpenFolder, ARelativeFolderIsMadeAbsoluteAndABareNameIsFoundOnPath) {
  TempDir dir;
  StandIn viewer(dir.path() / "bin" / "orvane-test-viewer.exe");
  ASSERT_TRUE(viewer.ok());
  test::ScopedEnv path("PATH", utf8_of(dir.path() / "bin") + ";" + test::get_env("PATH").value_or(""));
  ASSERT_TRUE(open_in_file_manager("backups", "orvane-test-viewer"));
  const auto record = viewer.wait_for_record();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->args, std::vector<std::string>{utf8_of(fs::current_path() / "backups")});
  EXPECT_TRUE(viewer.let_go_and_wait());

  EXPECT_FALSE(open_in_file_manager(dir.path(), "orvane-test-nothing-of-that-name"));
}

// The system's file manager is explorer.exe of the Windows folder, started by
// its full path: a program of that name in the working folder (where a
// downloaded show may have put one) or on PATH is never started in its place.
TEST(OpenFolder, TheSystemsOwnExplorerIsStartedNotOneFoundByName) {
  TempDir dir;
  StandIn planted(dir.path() / "explorer.exe");
  ASSERT_TRUE(planted.ok());
  const fs::path was = fs::current_path();
  fs::current_path(dir.path());
  test::ScopedEnv path("PATH", utf8_of(dir.path()) + ";" + test::get_env("PATH").value_or(""));
  const bool opened = open_in_file_manager(dir.path());
  fs::current_path(was);
  EXPECT_TRUE(opened);
  // Started at all, the stand-in records itself within moments.
  std::this_thread::sleep_for(std::chrono::seconds(3));
  EXPECT_FALSE(planted.started());
}

}  // namespace
}  // namespace orvane
