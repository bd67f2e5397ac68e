// The real program under Xvfb running a show from a rolling libltc WAV file:
// the playing cue's time nudged in its row, then Ctrl+Z and Ctrl+Y, sends its
// column once in all; a dropout of the timecode with Auto trigger off and a
// backup clip as the loss action sends nothing at all; an import of the show
// itself, its undo and redo send nothing; Auto trigger turned on again after
// a clearing loss whose return came while it was off sends the scene again;
// a drag of a layer number sends only the layer it ends on; a cue set to the
// playing scene's time behind a clear before the column switch sends the
// whole scene after the clear. The walks of playing_scene.h: a clip or a
// column cue leaving the playing scene however the list changes, and the
// playing cues' targets changed, send the scene again; the return of a
// dropout takes the backup clip away where the loss put it, whatever the
// settings say by then; a new project and the same show opened again send
// nothing; a playing clip that leaves while nothing else is due is taken
// off its layer; listening started again during a loss takes the backup
// clip away once; LTC 1's return sends again LTC 2's clip its loss cleared;
// no batch overtakes the one before it. OSC goes to a fake Arena on
// 127.0.0.1.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/playing_scene.h"
#include "app/program.h"
#include "support/fake_arena.h"
#include "support/ltc_fixture.h"
#include "support/screen_capture.h"
#include "support/temp_dir.h"
#include "support/xvfb.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// 25 fps LTC from 00:00:00:00 for `frames` frames (then, with a gap, more).
fs::path rolling_wav(const test::TempDir& dir, std::vector<test::LtcSegment> segments) {
  test::LtcSignalPlan plan;
  plan.fps = 25.0;
  plan.segments = std::move(segments);
  const fs::path wav = dir / "ltc.wav";
  test::write_file(wav, test::wav_file_bytes(test::make_ltc_signal(plan).samples, 1, 48000, test::WavEncoding::Pcm16));
  return wav;
}

std::string show_log_text(const fs::path& logs) {
  std::string all;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(logs, ec)) all += test::read_file(e.path());
  return all;
}

std::optional<test::RowOnScreen> playing_row(const test::Image& img) {
  const std::vector<test::RowOnScreen> rows = test::playing_rows(img);
  if (rows.empty()) return std::nullopt;
  return rows.front();
}

