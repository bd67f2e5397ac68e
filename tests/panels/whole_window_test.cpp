// The whole window, headless, in every language and at the two zooms the
// window takes (1, and about 0.76 on a 1000 × 600 screen), in the states that
// show the most text: every panel, every open list and menu, every floating
// window and dialog. The last frame of each scene goes through every frame
// check below; a check reports one line per problem.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/app_rig.h"
#include "app/arena_save_rig.h"
#include "app/menu_commands.h"
#include "app/window_fit.h"
#include "i18n/language_guard.h"
#include "i18n/messages.h"
#include "panels/app_frame.h"
#include "platform/utf8_path.h"
#include "project/project_file.h"
#include "support/ltc_fixture.h"
#include "support/scoped_env.h"
#include "support/this_system.h"
#include "support/ui/glyph_check.h"
#include "support/ui/ui_driver.h"
#include "theme/fonts.h"
#include "updater/update_status.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using test::UiDriver;

// ---- the checks of one frame

// The banner is drawn in runs of two colours inside its item, whose text is
// the whole banner: read in order, the runs give the whole banner or a
// beginning of it that ends in "…".
std::vector<std::string> banner_problems(const UiDriver& ui) {
  std::vector<std::string> problems;
  for (const ui::RecordedItem& item : ui.items()) {
    if (item.id_text != "##playing-banner") continue;
    std::string shown;
    for (const ui::DrawnText& t : ui.drawn_texts()) {
      if (t.kind != "drawn" || t.min.x < item.min.x - 0.5f || t.min.x > item.max.x + 0.5f ||
          t.min.y < item.min.y - 0.5f || t.min.y > item.max.y + 0.5f) {
        continue;
      }
      for (const std::string& part : t.parts) shown += part;
    }
    if (shown == item.text) continue;
    constexpr std::string_view kEllipsis = "…";
    const bool cut_short = shown.ends_with(kEllipsis) &&
                           item.text.starts_with(std::string_view(shown).substr(0, shown.size() - kEllipsis.size()));
    if (!cut_short) problems.push_back("the banner shows \"" + shown + "\" of \"" + item.text + "\" without \"…\"");
  }
  return problems;
}

using FrameCheck = std::function<std::vector<std::string>(const UiDriver&)>;

// Every check the last frame of a scene goes through. One more check is one
// more entry here.
const std::vector<FrameCheck>& frame_checks() {
  static const std::vector<FrameCheck> checks = {
      // Every text fits its place, or ends in "…" with a hover text that
      // holds it whole; no text runs into another.
      [](const UiDriver& ui) { return ui.text_fit_problems(); },
      // Every character drawn has a glyph of its own in the font it is
      // drawn with: no replacement box anywhere.
      [](const UiDriver& ui) {
        const std::vector<test::MissingGlyph> missing = test::missing_glyphs(ui);
        return missing.empty() ? std::vector<std::string>{} : std::vector<std::string>{test::describe(missing)};
      },
      // The playing banner names every playing cue or ends in "…".
      [](const UiDriver& ui) { return banner_problems(ui); },
  };
  return checks;
}

// ---- the window in a state with much to show

Cue scene_cue(std::string id, std::string time, Action action, std::string label) {
  Cue c = new_cue();
  c.id = std::move(id);
  c.time = std::move(time);
  c.action = action;
  c.label = std::move(label);
  return c;
}

