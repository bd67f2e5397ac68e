// The update thread against a local HTTPS server with a manifest signed by a
// test key: the status it publishes on the way (checking, download progress,
// the result), the one-check-at-a-time rule, and the manifest address.

#include "app/updater_state.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app_state.h"
#include "i18n/messages.h"
#include "platform/utf8_path.h"
#include "support/peers.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/update_status_print.h"
#include "test_key.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::read_file;
using test::write_file;

// Big enough that the download publishes exactly two progress reports in the flow test. The stall
// test cuts the answer after 300000 bytes, half of this size.
constexpr std::size_t kInstallerSize = 600000;
const char* const kFile = "Orvane-0.7.0-setup.exe";

// Builds the installer from a fixed seed with a linear congruential step, keeping the top byte of
// each state. Every call returns the same bytes, so the digest written into the manifest matches
// the file the server hands out.
std::string installer_bytes() {
  std::string out(kInstallerSize, '\0');
  std::uint32_t x = 99;
  for (char& c : out) {
    x = x * 1664525u + 1013904223u;
    c = static_cast<char>(x >> 24);
  }
  return out;
}

// Every status the update thread had when it asked for a repaint. Shared
// with the thread, which asks once more after it has cleared its busy flag.
class StatusLog : public std::enable_shared_from_this<StatusLog> {
 public:
  // Captures a shared pointer to the log, so a repaint that comes after the test body has returned
  // still has somewhere to write. It reads the status under the updater's cell mutex, then appends
  // under the log's own mutex. shared_from_this needs the log to be owned by a shared_ptr, as the
  // fixture's make_shared provides.
  Repaint repaint_for(const UpdaterState& updater) {
    return [self = shared_from_this(), cell = updater.status] {
      std::lock_guard lock(cell->mutex);
      const UpdateStatus status = cell->status;
      std::lock_guard own(self->mutex_);
      self->seen_.push_back(status);
    };
  }
  // Returns a copy taken under the lock, so the test can inspect it while the thread keeps
  // appending.
  std::vector<UpdateStatus> seen() {
    std::lock_guard lock(mutex_);
    return seen_;
  }

 private:
  std::mutex mutex_;
  std::vector<UpdateStatus> seen_;
};

// Polls every 2 ms and gives up after 30 s, returning false. A condition that already holds
// returns true at once.
bool wait_until(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

// The status in words, for the message of a failed wait.
std::string shown(const UpdaterState& updater) { return testing::PrintToString(read_update_status(updater)); }

bool wait_idle(const UpdaterState& updater) { return wait_until([&] { return !update_check_running(updater); }); }

class UpdaterFlow : public testing::Test {
 protected:
  // Publishes a manifest signed with the fixture's key, naming the installer by its size and
  // digest. Then it points the updater at the server, trusts the server's CA and verifies with the
  // matching public key.
  void SetUp() override {
    ORVANE_SKIP_WITHOUT_PEERS();
    ASSERT_TRUE(server.running());
    publish(manifest_json(test::sha256_hex(bytes)), key);
    write_file(server.root() / "dl" / kFile, bytes);
    updater.manifest_address = server.url("/dl/update.txt");
    updater.config.ca_file = server.ca_file();
    updater.config.public_key = key.public_key;
  }

  // The manifest names version 0.7.0 with English and Japanese notes, and a Windows installer
  // entry with file name, size and SHA-256.
  std::string manifest_json(const std::string& digest) const {
    return R"({"v":1,"kid":"orvane-update-1","version":"0.7.0","notes":{"en":"Faster cues","ja":"速いキュー"},)"
           R"("windows":{"file":")" +
           std::string(kFile) + R"(","size":)" + std::to_string(kInstallerSize) + R"(,"sha256":")" + digest + "\"}}";
  }
  // Writes the signed text plus a newline to dl/update.txt. Signing with another key gives a
  // manifest that the failure cases expect to be refused.
  void publish(const std::string& payload, const test::TestKey& signer) {
    write_file(server.root() / "dl" / "update.txt", signer.sign(payload) + "\n");
  }
  // Lies under the folder that the cache variable points to, which the fixture sets to dir/cache.
  fs::path installer_path() const { return dir / "cache" / "ORVANE" / "Updates" / kFile; }
  // Counts every logged request ending in /update.txt, including requests under a stall prefix.
  std::size_t manifest_requests() const {
    const auto paths = server.requested_paths();
    return static_cast<std::size_t>(std::count_if(paths.begin(), paths.end(), [](const std::string& p) {
      return p.ends_with("/update.txt");
    }));
  }

  test::TempDir dir;
  // Declared after dir because it reads dir's path. Restored when the fixture is destroyed.
  test::ScopedEnv cache{test::kCacheVariable, utf8_of(dir / "cache")};
  test::TestServer server;
  test::TestKey key;
  std::string bytes = installer_bytes();
  UpdaterState updater;
  std::shared_ptr<StatusLog> log = std::make_shared<StatusLog>();
};

