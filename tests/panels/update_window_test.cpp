// The Software Update window's contents, drawn headless inside a plain
// window and used as an operator would.

#include "panels/update_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "i18n/language_guard.h"
#include "support/temp_dir.h"
#include "support/ui/ui_driver.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::UiDriver;

const std::string kFailedText = "更新清單簽章不符";

class UpdateWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    app.settings_file = dir / "settings.json";
    // The check fetches from a loopback port, so a check started by a click makes no outside
    // network request.
    app.updater.manifest_address = "https://127.0.0.1:1/dl/update.txt";
    // Records each installer path and answers with a PortableCopy error instead of running
    // anything. The install test relies on this error to show the portable-copy message.
    app.updater.launch = [this](const fs::path& path) {
      launched.push_back(path);
      return InstallResult(InstallError{InstallError::Kind::PortableCopy, {}});
    };
    // Records addresses instead of opening them, so the website-link test can compare what was
    // asked for.
    app.updater.open_page = [this](const std::string& address) { opened.push_back(address); };
    // Draws the panel inside its own auto-resizing window. The "###update" part fixes the window
    // id whatever title is shown.
    ui.set_draw([this] {
      ImGui::SetNextWindowPos(ImVec2(360, 120), ImGuiCond_FirstUseEver);
      ImGui::Begin("Software Update###update", nullptr, ImGuiWindowFlags_AlwaysAutoResize);
      update_window(app);
      ImGui::End();
    });
  }
  void TearDown() override {
    // A check started by a click ends on its own; wait so it does not outlive the test.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Polls every 2 ms and gives up after 20 s, so a stuck check cannot hang the suite.
    while (update_check_running(app.updater) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(2ms);
    }
  }

  // Stores the status, then draws three frames so the panel shows it before any assertion reads
  // the recorded items.
  void set_status(UpdateStatus status) {
    store_update_status(*app.updater.status, std::move(status));
    ui.frames(3);
  }
  // Replaces the manifest under its mutex. The release-notes lookup reads its notes map, keyed by
  // language code.
  void set_manifest(std::map<std::string, std::string> notes) {
    Manifest m;
    m.v = 1;
    m.kid = "orvane-update-1";
    m.version = "0.7.0";
    m.notes = std::move(notes);
    std::lock_guard lock(app.updater.manifest->mutex);
    app.updater.manifest->manifest = m;
  }
  // Null when no notes item was drawn in the last frame; the fallback checks rely on this.
  const ui::RecordedItem* notes() const { return ui.find("##release-notes", "notes"); }

  test::TempDir dir;
  // Every test starts in Traditional Chinese, so the expected strings are in that language until
  // set() switches it.
  orvane::test::LanguageGuard language{Language::TraditionalChinese};
  AppState app;
  UiDriver ui;
  std::vector<fs::path> launched;
  std::vector<std::string> opened;
};

TEST_F(UpdateWindowTest, EachStatusAndTheCheckButton) {
  ui.frames(3);
  EXPECT_TRUE(ui.has("目前版本 0.6.5", "text"));
  EXPECT_TRUE(ui.get("立即檢查", "button").enabled);

  // The busy flag and the Checking status change together, as a running check would, and the check
  // button is disabled meanwhile.
  app.updater.busy->store(true);
  set_status(UpdateChecking{});
  EXPECT_TRUE(ui.has("正在檢查更新…", "text"));
  EXPECT_FALSE(ui.get("立即檢查", "button").enabled);

  app.updater.busy->store(false);
  set_status(UpdateUpToDate{});
  EXPECT_EQ(ui.get("已經是最新版。", "text").colour, rgb(0x4ADE80).u32());
  EXPECT_TRUE(ui.get("立即檢查", "button").enabled);

  struct Progress {
    std::uint64_t done, total;
    float shown;
  };
  // Worked cases: 0 of 0 shows 0 rather than dividing by zero, 150 of 600 shows 0.25, and 700 of
  // 600 is held at 1.0.
  for (const Progress& p : {Progress{0, 0, 0.0f}, Progress{150, 600, 0.25f}, Progress{700, 600, 1.0f}}) {
    set_status(UpdateDownloading{"0.7.0", p.done, p.total});
    EXPECT_TRUE(ui.has("正在下載新版 0.7.0…", "text"));
    EXPECT_FLOAT_EQ(std::stof(ui.get("##download-progress", "progress").text), p.shown);
  }

  set_status(UpdateReady{"0.7.0", dir / "setup.exe"});
  EXPECT_FALSE(ui.get("立即檢查", "button").enabled);
}