// A show with every kind of cell: clip cues without end times, a column cue
// with end times of several layers, deck names that match, do not match or
// are missing, both inputs, group colours, held, skipped and locked rows.
std::vector<Cue> busy_show() {
  std::vector<Cue> cues;
  Cue a = scene_cue("a", "00:00:05:00", Action::Column, "Opening — house lights down");
  a.num = "1";
  a.color = 1;
  a.deckName = "Intro";
  a.ends = {{1, "00:00:35:00"}, {2, "00:00:40:00"}, {3, "00:00:42:10"}};
  a.fadeIn = 1.5f;
  a.fadeOut = 2.0f;
  cues.push_back(a);
  Cue b = scene_cue("b", "00:01:10:12", Action::Clip, "Song A — verse");
  b.num = "2";
  b.layer = 12;
  b.column = 104;
  b.hold = true;
  b.color = 4;
  cues.push_back(b);
  Cue c = scene_cue("c", "00:02:00:00", Action::Clip, "第三幕 幕が開く 막이 오른다 Cảnh cuối cùng");
  c.num = "3";
  c.deck = 7;
  c.ltc = 2;
  cues.push_back(c);
  Cue d = scene_cue("d", "00:02:30:00", Action::Clip, "Chapitre deux – été");
  d.num = "4";
  d.deckName = "Encore (not in Arena)";
  d.skip = true;
  cues.push_back(d);
  Cue e = scene_cue("e", "00:03:00:00", Action::ClearLayer, "Clear the backdrop");
  e.num = "5";
  e.layer = 3;
  e.locked = true;
  cues.push_back(e);
  Cue f = scene_cue("f", "00:03:30:00", Action::Clear, "Blackout");
  f.num = "6";
  f.color = 6;
  cues.push_back(f);
  Cue g = scene_cue("g", "00:04:00:00", Action::Column, "Finale");
  g.num = "7";
  g.deckName = "Main show — part two";
  cues.push_back(g);
  Cue h = scene_cue("h", "00:05:00:00", Action::Column, "Encore");
  h.num = "8";
  h.ends = {{1, "00:05:30:00"}, {2, "00:05:30:00"}, {3, "00:05:31:00"}, {4, "00:05:32:00"}};
  cues.push_back(h);
  return cues;
}

// A device name as a sound server lists it.
constexpr char kServerDevice[] = "alsa_input.usb-Focusrite_Scarlett_2i2_USB-00.analog-stereo";

Settings busy_settings(Language language) {
  Settings s = default_settings();
  s.lang = std::string(language_codes[static_cast<std::size_t>(language)]);
  s.cues = busy_show();
  s.ltc2 = true;
  s.device = "USB Audio CODEC: Line In (hw:2,0) Analog Stereo";  // not plugged in
  s.device2 = "";
  s.channel2 = 3;
  s.fps = FpsMode::Fps25;
  s.host = "192.168.100.200";
  s.opts.lookaheadFrames = 2;
  s.opts.extraTargets = {{true, "192.168.1.20", 7000, "Left wall"}, {true, "192.168.1.21", 7000, ""},
                         {true, "arena-three.local", 7000, "Needs an address"}};
  s.opts.lossAction = LossAction::Backup;
  s.opts.recoverAction = RecoverAction::Refire;
  s.opts.restPort = 1;  // deck reads find nothing listening
  return s;
}

WorkerStatus busy_status() {
  WorkerStatus status;
  status.playing_ids = {"a", "b", "c"};
  status.inputs[0] = LtcInputStatus{Timecode{0, 1, 12, 3}, 30, 30, false, LtcState::Receiving};
  status.inputs[1] = LtcInputStatus{Timecode{0, 2, 1, 20}, 25, 25, false, LtcState::Lost};
  const char* lines[] = {"Listening: USB Audio CODEC, channel 1",
                         "Arena deck names could not be read: connection refused (127.0.0.1:1)",
                         "OSC → 192.168.100.200:7000 /composition/columns/3/connect 1",
                         "LTC 2: no timecode for 500 ms — the loss action runs now",
                         "Show lock is on: the cue list can't be changed"};
  for (const char* line : lines) status.log.push_front(LogEntry{"21:04:12", line, false});
  status.log.front().is_error = true;
  return status;
}