class ProgramLiveShow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (test::program_path().empty()) GTEST_SKIP() << "the program is not built in this flavour";
    xvfb_ = std::make_unique<test::Xvfb>();
    ASSERT_TRUE(xvfb_->running()) << xvfb_->error();
  }

  // Started listening, unless `listen` is false.
  void start(const std::string& settings, const fs::path& wav, bool listen = true) {
    test::write_file(dir / "settings.json", settings);
    std::map<std::string, std::optional<std::string>> env{{"DISPLAY", xvfb_->display()},
                                                          {"HOME", dir.path().string()},
                                                          {"XDG_CONFIG_HOME", (dir / "config").string()}};
    if (!path_.empty()) env["PATH"] = path_;
    std::vector<std::string> args{"--settings", (dir / "settings.json").string(), "--wav", wav.string()};
    if (listen) args.push_back("--listen");
    program = std::make_unique<test::Program>(args, env);
    window = test::find_window(xvfb_->display(), "Orvane", test::kWindowAppears);
    ASSERT_FALSE(window.empty()) << program->stderr_text();
  }

  // The time of cue `id` in the settings file the program keeps.
  std::string stored_time(const std::string& id) {
    const std::string text = test::read_file(dir / "settings.json");
    const std::size_t at = text.find("\"id\": \"" + id + "\"");
    if (at == std::string::npos) return {};
    const std::size_t time = text.find("\"time\": \"", at);
    if (time == std::string::npos) return {};
    const std::size_t begin = time + 9;
    return text.substr(begin, text.find('"', begin) - begin);
  }

  std::string stored_ids() { return test::cue_ids_in(dir / "settings.json"); }

  // The number of cue `id` in the settings file, under `key` ("layer").
  std::string stored_number(const std::string& id, const std::string& key) {
    const std::string text = test::read_file(dir / "settings.json");
    const std::size_t at = text.find("\"id\": \"" + id + "\"");
    if (at == std::string::npos) return {};
    const std::size_t field = text.find("\"" + key + "\": ", at);
    if (field == std::string::npos) return {};
    const std::size_t begin = field + key.size() + 4;
    return text.substr(begin, text.find_first_not_of("0123456789", begin) - begin);
  }

  bool log_holds(const std::string& text, std::chrono::milliseconds wait) {
    return test::before_long(wait, [&] { return show_log_text(dir / "logs").find(text) != std::string::npos; });
  }

  // A file dialog that picks the file named in dir/picked, for the program
  // started next.
  void pick_files_named_in_dir() {
    const fs::path bin = dir / "bin";
    test::write_file(bin / "zenity", "#!/bin/sh\ncat '" + (dir / "picked").string() + "'\n");
    fs::permissions(bin / "zenity", fs::perms(0755));
    path_ = bin.string() + ":" + std::getenv("PATH");
  }

  // The running program as the walks of the playing scene drive it.
  test::ShowUnderTest show_under_test(const std::string& prefix) {
    test::ShowUnderTest show;
    show.display = xvfb_->display();
    show.window = window;
    show.arena = &arena;
    show.settings = dir / "settings.json";
    show.logs = dir / "logs";
    show.files = dir.path();
    show.import_file = [this](const fs::path& file) {
      test::write_file(dir / "picked", file.string() + "\n");
      ASSERT_TRUE(test::click_in_window(xvfb_->display(), window, test::kBelowRows[0], test::kBelowRows[1]));
      ASSERT_TRUE(test::click_in_window(xvfb_->display(), window, test::kImportButtonEnglish[0],
                                        test::kImportButtonEnglish[1]));
    };
    show.open_project = [this](const fs::path& file) {
      test::write_file(dir / "picked", file.string() + "\n");
      ASSERT_TRUE(test::quick_steps(xvfb_->display(), window,
                                    {{test::QuickStep::Kind::Click, test::kBelowRows[0], test::kBelowRows[1], {}},
                                     {test::QuickStep::Kind::Keys, 0, 0, "ctrl+o"}},
                                    2));
    };
    show.pictures = testing::TempDir();
    show.prefix = prefix;
    return show;
  }

  // Ends the program as SIGTERM does: nothing more is sent after that.
  void end_program() {
    program->signal(SIGTERM);
    EXPECT_EQ(program->wait(20s), 0) << program->stderr_text();
  }

  std::unique_ptr<test::Xvfb> xvfb_;
  test::TempDir dir;
  test::FakeArena arena;
  std::unique_ptr<test::Program> program;
  std::string window;
  std::string path_;  // the program's PATH, when not this one's
};

