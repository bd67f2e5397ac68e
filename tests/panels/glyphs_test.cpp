// Every character the whole window draws has a glyph of its own in the font
// it is drawn with: the main window and the floating windows in the states
// that show the most text, in every language, at zoom 1 and at the zoom of a
// small window, and after a language switch from the Settings menu.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "app/app_rig.h"
#include "app/arena_save.h"
#include "app/arena_save_rig.h"
#include "app/menu_commands.h"
#include "i18n/language_guard.h"
#include "i18n/tr.h"
#include "panels/app_frame.h"
#include "platform/utf8_path.h"
#include "support/scoped_env.h"
#include "support/this_system.h"
#include "support/ui/glyph_check.h"
#include "support/ui/ui_driver.h"
#include "theme/fonts.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::expect_all_glyphs;

Cue glyph_cue(const std::string& id, const std::string& time, Action action, const std::string& label) {
  Cue c = new_cue();
  c.id = id;
  c.num = id;
  c.time = time;
  c.action = action;
  c.label = label;
  return c;
}

// A show with every kind of cell: clip cues with and without end times (the
// empty end field shows its hint), a column cue with layer ends, deck names,
// labels in several scripts with dashes, a skipped cue and a cue on LTC 2.
Settings rich_show(Language language) {
  Settings s = default_settings();
  s.lang = std::string(language_codes[static_cast<int>(language)]);
  s.opts.restPort = 1;  // deck reads find nothing listening
  Cue open = glyph_cue("1", "00:00:05:00", Action::Column, "開場 Opening – “Song A” — verse");
  open.deckName = "Main Deck";
  open.color = 1;
  Cue clip = glyph_cue("2", "00:01:10:12", Action::Clip, "第三幕 幕が開く 막이 오른다");
  clip.layer = 2;
  clip.column = 3;
  Cue ended = glyph_cue("3", "00:02:00:00", Action::Clip, "Cảnh cuối − finale");
  ended.ends = {{2, "00:02:30:00"}};
  ended.fadeIn = 1.5f;
  Cue layers = glyph_cue("4", "00:03:00:00", Action::Column, "");
  layers.ends = {{1, "00:03:30:00"}, {2, "00:03:40:00"}};
  layers.deck = 3;
  Cue clear = glyph_cue("5", "00:04:00:00", Action::ClearLayer, "Song B — outro");
  clear.skip = true;
  Cue second = glyph_cue("6", "bad time", Action::Clear, "");
  second.ltc = 2;
  s.cues = {open, clip, ended, layers, clear, second};
  s.ltc2 = true;
  s.device = "Main In";
  s.device2 = "Second In";
  return s;
}

class GlyphsTest : public ::testing::TestWithParam<std::tuple<Language, float>> {
 protected:
  void SetUp() override {
    ORVANE_SKIP_WITHOUT_SYSTEM_FONTS();
    test::set_env(test::kAppDataVariable, utf8_of(rig.dir / "config"));
    (void)take_menu_commands();
  }
  void TearDown() override {
    ui.reset();
    app.reset();
    (void)take_menu_commands();
  }

  void start(Language language, float zoom) {
    set_language(language);
    Settings s = rich_show(language);
    Result<std::string> text = settings_to_json(s);
    ASSERT_TRUE(text.ok());
    test::write_file(rig.dir / "settings.json", *text);
    LaunchOptions launch;
    launch.settings_file = rig.dir / "settings.json";
    AppEnvironment env;
    env.dialogs = rig.dialogs;
    env.capture = std::make_shared<test::FakeCapture>(
        std::vector<test::FakeCapture::Device>{{"Main In", 2}, {"Second In", 4}});
    env.now = [this] { return rig.clock.now; };
    app = new_app(rig.window, std::move(launch), std::move(env));
    app->deck_list_job.reset();
    app->arena_decks = {{"Main Deck", 1, true}, {"", 2, false}, {"Intro – 2", 3, false}};
    tap.emplace(*app);
    ui = std::make_unique<test::UiDriver>(ImVec2(1400.0f, 1000.0f));
    ui->set_zoom(zoom);
    ui->set_before_frame([this] { app_frame_prepare(*app); });
    ui->set_draw([this] { app_frame(*app); });
    ui->frames(3);
  }