// One language at one screen size: a fresh application in the busy state,
// drawn headless.
class Window {
 public:
  Window(Language language, ImVec2 screen, std::function<void(Settings&, LaunchOptions&)> adjust = {})
      : language_(language), screen_(screen) {
    Settings s = busy_settings(language);
    s.project = dir.path() / path_from_utf8("Sommerfest 2025 Hauptbühne.orvs");
    s.recent = {*s.project, dir.path() / "a" / "Gala.orvs", dir.path() / "b" / "Gala.orvs"};
    LaunchOptions launch;
    if (adjust) adjust(s, launch);
    Result<std::string> text = settings_to_json(s);
    EXPECT_TRUE(text.ok());
    test::write_file(dir / "settings.json", *text);
    launch.settings_file = dir / "settings.json";
    AppEnvironment env;
    env.dialogs = std::make_shared<test::ScriptedDialogs>();
    env.capture = std::make_shared<test::FakeCapture>(std::vector<test::FakeCapture::Device>{
        {kServerDevice, 2}, {"pulse", 32}, {"HDA Intel PCH: ALC3246 Analog (hw:0,0)", 2}});
    env.now = [this] { return clock.now; };
    window.window_geometry = test::window_of_size(screen.x, screen.y);
    app = new_app(window, std::move(launch), std::move(env));
    app->deck_list_job.reset();
    tap.emplace(*app);
    tap->set_status(busy_status());
    app->arena_decks = {{"Intro", 1, true}, {"Main show — part two", 2, false}, {"", 3, false}};
    app->input_devices = {{kServerDevice, 2}, {"pulse", 32}, {"HDA Intel PCH: ALC3246 Analog (hw:0,0)", 2}};
    app->composition_name = "Show";
    store_update_status(*app->updater.status, UpdateReady{"0.7.0-beta.2", dir / "setup.exe"});

    ui.set_display(screen);
    ui.set_before_frame([this] { app_frame_prepare(*app); });
    ui.set_draw([this] { app_frame(*app); });
    ui.set_zoom([this] {
      zoom_hook(*app);
      return window.zoom();
    });
    ui.frames(4);
  }
  void frames(int n) { ui.frames(n); }

  Language language_;
  ImVec2 screen_;
  test::TempDir dir;
  test::ScopedEnv home{test::kHomeVariable, utf8_of(dir / "home")};
  test::ScopedEnv config{test::kAppDataVariable, utf8_of(dir / "config")};
  test::FakeWindow window;
  test::ManualClock clock;
  std::unique_ptr<AppState> app;
  std::optional<test::WorkerTap> tap;
  // At the scale the fonts were last baked at: the scenes of one zoom follow
  // one another, and the fonts are baked again only where the zoom changes.
  UiDriver ui{ImVec2(1240, 840), font_pixel_scale()};
};

std::string language_name(Language language) {
  return std::string(language_codes[static_cast<std::size_t>(language)]);
}

// ---- the scenes

struct Scene {
  std::string name;
  // Changes to the busy state before the application starts.
  std::function<void(Settings&, LaunchOptions&)> adjust;
  // What the operator does once the window is drawn.
  std::function<void(Window&)> act;
};

// The first item of `kind` whose id text holds `id`.
const ui::RecordedItem* item_with(const UiDriver& ui, std::string_view id, std::string_view kind) {
  for (const ui::RecordedItem& item : ui.items()) {
    if (item.kind == kind && item.id_text.find(id) != std::string::npos) return &item;
  }
  return nullptr;
}

void click_item(Window& w, std::string_view id, std::string_view kind) {
  const ui::RecordedItem* item = item_with(w.ui, id, kind);
  ASSERT_TRUE(item) << "no " << kind << " " << id;
  w.ui.click_at(item->centre());
  w.ui.frames(2);
}

void open_menu(Window& w, const char* id) { click_item(w, id, "button"); }

void open_advanced(Window& w, LossAction loss, RecoverAction recover) {
  w.app->settings.opts.lossAction = loss;
  w.app->settings.opts.recoverAction = recover;
  push_menu_command(MenuCommand::of(MenuCommandKind::AdvancedSettings));
  w.ui.frames(5);
}

void write_mono_wav(const fs::path& path) {
  test::LtcSignalPlan plan;
  test::write_file(path, test::wav_file_bytes(test::make_ltc_signal(plan).samples, 1, 48000,
                                              test::WavEncoding::Float32));
}