TEST_F(ProgramLiveShow, ThePlayingCueNudgedThenUndoneAndRedoneSendsItsColumnOnce) {
  std::ostringstream s;
  s << "{\n  \"lang\": \"en\",\n  \"host\": \"127.0.0.1\",\n  \"port\": " << arena.osc_port()
    << ",\n  \"fps\": \"25\",\n  \"opts\": {\"deckDelayMs\": 0},\n  \"cues\": [\n"
    << "    {\"id\": \"a\", \"num\": \"1\", \"time\": \"00:00:01:00\", \"column\": 1, \"label\": \"A\"},\n"
    << "    {\"id\": \"b\", \"num\": \"2\", \"time\": \"00:50:00:00\", \"column\": 2, \"label\": \"B\"}\n"
    << "  ]\n}\n";
  // Four minutes of timecode: the edits are done long before it loops.
  ASSERT_NO_FATAL_FAILURE(start(s.str(), rolling_wav(dir, {test::LtcSegment{0, 0, 0, 0, 6000, 0.02}})));
  const std::string column = "/composition/columns/1/connect";
  ASSERT_TRUE(test::before_long(60s, [&] { return test::count_sent(arena, column) == 1; })) << program->stderr_text();

  // A's row plays: its bar in the warning colour.
  std::string error;
  const std::optional<test::Image> shot = test::capture_window_when(
      xvfb_->display(), window, [](const test::Image& img) { return playing_row(img).has_value(); }, 60s, &error);
  ASSERT_TRUE(shot) << error;
  const test::RowOnScreen row = *playing_row(*shot);

  // The window never settles while the timecode runs: the stored time tells
  // that the text was typed.
  std::optional<test::Image> selected;
  ASSERT_NO_FATAL_FAILURE(test::select_field_text(xvfb_->display(), window, row.left + test::kTimeFieldFromRowEdge,
                                                  row.middle, false, selected));
  ASSERT_TRUE(test::type_text(xvfb_->display(), "00:00:02:00"));
  ASSERT_TRUE(test::press_keys(xvfb_->display(), {"Return"}));
  ASSERT_TRUE(test::before_long(20s, [&] { return stored_time("a") == "00:00:02:00"; })) << stored_time("a");
  ASSERT_TRUE(test::press_keys(xvfb_->display(), {"ctrl+z"}));
  ASSERT_TRUE(test::before_long(20s, [&] { return stored_time("a") == "00:00:01:00"; })) << stored_time("a");
  ASSERT_TRUE(test::press_keys(xvfb_->display(), {"ctrl+y"}));
  ASSERT_TRUE(test::before_long(20s, [&] { return stored_time("a") == "00:00:02:00"; })) << stored_time("a");
  // Frames go on arriving after the last edit.
  std::this_thread::sleep_for(1500ms);

  program->signal(SIGTERM);
  EXPECT_EQ(program->wait(20s), 0) << program->stderr_text();
  EXPECT_EQ(test::count_sent(arena, column), 1u) << show_log_text(dir / "logs");
  EXPECT_EQ(test::count_sent(arena, "/composition/columns/2/connect"), 0u);
}

TEST_F(ProgramLiveShow, ADropoutWithAutoTriggerOffAndABackupClipSendsNothing) {
  std::ostringstream s;
  s << "{\n  \"lang\": \"en\",\n  \"host\": \"127.0.0.1\",\n  \"port\": " << arena.osc_port()
    << ",\n  \"fps\": \"25\",\n"
    << "  \"opts\": {\"armed\": false, \"lossTimeoutMs\": 300, \"lossAction\": \"backup\", \"backupLayer\": 2, "
       "\"backupColumn\": 3, \"recoverAction\": \"refire\"},\n"
    << "  \"cues\": [\n"
    << "    {\"id\": \"a\", \"num\": \"1\", \"time\": \"00:00:00:10\", \"column\": 1, \"label\": \"A\"}\n"
    << "  ]\n}\n";
  // Two seconds of timecode, two of silence, two more.
  ASSERT_NO_FATAL_FAILURE(start(s.str(), rolling_wav(dir, {test::LtcSegment{0, 0, 0, 0, 50, 0.02},
                                                       test::LtcSegment{0, 0, 4, 0, 50, 2.0}})));
  const std::string back = "LTC restored (Auto trigger is off: recovery action not sent)";
  ASSERT_TRUE(test::before_long(60s, [&] { return show_log_text(dir / "logs").find(back) != std::string::npos; }))
      << show_log_text(dir / "logs");
  // Anything sent on the way would have arrived by now.
  std::this_thread::sleep_for(300ms);
  program->signal(SIGTERM);
  EXPECT_EQ(program->wait(20s), 0) << program->stderr_text();
  const std::string log = show_log_text(dir / "logs");
  EXPECT_NE(log.find("LTC lost (Auto trigger is off: nothing sent)"), std::string::npos) << log;
  EXPECT_TRUE(arena.datagrams().empty()) << arena.datagrams().front().address();
  for (const std::string& line : test::lines_of(log)) {
    EXPECT_FALSE(line.size() > 17 && line.compare(13, 4, "OSC ") == 0) << line;
  }
}