TEST_F(UpdaterFlow, ANewerReleaseIsDownloadedWithProgressVerifiedAndReady) {
  start_update_check(updater, log->repaint_for(updater));
  // Checking is already published when start_update_check returns, before the thread has done
  // anything.
  EXPECT_EQ(read_update_status(updater), UpdateStatus(UpdateChecking{}));
  ASSERT_TRUE(wait_idle(updater)) << shown(updater);
  // The last repaint request follows the busy flag.
  ASSERT_TRUE(wait_until([&] {
    const auto seen = log->seen();
    return !seen.empty() && std::holds_alternative<UpdateReady>(seen.back());
  })) << shown(updater);

  const UpdateStatus ready = UpdateReady{"0.7.0", installer_path()};
  EXPECT_EQ(read_update_status(updater), ready);
  EXPECT_EQ(read_file(installer_path()), bytes);
  ASSERT_TRUE(read_latest_manifest(updater).has_value());
  EXPECT_EQ(read_latest_manifest(updater)->notes.at("ja"), "速いキュー");

  // Checking at the start, progress on the way, the result at the end.
  const std::vector<UpdateStatus> seen = log->seen();
  // At least Checking, two progress reports and Ready.
  ASSERT_GE(seen.size(), 4u);
  EXPECT_EQ(seen.front(), UpdateStatus(UpdateChecking{}));
  EXPECT_EQ(seen.back(), ready);
  std::uint64_t last = 0;
  int reports = 0;
  // Every entry between the first and the last must be a download report, each advancing by at
  // least kProgressStep over the previous one.
  for (std::size_t i = 1; i + 1 < seen.size(); ++i) {
    const auto* d = std::get_if<UpdateDownloading>(&seen[i]);
    ASSERT_NE(d, nullptr) << i;
    EXPECT_EQ(d->version, "0.7.0");
    EXPECT_EQ(d->total, kInstallerSize);
    EXPECT_GE(d->done, last + kProgressStep);
    last = d->done;
    ++reports;
  }
  EXPECT_EQ(reports, 2);

  // The top bar's notice reads the ready version.
  AppState app;
  // Moved only after the thread has gone idle and made its last repaint.
  app.updater = std::move(updater);
  EXPECT_EQ(ready_update_version(app), std::optional<std::string>("0.7.0"));
  EXPECT_EQ(tr_format_update_button(*ready_update_version(app)), "新版 0.7.0");

  // Ready is final: no further check runs.
  server.clear_log();
  start_update_check(app.updater, {});
  EXPECT_FALSE(update_check_running(app.updater));
  EXPECT_EQ(read_update_status(app.updater), ready);
  EXPECT_EQ(manifest_requests(), 0u);
}

TEST_F(UpdaterFlow, FailuresNeverReachReadyAndAllowAnotherCheck) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string text;
    // Whether the parsed manifest stays readable after the failure. A bad signature drops it,
    // while a bad download or a missing cache folder keeps it.
    bool manifest_kept;
  };
  const test::TestKey other;
  const Case cases[] = {
      {"tampered installer",
       [&] {
         std::string tampered = bytes;
         tampered[kInstallerSize / 2] ^= 0x01;
         write_file(server.root() / "dl" / kFile, tampered);
       },
       "下載的檔案驗證不符(可能沒下載完整)", true},
      {"manifest signed by another key", [&] { publish(manifest_json(test::sha256_hex(bytes)), other); }, "更新清單簽章不符",
       false},
      {"no cache folder",
       [&] {
         // Clearing both variables leaves the updater no cache folder, so it fails with the
         // cache-folder message.
         test::set_env(test::kCacheVariable, "");
         test::set_env(test::kHomeVariable, "");
       },
       "找不到快取資料夾", true},
  };
  // Gives the cases a home folder, restored at the end of the test.
  test::ScopedEnv home(test::kHomeVariable, utf8_of(dir / "home"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh updater per case, since each case's updater is moved into an AppState below.
    UpdaterState u;
    u.manifest_address = updater.manifest_address;
    u.config = updater.config;
    c.prepare();
    start_update_check(u, {});
    ASSERT_TRUE(wait_idle(u));
    EXPECT_EQ(read_update_status(u), UpdateStatus(UpdateFailed{c.text}));
    EXPECT_EQ(read_latest_manifest(u).has_value(), c.manifest_kept);
    // No installer is left at the ready path after any failure.
    EXPECT_FALSE(fs::exists(installer_path()));
    AppState app;
    app.updater = std::move(u);
    EXPECT_EQ(ready_update_version(app), std::nullopt);

    // After a failure a new check starts and shows Checking at once.
    start_update_check(app.updater, {});
    EXPECT_EQ(read_update_status(app.updater), UpdateStatus(UpdateChecking{}));
    ASSERT_TRUE(wait_idle(app.updater));
    EXPECT_TRUE(std::holds_alternative<UpdateFailed>(read_update_status(app.updater)));

    // Put back what the case changed.
    test::set_env(test::kCacheVariable, utf8_of(dir / "cache"));
    test::set_env(test::kHomeVariable, utf8_of(dir / "home"));
    publish(manifest_json(test::sha256_hex(bytes)), key);
    write_file(server.root() / "dl" / kFile, bytes);
  }
}