  // The worker's side: two cues playing, both inputs receiving, status
  // lines in the current language.
  void playing() {
    WorkerStatus status;
    status.playing_ids = {"2", "4"};
    for (LtcInputStatus& input : status.inputs) {
      input.timecode = Timecode{0, 1, 10, 12};
      input.fps = 25;
      input.state = LtcState::Receiving;
    }
    push_status_log(status, tr("已開始聆聽", "Listening started"), false);
    push_status_log(status, tr("演出鎖定中，cue 表不能更動", "Show lock is on: the cue list can't be changed"), true);
    tap->set_status(status);
  }

  // Every floating window at once: Advanced settings, Software update, the
  // user guide, Auto backups and the Arena-save window with a live read
  // that differs from the save.
  void open_windows() {
    app->advanced_window_open = true;
    app->update_window_open = true;
    app->user_guide_page = 0;
    app->backups_window_open = true;
    const fs::path save = rig.dir / "home" / "Documents" / "Resolume Arena" / "Compositions" / "Show.avc";
    test::write_save(save, {{1, 1, 3, 10'000, 30'000, "Verse – A"},
                            {1, 2, 3, 10'000, 20'000, "Verse B"},
                            {1, 1, 4, 40'000, 5'000, "Chorus 合唱"}});
    app->composition_name = "Show";
    open_arena_save_window(*app);
    ASSERT_TRUE(app->arena_save);
    app->arena_save->read_live = true;
    arena::ClipReadResult live{1, {{"Verse – A", 10'000, 40'000, 1, 1, 3, 1}, {"New clip 新", 0, 1'000, 1, 3, 5, 1}}, {}};
    app->arena_save->live_result = LiveClipRead{live, std::chrono::steady_clock::now(), std::chrono::system_clock::now()};
    app->arena_save->ticked = {3, 4};
  }

  std::string where(std::string_view state) const {
    const auto [language, zoom] = GetParam();
    return std::string(language_codes[static_cast<int>(language)]) + " at zoom " + std::to_string(zoom) + ", " +
           std::string(state);
  }

  test::LanguageGuard language{Language::English};
  test::CommandRig rig;
  test::ScopedEnv home{test::kHomeVariable, utf8_of(rig.dir / "home")};
  std::unique_ptr<AppState> app;
  std::optional<test::WorkerTap> tap;
  std::unique_ptr<test::UiDriver> ui;
};

TEST_P(GlyphsTest, EveryDrawnCharacterHasItsGlyph) {
  const auto [language, zoom] = GetParam();
  start(language, zoom);
  expect_all_glyphs(*ui, where("the main window"));

  playing();
  ui->frames(2);
  expect_all_glyphs(*ui, where("two cues playing"));

  // The empty end field of the clip cue with its hover text.
  ui->hover("##end-2", "input");
  ui->frame();
  expect_all_glyphs(*ui, where("the end field's hover text"));
  ui->move_to(ImVec2(-100.0f, -100.0f));

  open_windows();
  ui->frames(3);
  expect_all_glyphs(*ui, where("every window open"));

  ui->click(tr("設定", "Settings"), "button");
  expect_all_glyphs(*ui, where("the Settings menu"));
  ui->click_nowhere();
}

TEST_P(GlyphsTest, LanguageSwitchFromTheSettingsMenu) {
  const auto [language, zoom] = GetParam();
  // From every other language into this one.
  const Language from = language == Language::English ? Language::Japanese : Language::English;
  start(from, zoom);
  playing();
  open_windows();
  ui->frames(2);
  ui->click(tr("設定", "Settings"), "button");
  ui->click(language_names[static_cast<int>(language)], "item");
  ASSERT_EQ(current_language(), language);
  ui->frames(2);
  expect_all_glyphs(*ui, where("after switching from " + std::string(language_codes[static_cast<int>(from)])));
}

std::string param_name(const ::testing::TestParamInfo<std::tuple<Language, float>>& info) {
  std::string code(language_codes[static_cast<int>(std::get<0>(info.param))]);
  for (char& c : code) c = c == '-' ? '_' : c;
  return code + (std::get<1>(info.param) == 1.0f ? "_zoom1" : "_small");
}

INSTANTIATE_TEST_SUITE_P(AllLanguages, GlyphsTest,
                         ::testing::Combine(::testing::Values(Language::TraditionalChinese, Language::English,
                                                              Language::SimplifiedChinese, Language::Japanese,
                                                              Language::Korean, Language::Vietnamese),
                                            ::testing::Values(1.0f, 0.76f)),
                         param_name);

}  // namespace
}  // namespace orvane