TEST_F(ProgramLiveShow, AnImportOfTheShowItselfItsUndoAndRedoSendNothing) {
  // The cue file as an export of this show writes it, and a file dialog
  // that picks it.
  test::write_cue_file(dir / "cues.json", test::import_show_cues());
  const fs::path bin = dir / "bin";
  test::write_file(bin / "zenity", "#!/bin/sh\necho '" + (dir / "cues.json").string() + "'\n");
  fs::permissions(bin / "zenity", fs::perms(0755));
  path_ = bin.string() + ":" + std::getenv("PATH");
  ASSERT_NO_FATAL_FAILURE(
      start(test::show_settings(arena.osc_port(), "zh", test::kImportShowOptions, test::import_show_cues()),
            rolling_wav(dir, {test::LtcSegment{0, 0, 12, 0, 1000, 0.02}})));
  const std::string column = "/composition/columns/2/connect";
  const std::string clip = test::kImportShowClip;
  ASSERT_TRUE(test::before_long(60s, [&] { return test::count_sent(arena, clip) == 1; })) << program->stderr_text();

  ASSERT_TRUE(test::click_in_window(xvfb_->display(), window, test::kBelowRows[0], test::kBelowRows[1]));
  ASSERT_TRUE(test::click_in_window(xvfb_->display(), window, test::kImportButton[0], test::kImportButton[1]));
  ASSERT_TRUE(log_holds("已匯入 4 個 cue", 20s)) << show_log_text(dir / "logs");
  ASSERT_TRUE(test::before_long(20s, [&] { return stored_ids().find("b ") == std::string::npos; })) << stored_ids();
  ASSERT_TRUE(test::click_in_window(xvfb_->display(), window, test::kBelowRows[0], test::kBelowRows[1]));
  ASSERT_TRUE(test::press_keys(xvfb_->display(), {"ctrl+z"}));
  ASSERT_TRUE(test::before_long(20s, [&] { return stored_ids() == "a b p c "; })) << stored_ids();
  ASSERT_TRUE(test::press_keys(xvfb_->display(), {"ctrl+y"}));
  ASSERT_TRUE(test::before_long(20s, [&] { return stored_ids().find("b ") == std::string::npos; })) << stored_ids();
  // Frames go on arriving after the last change.
  std::this_thread::sleep_for(1500ms);

  end_program();
  const std::string log = show_log_text(dir / "logs");
  EXPECT_EQ(test::count_sent(arena, column), 1u) << log;
  EXPECT_EQ(test::count_sent(arena, clip), 1u) << log;
  // The one clear before the column switch: pressed, released.
  EXPECT_EQ(test::count_sent(arena, "/composition/disconnectall"), 3u) << log;
}

TEST_F(ProgramLiveShow, AutoTriggerOnAgainAfterAClearingLossAndAReturnWhileOffSendsTheSceneAgain) {
  // Two seconds of timecode, four of silence, a minute more.
  ASSERT_NO_FATAL_FAILURE(start(
      test::show_settings(arena.osc_port(), "en", test::kClearingLossOptions, test::clearing_loss_cues()),
      rolling_wav(dir, {test::LtcSegment{0, 0, 0, 0, 50, 0.02}, test::LtcSegment{0, 0, 6, 0, 1500, 4.0}})));
  const std::string column = "/composition/columns/1/connect";
  const std::string clip = test::kClearingLossClip;
  ASSERT_TRUE(test::before_long(60s, [&] { return test::count_sent(arena, clip) == 1; })) << program->stderr_text();
  ASSERT_TRUE(log_holds("LTC lost → clear all", 20s)) << show_log_text(dir / "logs");
  ASSERT_TRUE(test::click_in_window(xvfb_->display(), window, test::kAutoTriggerSwitch[0], test::kAutoTriggerSwitch[1]));
  ASSERT_TRUE(test::before_long(20s, [&] {
    return test::read_file(dir / "settings.json").find("\"armed\": false") != std::string::npos;
  }));
  ASSERT_TRUE(log_holds("LTC restored (Auto trigger is off: recovery action not sent)", 20s))
      << show_log_text(dir / "logs");
  EXPECT_EQ(test::count_sent(arena, column), 1u);
  ASSERT_TRUE(test::click_in_window(xvfb_->display(), window, test::kAutoTriggerSwitch[0], test::kAutoTriggerSwitch[1]));
  EXPECT_TRUE(test::before_long(10s, [&] { return test::count_sent(arena, column) == 2 && test::count_sent(arena, clip) == 2; }))
      << show_log_text(dir / "logs");
  std::this_thread::sleep_for(1000ms);
  end_program();
  const std::string log = show_log_text(dir / "logs");
  EXPECT_EQ(test::count_sent(arena, column), 2u) << log;
  EXPECT_EQ(test::count_sent(arena, clip), 2u) << log;
  EXPECT_NE(log.find("Auto trigger on → re-fire what the LTC loss cleared"), std::string::npos) << log;
}

