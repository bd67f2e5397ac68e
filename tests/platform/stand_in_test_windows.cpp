// The stand-in that the Windows tests put in place of the programs Orvane
// starts: its record is read whole however the test's look falls on the
// stand-in's rename of it into place.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/detached_process.h"
#include "platform/utf8_path.h"
#include "support/stand_in.h"
#include "support/temp_dir.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// Until the rename's own handle on the record is closed, the record has its
// name but cannot be opened for reading: a test that read it then saw no
// arguments at all.
TEST(StandIn, TheRecordIsReadWholeWhileTheRenameStillHoldsIt) {
  test::TempDir dir;
  test::StandIn program(dir.path() / "program.exe");
  ASSERT_TRUE(program.ok());
  ASSERT_TRUE(start_detached(utf8_of(program.path()), {"one", "two words"}, false).ok());
  ASSERT_TRUE(program.wait_for_record());

  fs::path record = program.path();
  record.replace_extension(".record");
  // Held as the rename holds it: open for deletion, shared for everything.
  const HANDLE held = CreateFileW(record.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  std::thread release([held] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    CloseHandle(held);
  });
  const auto again = program.wait_for_record();
  release.join();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->args, (std::vector<std::string>{"one", "two words"}));
  EXPECT_TRUE(program.let_go_and_wait());
}

}  // namespace
}  // namespace orvane
