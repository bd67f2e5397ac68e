// Handing over to the installer on Windows, end to end: a stand-in installer
// started through the real hand-over from a fake program folder records the
// command line it received and its working folder. (The Linux start is tested
// in hand_over_start_test.cpp, the command line alone in hand_over_test.cpp.)

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/utf8_path.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"
#include "updater/installer.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::StandIn;
using test::TempDir;
using test::write_file;

TEST(InstallerHandOver, StartsTheInstallerWithTheFolderLastAndDoesNotWait) {
  // Program folders with a space, and with Chinese too.
  for (const char* name : {"Program Files/Orvane", "演出 資料/Orvane 2"}) {
    SCOPED_TRACE(name);
    TempDir dir;
    const fs::path app_folder = (dir.path() / path_from_utf8(name)).make_preferred();
    write_file(app_folder / kUninstallerName, "");
    StandIn installer(dir.path() / "Updates" / "Orvane setup.exe");
    ASSERT_TRUE(installer.ok());

    ASSERT_EQ(launch_installer_for(app_folder / "orvane.exe", installer.path()), InstallResult(InstallStarted{}));
    const auto record = installer.wait_for_record();
    ASSERT_TRUE(record);
    // The call came back while the installer was still running.
    EXPECT_FALSE(installer.finished());
    // "/D=" last, unquoted, with the whole folder after it.
    EXPECT_EQ(record->command_line,
              "\"" + utf8_of(installer.path()) + "\" /S /UPDATE /D=" + utf8_of(app_folder));
    EXPECT_EQ(record->args.at(0), "/S");
    EXPECT_EQ(record->args.at(1), "/UPDATE");
    // The working folder is the program's own.
    EXPECT_TRUE(fs::equivalent(record->working_folder, fs::current_path())) << utf8_of(record->working_folder);
    EXPECT_TRUE(installer.let_go_and_wait());
  }
}

TEST(InstallerHandOver, PortableCopyStartsNothing) {
  TempDir dir;
  const fs::path app_folder = dir.path() / "Orvane portable";
  write_file(app_folder / "orvane.exe", "");
  StandIn installer(dir.path() / "installer.exe");
  ASSERT_TRUE(installer.ok());
  EXPECT_EQ(launch_installer_for(app_folder / "orvane.exe", installer.path()),
            InstallResult(InstallError{InstallError::Kind::PortableCopy, {}}));
  // This test program has no uninstaller beside it either.
  EXPECT_EQ(launch_installer(installer.path()), InstallResult(InstallError{InstallError::Kind::PortableCopy, {}}));
  EXPECT_EQ(launch_installer_for("orvane.exe", installer.path()),
            InstallResult(InstallError{InstallError::Kind::NotInstalledApp, {}}));

  // Another file of that name does not count.
  write_file(app_folder / "Uninstall.exe.bak", "");
  EXPECT_EQ(launch_installer_for(app_folder / "orvane.exe", installer.path()),
            InstallResult(InstallError{InstallError::Kind::PortableCopy, {}}));
  EXPECT_FALSE(installer.started());
}

TEST(InstallerHandOver, AnInstallerThatCannotStartIsReported) {
  TempDir dir;
  const fs::path app_folder = dir.path() / "Program Files" / "Orvane";
  write_file(app_folder / kUninstallerName, "");
  const InstallResult missing = launch_installer_for(app_folder / "orvane.exe", dir.path() / "gone.exe");
  ASSERT_TRUE(std::holds_alternative<InstallError>(missing));
  EXPECT_EQ(std::get<InstallError>(missing).kind, InstallError::Kind::InstallFailed);
  EXPECT_FALSE(std::get<InstallError>(missing).text.empty());
  // A download that is no program.
  write_file(dir.path() / "broken.exe", "MZ");
  const InstallResult broken = launch_installer_for(app_folder / "orvane.exe", dir.path() / "broken.exe");
  ASSERT_TRUE(std::holds_alternative<InstallError>(broken));
  EXPECT_EQ(std::get<InstallError>(broken).kind, InstallError::Kind::InstallFailed);
  EXPECT_FALSE(std::get<InstallError>(broken).text.empty());
}

}  // namespace
}  // namespace orvane