TEST_F(ProgramLiveShow, ADraggedLayerNumberSendsOnlyTheLayerItEndsOn) {
  const std::vector<std::string> cues = {
      R"({"id": "p", "num": "1", "time": "00:00:06:00", "action": "clip", "layer": 2, "column": 5, "label": "P",)"
      R"( "ends": [{"layer": 2, "time": "00:00:40:00"}]})",
      R"({"id": "x", "num": "2", "time": "00:00:06:00", "action": "clearlayer", "layer": 7, "label": "X"})"};
  ASSERT_NO_FATAL_FAILURE(start(test::show_settings(arena.osc_port(), "en", R"({"deckDelayMs": 0})", cues),
                                rolling_wav(dir, {test::LtcSegment{0, 0, 6, 0, 750, 0.02}})));
  ASSERT_TRUE(test::before_long(60s, [&] {
    return test::count_sent(arena, "/composition/layers/2/clips/5/connect") == 1 &&
           test::count_sent(arena, "/composition/layers/7/clear") == 3;
  })) << program->stderr_text();
  std::string error;
  const std::optional<test::Image> shot = test::capture_window_when(
      xvfb_->display(), window, [](const test::Image& img) { return test::playing_rows(img).size() == 2; }, 60s, &error);
  ASSERT_TRUE(shot) << error;
  const std::vector<test::RowOnScreen> rows = test::playing_rows(*shot);
  for (const test::RowOnScreen& row : rows) {
    ASSERT_TRUE(test::drag_in_window(xvfb_->display(), window, row.left + test::kLayerFromRowEdge, row.middle, 80, 8));
  }
  ASSERT_TRUE(test::before_long(20s, [&] { return stored_number("x", "layer") != "7"; })) << stored_number("x", "layer");
  std::this_thread::sleep_for(1500ms);
  end_program();

  const std::string log = show_log_text(dir / "logs");
  const int clip_layer = std::stoi(stored_number("p", "layer"));
  const int clear_layer = std::stoi(stored_number("x", "layer"));
  ASSERT_GE(clip_layer, 4) << "dragged across more than one number";
  ASSERT_GE(clear_layer, 9) << "dragged across more than one number";
  for (int layer = 3; layer < clip_layer; ++layer) {
    EXPECT_EQ(test::count_sent(arena, "/composition/layers/" + std::to_string(layer) + "/clips/5/connect"), 0u)
        << "layer " << layer << "\n" << log;
  }
  EXPECT_EQ(test::count_sent(arena, "/composition/layers/" + std::to_string(clip_layer) + "/clips/5/connect"), 1u) << log;
  for (int layer = 8; layer < clear_layer; ++layer) {
    EXPECT_EQ(test::count_sent(arena, "/composition/layers/" + std::to_string(layer) + "/clear"), 0u)
        << "layer " << layer << "\n" << log;
  }
  EXPECT_EQ(test::count_sent(arena, "/composition/layers/" + std::to_string(clear_layer) + "/clear"), 3u) << log;
}