TEST_F(UpdateWindowTest, AFailureShowsItsOwnTextOnHoverInEveryLanguage) {
  language.set(Language::English);
  // In English the line is a fixed translated message. The raw failure text, still in Chinese,
  // appears only in the hover tooltip.
  set_status(UpdateFailed{kFailedText});
  const ui::RecordedItem& line =
      ui.get("Couldn't check for updates. Try again later, or download from the website.", "text");
  EXPECT_EQ(line.colour, palette::danger.u32());
  ui.hover("Couldn't check for updates. Try again later, or download from the website.");
  EXPECT_EQ(ui.tooltip(), kFailedText);

  // Check now starts a new check at once.
  ui.click("Check now");
  // One frame after the click is enough for the check to have recorded its start time.
  ui.frames(1);
  EXPECT_TRUE(app.last_update_check.has_value());
}

TEST_F(UpdateWindowTest, ReleaseNotesInTheLanguageOrInEnglish) {
  set_manifest({{"en", "Faster cue list"}, {"ja", "キュー表が速くなりました"}});
  store_update_status(*app.updater.status, UpdateReady{"0.7.0", dir / "setup.exe"});
  struct Row {
    Language language;
    const char* notes;
  };
  // Only Japanese has notes of its own. Korean, Traditional Chinese and English have none, so each
  // falls back to the "en" entry.
  for (const Row& r : {Row{Language::Japanese, "キュー表が速くなりました"}, Row{Language::Korean, "Faster cue list"},
                       Row{Language::TraditionalChinese, "Faster cue list"}, Row{Language::English, "Faster cue list"}}) {
    language.set(r.language);
    ui.frames(3);
    ASSERT_NE(notes(), nullptr) << static_cast<int>(r.language);
    EXPECT_EQ(notes()->text, r.notes);
  }
  // With neither the current language nor "en" present, and then with no notes at all, no notes
  // item is drawn.
  set_manifest({{"ja", "キュー表が速くなりました"}});
  language.set(Language::Korean);
  ui.frames(2);
  EXPECT_EQ(notes(), nullptr);
  set_manifest({});
  language.set(Language::Japanese);
  ui.frames(2);
  EXPECT_EQ(notes(), nullptr);
}

TEST_F(UpdateWindowTest, TheInstallButtonFollowsTheBlockReasons) {
  store_update_status(*app.updater.status, UpdateReady{"0.7.0", dir / "setup.exe"});
  // Under the show lock the install button is disabled with a warning, and clicking it launches
  // nothing.
  app.settings.locked = true;
  ui.frames(3);
  EXPECT_TRUE(ui.has("新版 0.7.0 已經下載好", "text"));
  EXPECT_EQ(ui.get("演出鎖定中不能更新，請先解除鎖定。", "text").colour, palette::warn.u32());
  EXPECT_FALSE(ui.get("更新並重新開啟", "button").enabled);
  ui.click("更新並重新開啟");
  EXPECT_TRUE(launched.empty());

  app.settings.locked = false;
  // An open LTC input counts as listening and blocks installing too. The feeder has a stop flag
  // and an empty thread, so nothing runs.
  app.ltc_inputs[0].emplace(WavFeeder{std::make_shared<std::atomic<bool>>(false), std::thread()}, "test", 1, 48000);
  ui.frames(2);
  EXPECT_TRUE(ui.has("監聽中不能更新，請先按「停止監聽」。", "text"));
  EXPECT_FALSE(ui.get("更新並重新開啟", "button").enabled);

  app.ltc_inputs[0].reset();
  ui.frames(2);
  EXPECT_FALSE(ui.has("監聽中不能更新，請先按「停止監聽」。", "text"));
  const ui::RecordedItem& install = ui.get("更新並重新開啟", "button");
  EXPECT_TRUE(install.enabled);
  // The install button is at least 96 wide and exactly 34 tall.
  EXPECT_GE(install.max.x - install.min.x, 96.0f);
  EXPECT_FLOAT_EQ(install.max.y - install.min.y, 34.0f);

  // This copy is portable: the reason shows under the button's view.
  ui.click("更新並重新開啟");
  ui.frames(2);
  // Exactly one launch; its PortableCopy error becomes update_message, drawn in the danger colour.
  ASSERT_EQ(launched.size(), 1u);
  const std::string portable = "免安裝版不能自動更新。請到官網下載新的 zip，或改用安裝版。";
  EXPECT_EQ(app.update_message, portable);
  EXPECT_EQ(ui.get(portable, "text").colour, palette::danger.u32());
}

TEST_F(UpdateWindowTest, TheWebsiteLinkAndTheAutomaticUpdateBox) {
  ui.frames(3);
  ui.hover("到官網下載…");
  EXPECT_EQ(ui.tooltip(), std::string(kDownloadPageAddress));
  ui.click("到官網下載…");
  EXPECT_EQ(opened, std::vector<std::string>{kDownloadPageAddress});

  // Automatic updates start on in default settings. Unticking the box turns them off and stamps
  // the settings as changed, so they are saved later.
  ASSERT_TRUE(app.settings.autoUpdate);
  ui.click("自動檢查並下載更新", "checkbox");
  EXPECT_FALSE(app.settings.autoUpdate);
  EXPECT_TRUE(app.settings_dirty_at.has_value());
}

}  // namespace
}  // namespace orvane
