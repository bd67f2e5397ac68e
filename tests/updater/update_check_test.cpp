/*
 * Tests for the update check: version comparison, download addresses, choice of the cache folder,
 * and deletion that never follows links. Then it runs check_and_download end to end against a
 * local TestServer with a key made for the run. The fixture points the cache variable at a temp
 * folder, publishes a signed manifest plus installer, and records each progress status and
 * repaint. Tests then check the outcome, the files left in the cache, the requests the server
 * logged, and the manifest stored in the shared ManifestCell.
 */
#include "updater/update_check.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/cache_dir.h"
#include "platform/utf8_path.h"
#include "support/linux_only.h"
#include "support/peers.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/update_status_print.h"
#include "test_key.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::read_file;
using test::ScopedEnv;
using test::write_file;

// The single failure text expected for every bad download: wrong digest, too many bytes or too
// few.
const char* const kMismatch = "下載的檔案驗證不符(可能沒下載完整)";

// Deterministic pseudo-random bytes from a 32-bit linear congruential step, taking the top byte of
// each state. Unsigned overflow wraps, so the same n always yields the same data.
std::string installer_bytes(std::size_t n) {
  std::string out(n, '\0');
  std::uint32_t x = 12345;
  for (char& c : out) {
    x = x * 1103515245u + 12345u;
    c = static_cast<char>(x >> 24);
  }
  return out;
}

TEST(VersionCompare, DottedNumbers) {
  struct Row {
    const char* candidate;
    const char* current;
    bool newer;
  };
  const Row rows[] = {
      {"0.6.10", "0.6.5", true},   {"0.6.5", "0.6.5", false},  {"0.6.5.0", "0.6.5", false},
      {"0.6.5.1", "0.6.5", true},  {"1", "0.9.9", true},       {"0.6.4", "0.6.5", false},
      {"0.7-beta", "0.6.5", true}, {"0.6.rc1", "0.6.0", false}, {"", "0", false},
      {"0..1", "0.0.0", true},     {"99999999999999999999", "1", false}, {"18446744073709551615", "1", true},
  };
  for (const Row& r : rows) EXPECT_EQ(is_newer_version(r.candidate, r.current), r.newer) << r.candidate;
  EXPECT_EQ(parse_version_part("5-beta"), 5u);
  EXPECT_EQ(parse_version_part("rc1"), 0u);
}

TEST(UpdateCheck, AddressesAndUserAgent) {
  // Everything after the last slash of the manifest address is replaced by the file name; with no
  // slash the name is simply appended.
  EXPECT_EQ(download_address("https://h/dl/update.txt", "x.exe"), "https://h/dl/x.exe");
  EXPECT_EQ(download_address("https://h/", "x.exe"), "https://h/x.exe");
  EXPECT_EQ(download_address("noslash", "x.exe"), "noslashx.exe");
  EXPECT_EQ(user_agent(), "Orvane/0.6.5 (windows)");
  EXPECT_EQ(kRunningVersion, "0.6.5");
  EXPECT_EQ(hex_lower(std::string_view("\x00\xAB\xff", 3)), "00abff");
  // Only ASCII letters are lowered; the bytes of Ä pass through unchanged.
  EXPECT_EQ(ascii_lowercase("AbC-Ä"), "abc-Ä");
}

// The cache base of this system (LOCALAPPDATA, XDG_CACHE_HOME) counts only
// as an absolute path; with the home folder emptied, Linux has no fallback.
TEST(CacheFolder, OnlyAnAbsoluteBaseIsUsed) {
  test::TempDir dir;
  const std::string absolute = utf8_of(dir / "cache");
  const struct {
    const char* name;
    const char* value;
    bool used;
  } rows[] = {
      {"absolute", absolute.c_str(), true},
      {"unset", nullptr, false},
      {"empty", "", false},
      {"relative", "rel/cache", false},
  };
  // HOME is emptied so that no fallback can supply a folder when the base is rejected.
  ScopedEnv home("HOME", "");
  for (const auto& r : rows) {
    // A null value unsets the variable; each row sets the platform's cache variable, and only the
    // absolute path yields a folder, with ORVANE/Updates appended.
    ScopedEnv base(test::kCacheVariable, r.value);
    EXPECT_EQ(updates_folder(), r.used ? std::optional<fs::path>(dir / "cache" / "ORVANE" / "Updates") : std::nullopt)
        << r.name;
  }
}