TEST_F(ProgramLiveShow, ACueSetToThePlayingScenesTimeSendsTheWholeSceneAfterTheClear) {
  const std::vector<std::string> cues = {
      R"({"id": "c1", "num": "1", "time": "00:00:05:00", "column": 1, "label": "1"})",
      R"({"id": "c2", "num": "2", "time": "00:00:10:00", "column": 2, "label": "2"})",
      R"({"id": "c3", "num": "3", "time": "00:01:00:00", "column": 3, "label": "3"})",
      R"({"id": "c4", "num": "4", "time": "00:01:30:00", "column": 4, "label": "4"})"};
  ASSERT_NO_FATAL_FAILURE(
      start(test::show_settings(arena.osc_port(), "en", R"({"deckDelayMs": 0, "clearBeforeSwitch": true})", cues),
            rolling_wav(dir, {test::LtcSegment{0, 0, 10, 0, 1250, 0.02}})));
  ASSERT_TRUE(test::before_long(60s, [&] { return test::count_sent(arena, "/composition/columns/2/connect") == 1; }))
      << program->stderr_text();
  // Cue 3's row is the one below the playing row of cue 2.
  std::string error;
  const std::optional<test::Image> shot = test::capture_window_when(
      xvfb_->display(), window, [](const test::Image& img) { return playing_row(img).has_value(); }, 60s, &error);
  ASSERT_TRUE(shot) << error;
  test::RowOnScreen row = *playing_row(*shot);
  row.middle += test::kRowPitch;
  std::optional<test::Image> selected;
  ASSERT_NO_FATAL_FAILURE(test::select_field_text(xvfb_->display(), window, row.left + test::kTimeFieldFromRowEdge,
                                                  row.middle, false, selected));
  ASSERT_TRUE(test::type_text(xvfb_->display(), "00:00:10:00"));
  ASSERT_TRUE(test::press_keys(xvfb_->display(), {"Return"}));
  ASSERT_TRUE(test::before_long(20s, [&] { return stored_time("c3") == "00:00:10:00"; })) << stored_time("c3");
  std::this_thread::sleep_for(1500ms);
  end_program();

  const std::string log = show_log_text(dir / "logs");
  // The clear's press stands for its pulse (whose release follows 30 ms later).
  std::vector<std::string> sent;
  for (const test::OscDatagram& d : arena.datagrams()) {
    const std::optional<test::OscMessageSpec> m = d.decoded();
    ASSERT_TRUE(m);
    if (m->address != "/composition/disconnectall") {
      sent.push_back(m->address);
    } else if (m->args.size() == 1 && m->args[0] == test::OscValue(std::int32_t{1})) {
      sent.push_back("clear");
    }
  }
  const std::vector<std::string> want = {"clear",
                                         "/composition/decks/1/select",
                                         "/composition/columns/2/connect",
                                         "clear",
                                         "/composition/decks/1/select",
                                         "/composition/columns/2/connect",
                                         "/composition/decks/1/select",
                                         "/composition/columns/3/connect"};
  EXPECT_EQ(sent, want) << log;
}

// A clip and a column cue leave the playing scene, and its targets change,
// in every way the list can change (playing_scene.h).
TEST_F(ProgramLiveShow, ACueLeavingThePlayingSceneSendsTheSceneAgain) {
  pick_files_named_in_dir();
  ASSERT_NO_FATAL_FAILURE(
      start(test::scene_show_settings(arena.osc_port()), rolling_wav(dir, test::rolling_from_12s(180))));
  test::walk_list_changes_of_the_playing_scene(show_under_test("orvane-scene-list-changes"));
  end_program();
}

// Settings changed while a dropout plays the backup clip: the return takes
// the clip away where the loss put it (playing_scene.h). LTC 2 on, with its
// own timecode and no cues. Each dropout lasts 6 s: the steps taken during
// it are stored before the timecode comes back, on a busy machine too.
TEST_F(ProgramLiveShow, TheReturnTakesTheBackupClipAwayWhereTheLossPutIt) {
  test::write_file(dir / "ltc.wav", test::stereo_wav_bytes(test::loss_walk_timecode(2, 6)));
  ASSERT_NO_FATAL_FAILURE(start(test::scene_show_settings(arena.osc_port(), "", true), dir / "ltc.wav", false));
  test::walk_a_backup_clip_after_settings_changes(show_under_test("orvane-backup-clip"));
  end_program();
}