// An Arena save of the composition Arena has open, Arena's live deck with
// clips that are not in the save and the other way round, and a live read
// that skipped clips.
void open_arena_save(Window& w) {
  const fs::path save = w.dir / "home" / "Documents" / "Resolume Arena" / "Compositions" / "Show.avc";
  test::write_save(save, {{1, 1, 3, 10'000, 30'000, "Verse A — long intro"},
                          {1, 2, 3, 10'000, 20'000, "Verse B"},
                          {1, 1, 4, 40'000, 5'000, "Chorus"},
                          {1, 3, 5, 60'000, 15'000, "Bridge with a rather long clip name"},
                          {2, 1, 1, 0, 1'000, "Other deck"}});
  w.app->arena_live_deck = std::make_pair(
      1u, std::vector<arena::ArenaSmpteClip>{{"Verse A — long intro", 1, 3}, {"New outro clip", 1, 6},
                                             {"Strobe burst", 4, 2}});
  open_arena_save_window(*w.app);
  // No reads start: their answers would change what the window shows.
  w.app->deck_list_requested_at = w.clock.now;
  ArenaSaveWindow& window = *w.app->arena_save;
  window.live_started_at = w.clock.now;
  window.live_error = "Arena did not answer on port 7001 within 3 s";
  window.ticked = {3, 4, 5};
  window.whole_column = true;
  window.clear_at_end = true;
  // The save is read on a job thread: draw until its clips are in.
  for (int i = 0; i < 1000 && (window.read_job || window.clips.empty()); ++i) {
    w.ui.frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_FALSE(window.clips.empty());
  w.ui.frames(5);
}

// Four cues playing, the window drawn at widths from 1160 to 1400 points:
// the banner's cut falls everywhere in it, also right after a whole cue name.
// Every width goes through the frame checks; the scene ends at the width it
// began with.
void four_cues_playing(Window& w) {
  WorkerStatus status = busy_status();
  status.playing_ids = {"a", "b", "c", "g"};
  w.tap->set_status(status);
  const ImVec2 display = w.ui.display();
  for (float width = 1160.0f; width <= 1400.0f; width += 4.0f) {
    w.window.window_geometry = test::window_of_size(width, display.y);
    w.ui.set_display(ImVec2(width, display.y));
    w.ui.frames(2);
    for (const FrameCheck& check : frame_checks()) {
      for (const std::string& p : check(w.ui)) {
        ADD_FAILURE() << language_name(w.language_) << ", " << width << " × " << display.y << ": " << p;
      }
    }
  }
  w.window.window_geometry = test::window_of_size(display.x, display.y);
  w.ui.set_display(display);
  w.ui.frames(2);
}

std::vector<Scene> scenes() {
  std::vector<Scene> list;
  auto add = [&list](std::string name, std::function<void(Window&)> act,
                     std::function<void(Settings&, LaunchOptions&)> adjust = {}) {
    list.push_back(Scene{std::move(name), std::move(adjust), std::move(act)});
  };
  add("main window", [](Window&) {});
  add("the last cues", [](Window& w) {
    w.app->scroll_to_cue = "h";
    w.ui.frames(3);
  });
  add("frame rate detected", [](Window&) {}, [](Settings& s, LaunchOptions&) { s.fps = FpsMode::Auto; });
  add("four cues playing, two inputs", four_cues_playing);
  add("four cues playing, one input", four_cues_playing, [](Settings& s, LaunchOptions&) { s.ltc2 = false; });
  add("a long LTC 2 device name in the log", [](Window& w) {
    WorkerStatus status = busy_status();
    const std::string line =
        tr_format_listening(kServerDevice, 48000, 2, 1) +
        tr_format_listening_ltc2("alsa_input.usb-Focusrite_Scarlett_18i20_3rd_Gen_USB-00.multichannel-input-backup", 2);
    status.log.push_front(LogEntry{"21:04:13", line, false});
    w.tap->set_status(status);
    w.ui.frames(2);
  });
  add("show lock", [](Window&) {}, [](Settings& s, LaunchOptions&) { s.locked = true; });
  add("one input, a mono WAV file", [](Window&) {},
      [](Settings& s, LaunchOptions& l) {
        s.ltc2 = false;
        s.cues.erase(s.cues.begin() + 2);
        l.wav_path = s.project->parent_path() / "rehearsal take 3 (full run, 48 kHz).wav";
        write_mono_wav(*l.wav_path);
        l.listen = true;
      });
  add("two inputs from a WAV file", [](Window&) {},
      [](Settings& s, LaunchOptions& l) {
        l.wav_path = s.project->parent_path() / "ltc.wav";
        write_mono_wav(*l.wav_path);
      });
  add("File menu", [](Window& w) { open_menu(w, "##file-menu"); });
  add("Open recent", [](Window& w) {
    open_menu(w, "##file-menu");
    const ui::RecordedItem* recent = item_with(w.ui, "##open-recent", "menu");
    ASSERT_TRUE(recent);
    w.ui.move_to(recent->centre());
    w.ui.frames(3);
  });
  add("Settings menu", [](Window& w) { open_menu(w, "##settings-menu"); });
  add("Help menu", [](Window& w) { open_menu(w, "##help-menu"); });
  add("action list", [](Window& w) { click_item(w, "##act-b", "combo"); });
  add("deck list", [](Window& w) { click_item(w, "##deck-a", "combo"); });
  add("group colours", [](Window& w) { click_item(w, "##color-b", "button"); });
  add("fade menu", [](Window& w) {
    const ui::RecordedItem* fade = item_with(w.ui, "##fade0-b", "drag");
    ASSERT_TRUE(fade);
    w.ui.click_at(fade->centre(), 1);
    w.ui.frames(2);
  });
  add("frame rates", [](Window& w) { click_item(w, "##fps", "combo"); });
  add("devices of LTC 1", [](Window& w) { click_item(w, "##device-1", "combo"); });
  add("channels of LTC 1", [](Window& w) { click_item(w, "##channel-1", "combo"); });
  add("devices of LTC 2", [](Window& w) { click_item(w, "##device-2", "combo"); });
  add("channels of LTC 2", [](Window& w) { click_item(w, "##channel-2", "combo"); });
  add("advanced: backup clip, re-fire", [](Window& w) { open_advanced(w, LossAction::Backup, RecoverAction::Refire); });
  add("advanced: nothing, custom", [](Window& w) { open_advanced(w, LossAction::Nothing, RecoverAction::Custom); });
  add("advanced: keep playing, nothing",
      [](Window& w) { open_advanced(w, LossAction::FreePlay, RecoverAction::Nothing); });
  add("advanced: clear all", [](Window& w) { open_advanced(w, LossAction::ClearAll, RecoverAction::Refire); });
  add("advanced: custom", [](Window& w) { open_advanced(w, LossAction::Custom, RecoverAction::Custom); });
  add("advanced: loss actions", [](Window& w) {
    open_advanced(w, LossAction::Nothing, RecoverAction::Nothing);
    click_item(w, "##loss-action", "combo");
  });
  add("advanced: recovery actions", [](Window& w) {
    open_advanced(w, LossAction::Nothing, RecoverAction::Nothing);
    click_item(w, "##recover-action", "combo");
  });
  add("advanced under the show lock", [](Window& w) { open_advanced(w, LossAction::Backup, RecoverAction::Refire); },
      [](Settings& s, LaunchOptions&) { s.locked = true; });
  auto update = [&add](std::string name, UpdateStatus status) {
    add("update: " + name, [status](Window& w) {
      store_update_status(*w.app->updater.status, status);
      Manifest m;
      m.v = 1;
      m.kid = "orvane-update-1";
      m.version = "0.7.0-beta.2";
      m.notes = {{language_name(w.language_),
                  "Fixes: the Arena-save window keeps its title.\nNew: a second LTC input."}};
      {
        std::lock_guard lock(w.app->updater.manifest->mutex);
        w.app->updater.manifest->manifest = m;
      }
      w.app->update_window_open = true;
      w.ui.frames(5);
    });
  };
  update("checking", UpdateChecking{});
  update("up to date", UpdateUpToDate{});
  update("downloading", UpdateDownloading{"0.7.0-beta.2", 3'145'728, 48'234'496});
  update("ready", UpdateReady{"0.7.0-beta.2", fs::path("/tmp/setup.exe")});
  update("failed", UpdateFailed{"下載失敗：伺服器回應 503（Service Unavailable），請稍後再試。"});
  add("user guide", [](Window& w) {
    push_menu_command(MenuCommand::of(MenuCommandKind::UserGuide));
    w.ui.frames(5);
  });
  add("auto backups", [](Window& w) {
    push_menu_command(MenuCommand::of(MenuCommandKind::AutoBackups));
    w.ui.frames(5);
  });
  add("Arena save", [](Window& w) {
    open_arena_save(w);
    // Its action rows stand inside the main window, under its title bar.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const ui::RecordedItem* close = item_with(w.ui, "##close###arena-save", "button");
    ASSERT_TRUE(close);
    EXPECT_GE(close->min.y, 0.0f);
    for (const char* id : {"##add-generated", "##fill-ends"}) {
      const ui::RecordedItem* button = item_with(w.ui, id, "button");
      ASSERT_TRUE(button) << id;
      EXPECT_LE(button->max.y, display.y) << id;
      EXPECT_GT(button->min.y, close->max.y) << id;
    }
  });
  add("Arena save, decks", [](Window& w) {
    open_arena_save(w);
    click_item(w, "##deck", "combo");
  });
  add("unsaved changes", [](Window& w) {
    w.app->pending = PendingModal{PendingModal::ConfirmUnsaved{AppAction{AppAction::OpenProject{}}}};
    w.ui.frames(5);
  });
  add("unsaved changes, quitting", [](Window& w) {
    w.app->pending = PendingModal{PendingModal::ConfirmUnsaved{AppAction{AppAction::Quit{}}}};
    w.ui.frames(5);
  });
  add("quit blocked", [](Window& w) {
    w.app->pending = PendingModal{PendingModal::QuitBlocked{}};
    w.ui.frames(5);
  });
  add("delete a cue", [](Window& w) {
    w.app->pending = PendingModal{PendingModal::DeleteCue{"c"}};
    w.ui.frames(5);
  });
  return list;
}

// ---- the check

class WholeWindowTest : public ::testing::TestWithParam<Language> {
 protected:
  test::LanguageGuard language{GetParam()};
};

TEST_P(WholeWindowTest, EveryTextFitsInEveryPanelAtBothZooms) {
  ORVANE_SKIP_WITHOUT_SYSTEM_FONTS();
  // At zoom 1 the narrowest window the layout takes whole; on a 1000 × 600
  // screen the window is fitted to 976 × 488 and zooms the layout down to
  // 0.75.
  struct Screen {
    const char* name;
    ImVec2 size;
  };
  std::vector<std::string> problems;
  // Every scene at one zoom, then every scene at the other: the fonts are
  // baked again for each change of zoom.
  for (const Screen screen : {Screen{"zoom 1", ImVec2(0, 640)}, Screen{"1000×600 screen", ImVec2(976, 488)}}) {
    for (const Scene& scene : scenes()) {
      ImVec2 size = screen.size;
      if (size.x == 0) size.x = 1320;
      Window w(GetParam(), size, scene.adjust);
      if (screen.size.x == 0) {
        // As wide as the cue table needs.
        const float width = std::max(1160.0f, w.app->content_width);
        w.window.window_geometry = test::window_of_size(width, size.y);
        w.ui.set_display(ImVec2(width, size.y));
        w.ui.frames(2);
      }
      scene.act(w);
      w.ui.frames(1);
      std::ostringstream context;
      context << language_name(GetParam()) << ", " << screen.name << " (zoom " << w.window.zoom() << "), "
              << scene.name << ": ";
      for (const FrameCheck& check : frame_checks()) {
        for (const std::string& p : check(w.ui)) problems.push_back(context.str() + p);
      }
      (void)take_menu_commands();
    }
  }
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  EXPECT_TRUE(problems.empty()) << problems.size() << " problems:\n" << all;
}

INSTANTIATE_TEST_SUITE_P(Languages, WholeWindowTest,
                         ::testing::Values(Language::TraditionalChinese, Language::English,
                                           Language::SimplifiedChinese, Language::Japanese, Language::Korean,
                                           Language::Vietnamese),
                         [](const ::testing::TestParamInfo<Language>& info) {
                           std::string name = language_name(info.param);
                           for (char& c : name) {
                             if (c == '-') c = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace orvane