// Linux: $XDG_CACHE_HOME, else $HOME/.cache.
TEST(CacheFolder, LinuxTakesXdgCacheHomeThenHome) {
  ORVANE_LINUX_ONLY(LinuxFolders);
  struct Row {
    const char* xdg;
    const char* home;
    std::optional<fs::path> expected;
  };
  // A relative or empty XDG_CACHE_HOME falls through to HOME/.cache. A relative HOME also counts
  // as none, so "rel" and "home" give no folder.
  const Row rows[] = {
      {"/x/cache", "/home/u", fs::path("/x/cache/ORVANE/Updates")},
      {nullptr, "/home/u", fs::path("/home/u/.cache/ORVANE/Updates")},
      {"", "/home/u", fs::path("/home/u/.cache/ORVANE/Updates")},
      {"rel/cache", "/home/u", fs::path("/home/u/.cache/ORVANE/Updates")},
      {"", "", std::nullopt},
      {"rel", "home", std::nullopt},
      {nullptr, nullptr, std::nullopt},
  };
  for (const Row& r : rows) {
    ScopedEnv xdg("XDG_CACHE_HOME", r.xdg);
    ScopedEnv home("HOME", r.home);
    EXPECT_EQ(updates_folder(), r.expected) << (r.xdg ? r.xdg : "(unset)") << " " << (r.home ? r.home : "(unset)");
  }
}

TEST(CacheFolder, DeletingNeverFollowsSymbolicLinks) {
  ORVANE_LINUX_ONLY(Symlinks);
  test::TempDir dir;
  const fs::path outside = dir / "outside";
  write_file(outside / "keep.txt", "precious");
  const fs::path cache = dir / "cache";
  write_file(cache / "current.exe", "x");
  write_file(cache / "old.exe", "x");
  write_file(cache / "sub" / "deep" / "f", "x");
  fs::create_directory_symlink(outside, cache / "link-to-folder");
  fs::create_directory_symlink(outside, cache / "sub" / "inner-link");
  fs::create_symlink(outside / "keep.txt", cache / "link-to-file");

  // Removes every entry but current.exe. Links to a folder or a file go as links, and the nested
  // sub folder, inner link included, goes too, yet keep.txt outside survives.
  remove_entries_except(cache, "current.exe");
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(cache)) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"current.exe"});
  EXPECT_EQ(read_file(outside / "keep.txt"), "precious");

  // The folder itself being a link: the link goes, its target stays.
  fs::create_directory_symlink(outside, dir / "linked-cache");
  // On a link, remove_tree_no_follow removes only the link and reports success; symlink_status
  // then confirms nothing is left at that name.
  EXPECT_TRUE(remove_tree_no_follow(dir / "linked-cache"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "linked-cache")));
  EXPECT_EQ(read_file(outside / "keep.txt"), "precious");
  // Cleaning through a linked folder is skipped.
  fs::create_directory_symlink(outside, dir / "linked-cache");
  // When the folder given is itself a link, cleaning does nothing, so the target's file stays.
  remove_entries_except(dir / "linked-cache", "none");
  EXPECT_EQ(read_file(outside / "keep.txt"), "precious");

  EXPECT_TRUE(remove_tree_no_follow(cache));
  EXPECT_FALSE(fs::exists(cache));
  // A path that does not exist counts as removed and returns true.
  EXPECT_TRUE(remove_tree_no_follow(dir / "missing"));
}

// Checks against the local HTTPS server, with a key made for the run and the
// update cache in a temp folder.
class UpdateServerTest : public ::testing::Test {
 protected:
  // The server and key are shared by the whole suite and are made only when the peer programs
  // exist. SetUp skips every test otherwise, so the null pointers are never used, and deleting
  // null in teardown is harmless.
  static void SetUpTestSuite() {
    if (!test::peers_missing().empty()) return;
    server_ = new test::TestServer();
    key_ = new test::TestKey();
  }
  static void TearDownTestSuite() {
    delete server_;
    delete key_;
  }

