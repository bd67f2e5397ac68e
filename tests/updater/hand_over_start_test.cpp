// Handing over to the installer: started detached from a fake installed
// copy, with a shell script standing in for it; the download page opened
// through the system's opener (xdg-open, a stand-in on PATH).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/files.h"
#include "platform/web_page.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "updater/installer.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::write_file;

void write_script(const fs::path& path, const std::string& body) {
  write_file(path, "#!/bin/sh\n" + body);
  fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// Waits for the file to exist: a started script writes it at once; the
// bound is room for a loaded machine and sanitizers.
bool wait_for_file(const fs::path& path) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!fs::exists(path)) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class LaunchInstaller : public testing::Test {
 protected:
  void SetUp() override {
    // Notes each start with its last argument, records its arguments, its
    // process and session ids, then waits for "go" before it ends (a minute
    // at most, should the test stop before saying it).
    write_script(installer, "for a in \"$@\"; do last=\"$a\"; done; echo \"$last\" >> \"" + (dir / "starts").string() +
                                "\"\n"
                                "for a in \"$@\"; do echo \"$a\"; done > \"" + (dir / "args.tmp").string() +
                                "\"\n"
                                "mv \"" + (dir / "args.tmp").string() + "\" \"" + (dir / "args").string() + "\"\n"
                                "echo $$ $(sed 's/.*) //' /proc/$$/stat | cut -d' ' -f4) > \"" + (dir / "ids").string() + "\"\n"
                                "end=$(($(date +%s) + 60)); while [ ! -e \"" + (dir / "go").string() +
                                "\" ] && [ $(date +%s) -lt $end ]; do sleep 0.01; done\n"
                                "touch \"" + (dir / "done").string() + "\"\n");
  }

  test::TempDir dir;
  fs::path app_folder = dir / "Program Files" / "Orvane";
  fs::path installer = dir / "Orvane setup.sh";
};

TEST_F(LaunchInstaller, PortableCopyAndMissingFolderStartNothing) {
  fs::create_directories(app_folder);
  write_file(app_folder / "uninstall.exe", "");  // the name must match exactly
  EXPECT_EQ(launch_installer_for(app_folder / "orvane", installer),
            InstallResult(InstallError{InstallError::Kind::PortableCopy, {}}));
  EXPECT_EQ(launch_installer_for("orvane", installer), InstallResult(InstallError{InstallError::Kind::NotInstalledApp, {}}));
  // This test program has no uninstaller beside it.
  EXPECT_EQ(launch_installer(installer), InstallResult(InstallError{InstallError::Kind::PortableCopy, {}}));
  // An installed copy then starts it once: when that start has ended, an
  // installer started by a refusal before it would have left its note too.
  const fs::path installed = dir / "Installed";
  write_file(installed / "Uninstall.exe", "");
  write_file(dir / "go", "");
  ASSERT_EQ(launch_installer_for(installed / "orvane", installer), InstallResult(InstallStarted{}));
  ASSERT_TRUE(wait_for_file(dir / "done"));
  EXPECT_EQ(test::lines_of(read_file(dir / "starts")), std::vector<std::string>{"/D=" + installed.string()});
}

TEST_F(LaunchInstaller, StartsDetachedWithItsArgumentsAndDoesNotWait) {
  write_file(app_folder / "Uninstall.exe", "");
  ASSERT_EQ(launch_installer_for(app_folder / "orvane", installer), InstallResult(InstallStarted{}));
  // Returned while the installer still waits for "go".
  EXPECT_FALSE(fs::exists(dir / "done"));
  ASSERT_TRUE(wait_for_file(dir / "args"));
  EXPECT_EQ(test::lines_of(read_file(dir / "args")),
            (std::vector<std::string>{"/S", "/UPDATE", "/D=" + app_folder.string()}));
  ASSERT_TRUE(wait_for_file(dir / "ids"));
  // A session of its own: it leads it, and it is not this program's.
  std::istringstream ids(read_file(dir / "ids"));
  long pid = 0;
  long sid = 0;
  ids >> pid >> sid;
  EXPECT_EQ(sid, pid);
  EXPECT_NE(sid, static_cast<long>(getsid(0)));
  EXPECT_FALSE(fs::exists(dir / "done"));
  write_file(dir / "go", "");
  EXPECT_TRUE(wait_for_file(dir / "done"));
}

// The folder reaches the installer as the system's bytes, also where they
// are no text: its shown text would name another folder.
TEST_F(LaunchInstaller, AFolderWhoseNameIsNoTextReachesTheInstallerByteForByte) {
  const fs::path folder = dir / std::string("Orv\xff" "ane");
  write_file(folder / "Uninstall.exe", "");
  ASSERT_EQ(launch_installer_for(folder / "orvane", installer), InstallResult(InstallStarted{}));
  ASSERT_TRUE(wait_for_file(dir / "args"));
  EXPECT_EQ(test::lines_of(read_file(dir / "args")), (std::vector<std::string>{"/S", "/UPDATE", "/D=" + folder.string()}));
  write_file(dir / "go", "");
  EXPECT_TRUE(wait_for_file(dir / "done"));
}

TEST_F(LaunchInstaller, AnInstallerThatCannotStartIsReported) {
  write_file(app_folder / "Uninstall.exe", "");
  EXPECT_EQ(launch_installer_for(app_folder / "orvane", dir / "gone.exe"),
            InstallResult(InstallError{InstallError::Kind::InstallFailed, system_error_text(ENOENT)}));
  // Not executable (a downloaded file keeps the plain file mode).
  write_file(dir / "plain.exe", "MZ");
  EXPECT_EQ(launch_installer_for(app_folder / "orvane", dir / "plain.exe"),
            InstallResult(InstallError{InstallError::Kind::InstallFailed, system_error_text(EACCES)}));
}

TEST(WebPage, TheAddressIsOneArgumentOfTheOpener) {
  test::TempDir dir;
  write_script(dir / "bin" / "xdg-open", "printf '%s\\n' \"$#\" \"$@\" > \"" + (dir / "seen.tmp").string() +
                                             "\"\nmv \"" + (dir / "seen.tmp").string() + "\" \"" +
                                             (dir / "seen").string() + "\"\n");
  test::ScopedEnv path("PATH", (dir / "bin").string() + ":/usr/bin:/bin");
  const std::string address = "https://127.0.0.1/download?a=1&b=$(touch " + (dir / "x").string() + ") ;'\"";
  ASSERT_TRUE(open_web_page(address).ok());
  ASSERT_TRUE(wait_for_file(dir / "seen"));
  EXPECT_EQ(test::lines_of(read_file(dir / "seen")), (std::vector<std::string>{"1", address}));
  EXPECT_FALSE(fs::exists(dir / "x"));

  test::ScopedEnv nowhere("PATH", (dir / "none").string());
  EXPECT_FALSE(open_web_page(address).ok());
}

}  // namespace
}  // namespace orvane