TEST_F(UpdaterFlow, OneCheckAtATime) {
  // The server sends half the installer, then stalls until the test lets it
  // close the answer short.
  updater.manifest_address = server.url("/stall/300000/dl/update.txt");
  start_update_check(updater, {});
  // The second start comes while the first check runs. The single manifest request counted at the
  // end shows that it started nothing.
  start_update_check(updater, {});
  ASSERT_TRUE(wait_until([&] {
    const UpdateStatus s = read_update_status(updater);
    const auto* d = std::get_if<UpdateDownloading>(&s);
    return d && d->done > 0;
  })) << shown(updater);
  // A start while downloading does nothing.
  start_update_check(updater, {});
  EXPECT_TRUE(std::holds_alternative<UpdateDownloading>(read_update_status(updater)));
  EXPECT_TRUE(update_check_running(updater));
  // The answer closes short, so the download cannot be complete and the check ends in Failed.
  server.end_stalls();
  ASSERT_TRUE(wait_idle(updater)) << shown(updater);
  EXPECT_TRUE(std::holds_alternative<UpdateFailed>(read_update_status(updater))) << shown(updater);
  EXPECT_EQ(manifest_requests(), 1u);
}

TEST(UpdateThread, TheProgramMayEndWhileACheckRuns) {
  // Nobody waits for a running check: ending the program under it must not
  // crash in the TLS library's exit-time cleanup.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Repeats the check, since exiting during a check may crash on only some runs.
  for (int i = 0; i < 20; ++i) {
    // The empty pattern matches any output. Only the exit code of 0 is checked.
    EXPECT_EXIT(
        {
          UpdaterState u;
          u.manifest_address = "https://127.0.0.1:1/dl/update.txt";
          start_update_check(u, {});
          std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

TEST(ManifestAddress, TheVariableOrTheBuiltInAddress) {
  struct Row {
    std::optional<std::string> variable;
    std::string address;
  };
  // Unset, empty, ASCII or Unicode whitespace, and invalid UTF-8 all fall back to the built-in
  // address. A usable value is kept exactly, trailing space included.
  const Row rows[] = {
      {std::nullopt, kDefaultManifestAddress},
      {"", kDefaultManifestAddress},
      {"   \t\n", kDefaultManifestAddress},
      {"\u3000\u00A0", kDefaultManifestAddress},
      {"https://127.0.0.1:8443/u.txt\xFF", kDefaultManifestAddress},
      {"https://127.0.0.1:8443/dl/update.txt", "https://127.0.0.1:8443/dl/update.txt"},
      {"https://127.0.0.1:8443/dl/update.txt ", "https://127.0.0.1:8443/dl/update.txt "},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(manifest_address_from(r.variable), r.address) << r.variable.value_or("(unset)");
  }
  {
    // new_updater reads this variable and keeps the leading space.
    test::ScopedEnv env("ORVANE_UPDATE_URL", " https://127.0.0.1:9/x.txt");
    EXPECT_EQ(new_updater().manifest_address, " https://127.0.0.1:9/x.txt");
  }
  // nullptr unsets the variable, so a fresh updater gets the built-in address and starts idle,
  // with no manifest and no thread.
  test::ScopedEnv env("ORVANE_UPDATE_URL", nullptr);
  const UpdaterState fresh = new_updater();
  EXPECT_EQ(fresh.manifest_address, kDefaultManifestAddress);
  EXPECT_EQ(read_update_status(fresh), UpdateStatus(UpdateIdle{}));
  EXPECT_FALSE(read_latest_manifest(fresh).has_value());
  EXPECT_FALSE(update_check_running(fresh));
}

}  // namespace
}  // namespace orvane