  void SetUp() override {
    ORVANE_SKIP_WITHOUT_PEERS();
    ASSERT_TRUE(server_->running());
    // Clears the request log so requested_paths counts only this test's requests.
    server_->clear_log();
    config_.public_key = key_->public_key;
    config_.ca_file = server_->ca_file();
  }

  // Mirrors the layout updates_folder builds under the cache variable that cache_variable_ sets to
  // cache_base_.
  fs::path cache() const { return cache_base_ / "ORVANE" / "Updates"; }

  // Publishes a manifest at /dl/update.txt for an installer x.exe.
  void publish(const std::string& version, const std::string& installer, std::uint64_t size,
               const std::string& sha256, const std::string& file = "x.exe") {
    const std::string payload = R"({"v":1,"kid":"orvane-update-1","version":")" + version +
                                R"(","notes":{"en":"n"},"windows":{"file":")" + file +
                                R"(","size":)" + std::to_string(size) + R"(,"sha256":")" + sha256 + "\"}}";
    // The trailing newline is allowed because surrounding space is stripped before verifying.
    write_file(server_->root() / "dl" / "update.txt", key_->sign(payload) + "\n");
    write_file(server_->root() / "dl" / file, installer);
  }

  // Resets the recorded progress and repaint count, so each check's numbers stand alone.
  UpdateOutcome check(const std::string& path = "/dl/update.txt") {
    progress_.clear();
    repaints_ = 0;
    return check_and_download(
        server_->url(path), cell_, [this](UpdateStatus s) { progress_.push_back(std::move(s)); },
        [this] { ++repaints_; }, config_);
  }

  // Returns the failure text, or a marker that will never equal a real text, so a mismatch prints
  // readably.
  static std::string failure(const UpdateOutcome& o) {
    const auto* f = std::get_if<UpdateFailed>(&o);
    return f ? f->text : "(no failure)";
  }

  static test::TestServer* server_;
  static test::TestKey* key_;
  test::TempDir cache_base_;
  // Declared after cache_base_ so it is built after the folder exists and is destroyed before it.
  ScopedEnv cache_variable_{test::kCacheVariable, utf8_of(cache_base_.path())};
  UpdateConfig config_;
  ManifestCell cell_;
  std::vector<UpdateStatus> progress_;
  int repaints_ = 0;
};

test::TestServer* UpdateServerTest::server_ = nullptr;
test::TestKey* UpdateServerTest::key_ = nullptr;

TEST_F(UpdateServerTest, DownloadsVerifiesAndCleansTheCache) {
  const std::string data = installer_bytes(600000);
  std::string upper = test::sha256_hex(data);
  // The digest is published in capital hex, which the download check must accept.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  publish("0.7.0", data, data.size(), upper);

  // Stale entries, including an old part file and a subfolder; only the new installer may remain
  // after the check.
  write_file(cache() / "old-0.6.9.exe", "old");
  write_file(cache() / "x.exe.part", "partial");
  write_file(cache() / "sub" / "f", "x");

  const UpdateOutcome out = check();
  ASSERT_EQ(out, UpdateOutcome(UpdateReady{"0.7.0", cache() / "x.exe"})) << failure(out);
  EXPECT_EQ(read_file(cache() / "x.exe"), data);
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(cache())) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"x.exe"});

  // Progress: the start, then once per 262,144 bytes, each but the first with a repaint.
  ASSERT_EQ(progress_.size(), 3u);
  EXPECT_EQ(progress_[0], UpdateStatus(UpdateDownloading{"0.7.0", 0, 600000}));
  const auto& second = std::get<UpdateDownloading>(progress_[1]);
  const auto& third = std::get<UpdateDownloading>(progress_[2]);
  EXPECT_GE(second.done, 262144u);
  EXPECT_GE(third.done, second.done + 262144u);
  EXPECT_EQ(repaints_, 2);

  {
    // The cell is shared with the checker, so it is read under its mutex.
    std::lock_guard lock(cell_.mutex);
    ASSERT_TRUE(cell_.manifest.has_value());
    EXPECT_EQ(cell_.manifest->version, "0.7.0");
  }
  EXPECT_EQ(server_->requested_paths(), (std::vector<std::string>{"/dl/update.txt", "/dl/x.exe"}));
  for (const std::string& agent : server_->user_agents()) EXPECT_EQ(agent, "Orvane/0.6.5 (windows)");

  // A second check finds the installer valid in the cache and does not fetch it again.
  server_->clear_log();
  EXPECT_EQ(check(), UpdateOutcome(UpdateReady{"0.7.0", cache() / "x.exe"}));
  EXPECT_EQ(server_->requested_paths(), std::vector<std::string>{"/dl/update.txt"});
  EXPECT_TRUE(progress_.empty());

  // A cached file of the right name but the wrong size is downloaded again.
  write_file(cache() / "x.exe", "short");
  EXPECT_EQ(check(), UpdateOutcome(UpdateReady{"0.7.0", cache() / "x.exe"}));
  EXPECT_EQ(read_file(cache() / "x.exe"), data);
}