// A project opened while the show rolls, a new project, the same project
// again, with a clear before the column switch or without (playing_scene.h).
TEST_F(ProgramLiveShow, ANewProjectThenTheSameShowAgainSendNothing) {
  pick_files_named_in_dir();
  ASSERT_NO_FATAL_FAILURE(start(test::show_settings(arena.osc_port(), "en", R"({"deckDelayMs": 0})", {}),
                                rolling_wav(dir, test::rolling_from_12s(120))));
  test::walk_projects_opened_while_the_show_rolls(show_under_test("orvane-projects-opened"));
  end_program();
}

// A playing clip that leaves while nothing else is due is taken off its
// layer, however the list makes it leave; LTC 2's only cue too
// (playing_scene.h).
TEST_F(ProgramLiveShow, AClipLeavingWhileNothingElseIsDueIsTakenOffItsLayer) {
  test::write_file(dir / "ltc.wav", test::leaving_clip_wav_bytes());
  ASSERT_NO_FATAL_FAILURE(start(test::leaving_clip_settings(arena.osc_port()), dir / "ltc.wav"));
  test::walk_a_clip_leaving_while_nothing_is_due(show_under_test("orvane-leaving-clip"));
  end_program();
}

// Listening started again, in three ways, while a loss plays the backup
// clip: the first frames take the clip away and say so once, then send the
// scene (playing_scene.h).
TEST_F(ProgramLiveShow, ListeningStartedAgainDuringALossTakesTheBackupClipAway) {
  test::write_file(dir / "ltc.wav", test::restart_walk_wav_bytes());
  ASSERT_NO_FATAL_FAILURE(start(test::scene_show_settings(arena.osc_port()), dir / "ltc.wav"));
  test::walk_a_backup_clip_across_restarts_of_listening(show_under_test("orvane-restarts"));
  end_program();
}

// LTC 1's loss clears all, or plays the backup clip, while LTC 2 rolls; its
// return sends LTC 2's clip again (playing_scene.h).
class ProgramLiveShowOfTwoInputs : public ProgramLiveShow, public ::testing::WithParamInterface<bool> {};

TEST_P(ProgramLiveShowOfTwoInputs, TheReturnOfLtc1SendsAgainTheClipOfLtc2ItsLossCleared) {
  test::write_file(dir / "ltc.wav", test::other_input_loss_wav_bytes());
  ASSERT_NO_FATAL_FAILURE(start(test::other_input_loss_settings(arena.osc_port(), GetParam()), dir / "ltc.wav"));
  test::expect_the_return_to_send_the_other_inputs_clip_again(show_under_test("orvane-other-input"), GetParam());
  end_program();
}

INSTANTIATE_TEST_SUITE_P(OnLoss, ProgramLiveShowOfTwoInputs, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "BackupClip" : "ClearAll");
                         });

// Held clips on two decks brought back after the clear before every
// column, and the next column one frame later: no batch overtakes the one
// before it (playing_scene.h).
class ProgramLiveShowOfBatches : public ProgramLiveShow, public ::testing::WithParamInterface<bool> {};

TEST_P(ProgramLiveShowOfBatches, NoBatchOvertakesTheOneBeforeIt) {
  test::write_file(dir / "ltc.wav", test::batch_after_batch_wav_bytes(GetParam()));
  ASSERT_NO_FATAL_FAILURE(start(test::batch_after_batch_settings(arena.osc_port(), GetParam()), dir / "ltc.wav"));
  test::expect_each_batch_after_the_one_before(show_under_test("orvane-batches"));
  end_program();
}

INSTANTIATE_TEST_SUITE_P(AtTheRate, ProgramLiveShowOfBatches, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "DropFrame2997" : "Fps25");
                         });

}  // namespace
}  // namespace orvane