// Cleaning the cache before a download removes a link in it, never what it
// leads to.
TEST_F(UpdateServerTest, CleaningTheCacheNeverFollowsALink) {
  ORVANE_LINUX_ONLY(Symlinks);
  const std::string data = installer_bytes(1000);
  publish("0.7.0", data, data.size(), test::sha256_hex(data));
  const fs::path outside = cache_base_ / "outside";
  write_file(outside / "keep.txt", "precious");
  write_file(cache() / "old-0.6.9.exe", "old");
  fs::create_directory_symlink(outside, cache() / "link");
  ASSERT_EQ(check(), UpdateOutcome(UpdateReady{"0.7.0", cache() / "x.exe"}));
  std::vector<std::string> left;
  for (const auto& e : fs::directory_iterator(cache())) left.push_back(e.path().filename().string());
  EXPECT_EQ(left, std::vector<std::string>{"x.exe"});
  EXPECT_EQ(read_file(outside / "keep.txt"), "precious");
}

TEST_F(UpdateServerTest, UpToDateRemovesTheCacheFolder) {
  const std::string data = installer_bytes(1000);
  // An equal version, an equal one written with a trailing .0, and an older one all count as up to
  // date. Each removes the cache folder even when it holds a valid installer.
  for (const char* version : {"0.6.5", "0.6.5.0", "0.6.4"}) {
    publish(version, data, data.size(), test::sha256_hex(data));
    write_file(cache() / "x.exe", data);
    EXPECT_EQ(check(), UpdateOutcome(UpdateUpToDate{})) << version;
    EXPECT_FALSE(fs::exists(cache())) << version;
  }
  // Each of the three checks requested only the manifest.
  EXPECT_EQ(server_->requested_paths().size(), 3u);
}

// A cache folder that is a link is unlinked, its target left alone.
TEST_F(UpdateServerTest, UpToDateUnlinksALinkedCacheFolder) {
  ORVANE_LINUX_ONLY(Symlinks);
  const std::string data = installer_bytes(1000);
  publish("0.6.5", data, data.size(), test::sha256_hex(data));
  const fs::path outside = cache_base_ / "outside";
  write_file(outside / "keep.txt", "precious");
  fs::create_directories(cache().parent_path());
  // The cache folder itself is made a link to outside.
  fs::create_directory_symlink(outside, cache());
  EXPECT_EQ(check(), UpdateOutcome(UpdateUpToDate{}));
  EXPECT_FALSE(fs::exists(fs::symlink_status(cache())));
  EXPECT_EQ(read_file(outside / "keep.txt"), "precious");
  EXPECT_EQ(server_->requested_paths().size(), 1u);
}

TEST_F(UpdateServerTest, BadDownloadsFailAndLeaveNoPartFile) {
  const std::string data = installer_bytes(300000);
  struct Row {
    const char* name;
    std::uint64_t size;
    std::string sha256;
    std::string served;
  };
  // Announced size and served bytes disagree in each direction, or the digest is wrong; the
  // 1000-byte row is announced as 1000 bytes but served 300000.
  const Row rows[] = {
      {"wrong digest", data.size(), test::sha256_hex(data + "x"), data},
      {"one byte more than announced", data.size(), test::sha256_hex(data), data + "x"},
      {"much more than announced", 1000, test::sha256_hex(data.substr(0, 1000)), data},
      {"shorter than announced", data.size() + 10, test::sha256_hex(data), data},
  };
  for (const Row& r : rows) {
    publish("0.7.0", r.served, r.size, r.sha256);
    EXPECT_EQ(failure(check()), kMismatch) << r.name;
    // After a failed download neither the part file nor the final name may exist.
    EXPECT_FALSE(fs::exists(cache() / "x.exe.part")) << r.name;
    EXPECT_FALSE(fs::exists(cache() / "x.exe")) << r.name;
  }
}

TEST_F(UpdateServerTest, RequestFailures) {
  const std::string data = installer_bytes(1000);
  publish("0.7.0", data, data.size(), test::sha256_hex(data));

  // Manifest address -> expected failure.
  const std::pair<std::string, std::string> rows[] = {
      {"/dl/missing.txt", "伺服器回應 404"},
      {"/redirect/5/dl/update.txt", "連不上更新伺服器(TOO_MANY_REDIRECTS)"},
      {"/redirect-plain/dl/update.txt", "連不上更新伺服器(UNSUPPORTED_PROTOCOL)"},
      {"/big/11534336", "更新清單太大(超過 10 MiB)"},
  };
  for (const auto& [path, expected] : rows) {
    EXPECT_EQ(failure(check(path)), expected) << path;
    // None of these failures stores a manifest in the cell.
    std::lock_guard lock(cell_.mutex);
    EXPECT_FALSE(cell_.manifest.has_value()) << path;
  }

  // Five redirects are followed; the installer address is built from the manifest address as given.
  server_->clear_log();
  EXPECT_EQ(check("/redirect/4/dl/update.txt"), UpdateOutcome(UpdateReady{"0.7.0", cache() / "x.exe"}));
  const auto paths = server_->requested_paths();
  // The manifest's redirect chain fills entries 0 to 5 and the installer's fills 6 to 11. The
  // installer request starts at /redirect/4/dl/x.exe, so its address comes from the manifest
  // address given, not the one finally reached.
  ASSERT_EQ(paths.size(), 12u);
  EXPECT_EQ(paths[6], "/redirect/4/dl/x.exe");
  EXPECT_EQ(paths[11], "/dl/x.exe");

  // A missing installer.
  publish("0.7.1", data, data.size(), test::sha256_hex(data), "y.exe");
  fs::remove(server_->root() / "dl" / "y.exe");
  EXPECT_EQ(failure(check()), "伺服器回應 404");
  // A 404 on the installer leaves no part file.
  EXPECT_FALSE(fs::exists(cache() / "y.exe.part"));
}

TEST_F(UpdateServerTest, BadManifestsChangeNothing) {
  const std::string data = installer_bytes(1000);
  publish("0.7.0", data, data.size(), test::sha256_hex(data));
  ASSERT_TRUE(std::holds_alternative<UpdateReady>(check()));
  const std::string good = read_file(server_->root() / "dl" / "update.txt");

  // Tampered: the payload part re-encoded with another version.
  const std::string payload = *base64url_decode(good.substr(0, good.find('.')));
  std::string changed = payload;
  changed.replace(changed.find("0.7.0"), 5, "0.7.1");
  write_file(server_->root() / "dl" / "update.txt", base64url_encode(changed) + good.substr(good.find('.')));
  // The altered payload no longer matches its signature, so the cell keeps the 0.7.0 stored by the
  // first check.
  EXPECT_EQ(failure(check()), "更新清單簽章不符");
  {
    std::lock_guard lock(cell_.mutex);
    EXPECT_EQ(cell_.manifest->version, "0.7.0");
  }
  // The first check's manifest and installer plus the tampered manifest make three requests.
  EXPECT_EQ(server_->requested_paths().size(), 3u);  // no installer request after the bad manifest

  // Verified, but without a Windows installer.
  write_file(server_->root() / "dl" / "update.txt",
             key_->sign(R"({"v":1,"kid":"orvane-update-1","version":"0.8.0"})"));
  EXPECT_EQ(failure(check()), "這個平台沒有更新檔");
  std::lock_guard lock(cell_.mutex);
  // The manifest verified, so it is stored in the cell even though the check fails for lack of a
  // Windows installer.
  EXPECT_EQ(cell_.manifest->version, "0.8.0");
}

TEST_F(UpdateServerTest, NoCacheFolderStillPublishesTheManifest) {
  const std::string data = installer_bytes(1000);
  publish("0.7.0", data, data.size(), test::sha256_hex(data));
  ScopedEnv base(test::kCacheVariable, "relative");
  ScopedEnv home("HOME", "");
  // A relative base with an empty HOME leaves no cache folder, yet the verified manifest is stored
  // before that failure.
  EXPECT_EQ(failure(check()), "找不到快取資料夾");
  std::lock_guard lock(cell_.mutex);
  ASSERT_TRUE(cell_.manifest.has_value());
  EXPECT_EQ(cell_.manifest->version, "0.7.0");
}

TEST_F(UpdateServerTest, StalledDownloadTimesOut) {
  const std::string data = installer_bytes(200000);
  publish("0.7.0", data, data.size(), test::sha256_hex(data));
  // The manifest comes whole; the installer stops after 1000 of its bytes.
  // The limit holds for every read of the check: the manifest and the
  // installer's first bytes must each come within it, also on a busy machine.
  config_.read_timeout = std::chrono::seconds(3);
  const UpdateOutcome out = check("/stall/1000/dl/update.txt");
  ASSERT_TRUE(std::holds_alternative<UpdateFailed>(out));
  // The failure text is matched only on this substring.
  EXPECT_NE(failure(out).find("Operation too slow"), std::string::npos) << failure(out);
  // Only the start status is reported, since fewer than 262144 bytes arrived.
  EXPECT_EQ(progress_.size(), 1u);
  // The partial download stays until the next check's cleaning.
  EXPECT_EQ(read_file(cache() / "x.exe.part"), data.substr(0, 1000));
}

TEST_F(UpdateServerTest, RefusesUnverifiedServers) {
  ORVANE_LINUX_ONLY(TlsTrust);
  const std::string data = installer_bytes(1000);
  publish("0.7.0", data, data.size(), test::sha256_hex(data));
  // An empty ca_file leaves certificate checking to the system's CAs.
  config_.ca_file.clear();  // the system's CAs do not know the test certificate
  EXPECT_EQ(failure(check()), "連不上更新伺服器(PEER_FAILED_VERIFICATION)");
  std::lock_guard lock(cell_.mutex);
  EXPECT_FALSE(cell_.manifest.has_value());
}

TEST_F(UpdateServerTest, RefusesPlainHttp) {
  const std::string data = installer_bytes(1000);
  publish("0.7.0", data, data.size(), test::sha256_hex(data));
  test::TestServer plain(false);
  ASSERT_TRUE(plain.running());
  write_file(plain.root() / "dl" / "update.txt", read_file(server_->root() / "dl" / "update.txt"));
  config_.ca_file = server_->ca_file();
  progress_.clear();
  // Null callbacks are accepted. The plain http address is refused before any request, so the
  // plain server logs nothing and the cell stays empty.
  const UpdateOutcome out = check_and_download(plain.url("/dl/update.txt"), cell_, nullptr, nullptr, config_);
  EXPECT_EQ(failure(out), "連不上更新伺服器(UNSUPPORTED_PROTOCOL)");
  EXPECT_TRUE(plain.requested_paths().empty());
  std::lock_guard lock(cell_.mutex);
  EXPECT_FALSE(cell_.manifest.has_value());
}

}  // namespace
}  // namespace orvane
