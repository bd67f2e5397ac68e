#include "app/playing_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <variant>

#include "app/program.h"
#include "project/project_file.h"
#include "show/settings.h"
#include "support/fake_arena.h"
#include "support/screen_capture.h"
#include "support/temp_dir.h"

namespace orvane::test {

using namespace std::chrono_literals;

namespace {

constexpr double kLtcRate = 48000.0;

// A settings file with LTC 2 on: the key added last, before the object's
// closing brace.
std::string with_ltc2(std::string settings) {
  settings.insert(settings.rfind('}'), "  ,\"ltc2\": true\n");
  return settings;
}

std::vector<float> timecode_of(std::vector<LtcSegment> segments, double fps = 25.0) {
  LtcSignalPlan plan;
  plan.fps = fps;
  plan.segments = std::move(segments);
  return make_ltc_signal(plan).samples;
}

// Two channels of a WAV file at 48 kHz, the shorter made as long as the
// other with silence.
std::string stereo_wav(std::vector<float> one, std::vector<float> two) {
  const std::size_t frames = std::max(one.size(), two.size());
  one.resize(frames, 0.0f);
  two.resize(frames, 0.0f);
  std::vector<float> both;
  both.reserve(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    both.push_back(one[i]);
    both.push_back(two[i]);
  }
  return wav_file_bytes(both, 2, static_cast<unsigned>(kLtcRate), WavEncoding::Pcm16);
}

}  // namespace

std::vector<std::string> scene_show_cues() {
  return {R"({"id": "c1", "num": "1", "time": "00:00:05:00", "column": 1, "label": "1"})",
          R"({"id": "c2", "num": "2", "time": "00:00:10:00", "column": 2, "label": "2"})",
          R"({"id": "k", "num": "3", "time": "00:00:11:00", "action": "clip", "layer": 3, "column": 6, "label": "K"})",
          R"({"id": "h", "num": "4", "time": "00:00:11:00", "action": "clip", "layer": 4, "column": 2, "label": "H",)"
          R"( "hold": true})",
          R"({"id": "c3", "num": "5", "time": "00:05:00:00", "column": 3, "label": "3"})"};
}

std::string scene_show_settings(std::uint16_t port, const std::string& more_opts, bool ltc2) {
  std::string opts = R"({"deckDelayMs": 0, "lossTimeoutMs": 300, "lossAction": "backup", "backupLayer": 5, )"
                     R"("backupColumn": 6, "recoverAction": "refire")";
  if (!more_opts.empty()) opts += ", " + more_opts;
  std::string text = show_settings(port, "en", opts + "}", scene_show_cues());
  return ltc2 ? with_ltc2(std::move(text)) : text;
}

std::vector<LtcSegment> rolling_from_12s(int seconds) { return {LtcSegment{0, 0, 12, 0, seconds * 25, 0.02}}; }

namespace {

// The lengths of the loss walk's stretches of timecode after the first
// dropout (the return's re-fire and "On loss" set back) and after the
// second (Auto trigger on again, its re-fire, and the program's end long
// before the file plays again), in seconds.
constexpr int kBetweenDropouts = 5;
constexpr int kAfterDropouts = 40;

}  // namespace

LossWalkTimecode loss_walk_timecode(int lead, double gap) {
  // A dropout: LTC 1 silent for `gap` seconds, then on from where it would
  // have been.
  const int gap_frames = static_cast<int>(gap * 25.0);
  std::vector<LtcSegment> ltc1;
  int at = 12 * 25;  // frames since 00:00:00:00
  auto stretch = [&](int seconds, double silence_before) {
    ltc1.push_back(LtcSegment{0, 0, at / 25, at % 25, seconds * 25, silence_before});
    at += seconds * 25 + gap_frames;
  };
  stretch(lead, 0.02);
  stretch(kBetweenDropouts, gap);
  stretch(kAfterDropouts, gap);
  LtcSignalPlan plan;
  plan.fps = 25.0;
  plan.segments = std::move(ltc1);
  LossWalkTimecode timecode;
  timecode.ltc1 = make_ltc_signal(plan).samples;
  const double seconds = static_cast<double>(timecode.ltc1.size()) / kLtcRate;
  plan.segments = {LtcSegment{0, 0, 12, 0, static_cast<int>(seconds * 25.0) + 1, 0.02}};
  timecode.ltc2 = make_ltc_signal(plan).samples;
  timecode.ltc2.resize(timecode.ltc1.size(), 0.0f);
  return timecode;
}

std::string stereo_wav_bytes(const LossWalkTimecode& timecode) { return stereo_wav(timecode.ltc1, timecode.ltc2); }

namespace {

// ---- what reached the fake Arena

// A message as a line: its address, then each argument (a float with "f"
// before it), such as "/composition/layers/3/transition/duration f0". A
// pulse (a clear all, a layer's clear) is its press alone: its release 30 ms
// later lands wherever other messages let it.
std::vector<std::string> messages_told(const FakeArena& arena) {
  std::vector<std::string> told;
  for (const OscDatagram& d : arena.datagrams()) {
    const std::optional<OscMessageSpec> m = d.decoded();
    if (!m) {
      told.push_back("(not a message)");
      continue;
    }
    const bool pulse = m->address.ends_with("/disconnectall") || m->address.ends_with("/clear");
    if (pulse && m->args.size() == 1 && m->args[0] == OscValue(std::int32_t{0})) continue;
    std::string line = m->address;
    for (const OscValue& v : m->args) {
      line += ' ';
      if (const auto* i = std::get_if<std::int32_t>(&v)) {
        line += std::to_string(*i);
      } else if (const auto* f = std::get_if<float>(&v)) {
        char text[32];
        std::snprintf(text, sizeof text, "f%g", static_cast<double>(*f));
        line += text;
      } else if (const auto* s = std::get_if<std::string>(&v)) {
        line += '"' + *s + '"';
      } else {
        line += '?';
      }
    }
    told.push_back(std::move(line));
  }
  return told;
}

using Told = std::vector<std::string>;

// The messages of `parts`, one after the other.
Told in_order(std::initializer_list<Told> parts) {
  Told all;
  for (const Told& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

std::string deck_select(int deck) { return "/composition/decks/" + std::to_string(deck) + "/select 1"; }
Told column_of(int column, int deck = 1) {
  return {deck_select(deck), "/composition/columns/" + std::to_string(column) + "/connect 1"};
}
std::string cut_on(int layer) { return "/composition/layers/" + std::to_string(layer) + "/transition/duration f0"; }
Told clip_of(int layer, int slot) {
  return {deck_select(1), cut_on(layer),
          "/composition/layers/" + std::to_string(layer) + "/clips/" + std::to_string(slot) + "/connect 1"};
}
std::string layer_clear(int layer) { return "/composition/layers/" + std::to_string(layer) + "/clear 1"; }
// A clip taken off its layer: cut, then cleared.
Told taken_off(int layer) { return {cut_on(layer), layer_clear(layer)}; }
const std::string kClearAll = "/composition/disconnectall 1";
// The backup clip a loss plays, after the clear all.
Told backup_clip(int layer) {
  return {kClearAll, "/composition/layers/" + std::to_string(layer) + "/clips/6/connect 1"};
}

// The clips of the show on top of its columns: K, not held, goes again
// after a column; H, held, stays.
const Told kK = clip_of(3, 6);
const Told kH = clip_of(4, 2);
// The scene of 2 sent again, without and after a clear all (every clip
// cut first, then both on top).
const Told kScene = in_order({column_of(2), kK});
const Told kClearedScene = in_order({{cut_on(3), cut_on(4), kClearAll}, column_of(2), kK, kH});
// The whole scene fired anew: H too.
const Told kRefiredScene = in_order({column_of(2), kK, kH});

std::string lines_text(const Told& lines) {
  std::string text;
  for (const std::string& l : lines) text += "    " + l + "\n";
  return text;
}

std::string logs_text(const std::filesystem::path& logs) {
  std::string all;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(logs, ec)) all += read_file(e.path());
  return all;
}

// The settings file as the program last wrote it (read again while it is
// being replaced).
Settings stored_settings(const std::filesystem::path& file) {
  Settings last;
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (auto read = settings_from_json(read_file(file)); read.ok()) return *read;
    std::this_thread::sleep_for(20ms);
  }
  return last;
}

const Cue* stored_cue(const Settings& s, std::string_view label) {
  for (const Cue& c : s.cues) {
    if (c.label == label) return &c;
  }
  return nullptr;
}

// Where the rows of the show stand in the window, found once by the playing
// rows' bars: row `i` (in time order) is `i` pitches below the first row.
struct Rows {
  int left = 0;
  int first_middle = 0;
  int right = 0;
  int pitch = kRowPitch;

  int middle(int i) const { return first_middle + i * pitch; }
};

// A point the Advanced settings window covers (its title bar), in the
// window of 1240 × 840 with LTC 2 on or off, where nothing is drawn on the
// panel when it is closed.
constexpr int kInAdvancedSettings[2] = {900, 75};
// Where the window of 1240 × 840 without LTC 2 draws the Settings menu and
// its Advanced settings item.
constexpr int kSettingsMenu[2] = {106, 33};
constexpr int kAdvancedItem[2] = {146, 66};

// A walk through the window: its steps, each checked against what the fake
// Arena was told since the step before.
class SceneWalk {
 public:
  explicit SceneWalk(const ShowUnderTest& show) : show_(show) {}

  // Waits for the show's launch to play 2, K and H (rows 1 to 3 in time
  // order), then takes what it sent as told; finds the rows. Another show:
  // `playing` rows drawn playing, the first of them row `first_playing`,
  // next to each other, and `last` the launch's last message.
  bool start(std::size_t playing = 3, int first_playing = 1, const std::string& last = kH.back()) {
    std::string error;
    const std::optional<Image> shot = capture_window_when(
        show_.display, show_.window, [&](const Image& img) { return playing_rows(img).size() == playing; }, kDrawn,
        &error);
    if (!shot) {
      ADD_FAILURE() << "the launch's cues were not drawn playing: " << error << "\n" << logs_text(show_.logs);
      return false;
    }
    const std::vector<RowOnScreen> drawn = playing_rows(*shot);
    const RowOnScreen first = drawn.front();
    if (drawn.size() > 1) rows_.pitch = drawn[1].middle - first.middle;
    rows_.left = first.left;
    rows_.first_middle = first.middle - first_playing * rows_.pitch;
    // The playing row's outline, from the right.
    constexpr Pixel kWarn{0xF5, 0x4A, 0x21};
    for (int x = shot->width - 1; x > first.left && rows_.right == 0; --x) {
      if (shot->at(x, first.middle) == kWarn) rows_.right = x;
    }
    // What came after the launch's last message belongs to the steps.
    return told_until(last);
  }

  // Takes what was told up to `last` (the first such message) as told.
  bool told_until(const std::string& last) {
    std::size_t at = 0;
    auto came = [&] {
      const Told now = told();
      at = static_cast<std::size_t>(std::find(now.begin(), now.end(), last) - now.begin());
      return at < now.size();
    };
    if (!before_long(kDrawn, came)) {
      ADD_FAILURE() << "Arena was not told " << last << "\n" << lines_text(told()) << "  the log:\n" << log();
      return false;
    }
    seen_ = at + 1;
    return true;
  }

  // What came up to the start of the steps.
  Told told_at_start() const {
    const Told now = told();
    return Told(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, now.size())));
  }

  // The messages told since the last step are `want`, once as many came.
  bool expect(const std::string& step, const Told& want) {
    // Done once as many came, or the last of them as often as it is wanted
    // (so that a step that sent too little does not take the next one's).
    const auto complete = [&](const Told& now) {
      if (now.size() >= seen_ + want.size()) return true;
      const auto from = now.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, now.size()));
      return std::count(from, now.end(), want.back()) >= std::count(want.begin(), want.end(), want.back());
    };
    const auto until = std::chrono::steady_clock::now() + 20s;
    Told now = told();
    while (!complete(now) && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(10ms);
      now = told();
    }
    const Told got(now.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, now.size())), now.end());
    // The next step counts from here, also when this one failed.
    seen_ = now.size();
    if (got == want) return true;
    ADD_FAILURE() << step << ": Arena was told\n"
                  << lines_text(got) << "  in place of\n"
                  << lines_text(want) << "  the log:\n"
                  << logs_text(show_.logs);
    keep_picture(step);
    return false;
  }

  // After the last step: nothing more came.
  void expect_no_more(const std::string& after) {
    const Told now = told();
    const Told more(now.begin() + static_cast<std::ptrdiff_t>(std::min(seen_, now.size())), now.end());
    EXPECT_TRUE(more.empty()) << "after " << after << ", Arena was also told\n" << lines_text(more);
  }

  // The settings file once `done` holds of it; fails the step when it does
  // not in time.
  bool stored(const std::string& step, const std::function<bool(const Settings&)>& done) {
    if (before_long(kDrawn, [&] { return done(stored_settings(show_.settings)); })) return true;
    ADD_FAILURE() << step << ": not stored in time";
    keep_picture(step);
    return false;
  }

  bool log_holds(const std::string& text) {
    return before_long(kDrawn, [&] { return logs_text(show_.logs).find(text) != std::string::npos; });
  }
  bool log_holds_times(const std::string& text, std::size_t times, std::chrono::milliseconds wait = kDrawn) {
    return before_long(wait, [&] { return count_in_log(text) >= times; });
  }
  std::size_t count_in_log(const std::string& text) const {
    const std::string all = logs_text(show_.logs);
    std::size_t n = 0;
    for (std::size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size())) ++n;
    return n;
  }
  std::string log() const { return logs_text(show_.logs); }

  // ---- the operator's hands, each step sent in one go: the program takes
  // clicks and keys in the order they came, a click on what a click before
  // opened once it is drawn.

  bool steps(const std::vector<QuickStep>& steps) {
    const bool sent = quick_steps(show_.display, show_.window, steps, 2);
    const auto clicks = [](const QuickStep& s) {
      return s.kind == QuickStep::Kind::Click || s.kind == QuickStep::Kind::CtrlClick;
    };
    if (std::any_of(steps.begin(), steps.end(), clicks)) {
      last_click_ = std::chrono::steady_clock::now();
    }
    return sent;
  }
  static QuickStep click_at(int x, int y) { return QuickStep{QuickStep::Kind::Click, x, y, {}}; }
  static QuickStep keys(std::string names) { return QuickStep{QuickStep::Kind::Keys, 0, 0, std::move(names)}; }
  QuickStep on_row(int x_from_left, int row) const { return click_at(rows_.left + x_from_left, rows_.middle(row)); }

  bool click(int x, int y) { return steps({click_at(x, y)}); }
  // A time typed into row `row`'s time field, and Enter: a click, Ctrl+A
  // until the text shows selected (program.h), the time.
  bool type_time(int row, const std::string& time) {
    std::optional<Image> selected;
    select_field_text(show_.display, show_.window, rows_.left + kTimeFieldFromRowEdge, rows_.middle(row), false,
                      selected);
    last_click_ = std::chrono::steady_clock::now();
    if (!selected) {
      keep_picture("text not selected");
      return false;
    }
    std::string names;
    for (char c : time) names += c == ':' ? std::string(" colon") : std::string(" ") + c;
    return steps({keys(names), keys("Return")});
  }
  // A number typed into a number field of the row (a click puts it in edit,
  // its text selected), and Enter.
  bool type_number(int x_from_left, int row, const std::string& number) {
    return steps({on_row(x_from_left, row), QuickStep{QuickStep::Kind::Type, 0, 0, number}, keys("Return")});
  }
  // A drag of `dx` across a number field. Its press comes well past the
  // toolkit's double-click time after the last click: a press soon after a
  // click on the same spot (typing into the field just dragged) is a double
  // click, which puts the field in edit in place of dragging it.
  bool drag_at(int x, int y, int dx) {
    std::this_thread::sleep_until(last_click_ + 800ms);
    return drag_in_window(show_.display, show_.window, x, y, dx, 3);
  }
  bool drag(int x_from_left, int row, int dx) { return drag_at(rows_.left + x_from_left, rows_.middle(row), dx); }
  // The row's ×, and Enter on the question.
  bool delete_row(int row) {
    return steps({click_at(rows_.right - kDeleteFromRowRight, rows_.middle(row)), keys("Return")});
  }
  bool skip_row(int row) { return click(rows_.right - kSkipFromRowRight, rows_.middle(row)); }
  bool auto_trigger() { return click(kAutoTriggerSwitch[0], kAutoTriggerSwitch[1]); }
  // Ctrl+Z (`times` over) or Ctrl+Y with no field in edit.
  bool undo(int times = 1) {
    std::string names = "ctrl+z";
    for (int i = 1; i < times; ++i) names += " ctrl+z";
    return steps({click_at(kBelowRows[0], kBelowRows[1]), keys(names)});
  }
  // Auto trigger turned off, then Ctrl+Z.
  bool auto_trigger_then_undo() {
    return steps({click_at(kAutoTriggerSwitch[0], kAutoTriggerSwitch[1]), click_at(kBelowRows[0], kBelowRows[1]),
                  keys("ctrl+z")});
  }
  bool redo() { return steps({click_at(kBelowRows[0], kBelowRows[1]), keys("ctrl+y")}); }

  bool import_file(const std::filesystem::path& file, int cues) {
    const std::string imported = "Imported " + std::to_string(cues) + " cues";
    const std::size_t before = count_in_log(imported);
    show_.import_file(file);
    if (before_long(kDrawn, [&] { return count_in_log(imported) > before; })) return true;
    ADD_FAILURE() << "not imported: " << file << "\n" << log();
    return false;
  }

  // Clicks in the Advanced settings window (Settings, Advanced settings…),
  // then, once it is drawn, its ×; done once it is drawn closed. A click in
  // the frame after the one that took the × lands on the window still, and
  // a busy program draws the clicks sent in one go frames later: a picture
  // taken at once can show the window not yet opened.
  bool in_advanced_settings(const std::vector<std::pair<int, int>>& clicks) {
    std::vector<QuickStep> all = {click_at(kSettingsMenu[0], kSettingsMenu[1]),
                                  click_at(kAdvancedItem[0], kAdvancedItem[1])};
    for (const auto& [x, y] : clicks) all.push_back(click_at(x, y));
    return steps(all) && advanced_settings_drawn(true) && steps({click_at(1033, 91)}) &&
           advanced_settings_drawn(false);
  }
  bool advanced_settings_drawn(bool open) {
    std::string error;
    const auto drawn = [open](const Image& img) {
      return (img.at(kInAdvancedSettings[0], kInAdvancedSettings[1]) == kPanel) != open;
    };
    if (capture_window_when(show_.display, show_.window, drawn, kDrawn, &error)) return true;
    ADD_FAILURE() << "the Advanced settings window was not drawn " << (open ? "open: " : "closed: ") << error;
    keep_picture(open ? "Advanced settings not open" : "Advanced settings not closed");
    return false;
  }

  void keep_picture(const std::string& step) const {
    if (show_.pictures.empty()) return;
    std::string name = show_.prefix + "-";
    for (char c : step) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '-';
    if (const std::optional<Image> shot = capture_window(show_.display, show_.window, nullptr)) {
      shot->save_png((show_.pictures / (name + ".png")).string());
    }
  }

  const ShowUnderTest& show() const { return show_; }

 private:
  Told told() const { return messages_told(*show_.arena); }

  const ShowUnderTest& show_;
  Rows rows_;
  std::size_t seen_ = 0;
  std::chrono::steady_clock::time_point last_click_{};
};

// The cue file of the show with column cue 3 at the playing scene's time.
std::vector<std::string> show_with_3_joined() {
  std::vector<std::string> cues = scene_show_cues();
  cues.back() = R"({"id": "c3", "num": "5", "time": "00:00:10:00", "column": 3, "label": "3"})";
  return cues;
}

// From a row's left edge to the middle of its column (or clip slot) field.
constexpr int kColumnFromRowEdge = kLayerFromRowEdge + 58;

void column_cue_leaving_the_scene(SceneWalk& walk) {
  const ShowUnderTest& show = walk.show();
  // Rows in time order: 1, 2, K, H, 3; with 3 at the scene's time 1, 2, 3,
  // K, H.
  const Told joined = in_order({column_of(3), kK});

  ASSERT_TRUE(walk.type_time(4, "00:00:10:00"));
  ASSERT_TRUE(walk.expect("3 set to the scene's time", joined));
  ASSERT_TRUE(walk.undo());
  ASSERT_TRUE(walk.expect("3 moved back by Ctrl+Z", kScene));
  ASSERT_TRUE(walk.redo());
  ASSERT_TRUE(walk.expect("3 back in the scene by Ctrl+Y", joined));
  ASSERT_TRUE(walk.delete_row(2));
  ASSERT_TRUE(walk.expect("3 deleted", kScene));
  ASSERT_TRUE(walk.undo());
  ASSERT_TRUE(walk.expect("3's deletion undone", joined));
  ASSERT_TRUE(walk.skip_row(2));
  ASSERT_TRUE(walk.expect("3 skipped", kScene));
  ASSERT_TRUE(walk.undo());
  ASSERT_TRUE(walk.expect("3's skip undone", joined));

  // Auto trigger off: 3 leaves with nothing sent; on again, the scene.
  ASSERT_TRUE(walk.auto_trigger_then_undo());
  ASSERT_TRUE(walk.stored("3 moved back while Auto trigger is off", [](const Settings& s) {
    const Cue* c3 = stored_cue(s, "3");
    return !s.opts.armed && c3 && c3->time == "00:05:00:00";
  }));
  ASSERT_TRUE(walk.auto_trigger());
  ASSERT_TRUE(walk.expect("Auto trigger on after 3 left", kScene));

  // A new column or deck of the playing 2, and its undo: at once, the clips
  // on top.
  ASSERT_TRUE(walk.type_number(kColumnFromRowEdge, 1, "4"));
  ASSERT_TRUE(walk.expect("2's column typed as 4", in_order({column_of(4), kK})));
  ASSERT_TRUE(walk.undo());
  ASSERT_TRUE(walk.expect("2's column back to 2", kScene));
  ASSERT_TRUE(walk.type_number(kDeckFromRowLeft, 1, "2"));
  ASSERT_TRUE(walk.expect("2's deck typed as 2", in_order({column_of(2, 2), kK})));
  ASSERT_TRUE(walk.undo());
  ASSERT_TRUE(walk.expect("2's deck back to 1", kScene));

  // An import that brings 3 in, and its undo.
  if (show.import_file) {
    const std::filesystem::path file = show.files / "joined.json";
    write_cue_file(file, show_with_3_joined());
    ASSERT_TRUE(walk.import_file(file, 5));
    ASSERT_TRUE(walk.expect("3 brought in by an import", joined));
    ASSERT_TRUE(walk.undo());
    ASSERT_TRUE(walk.expect("the import undone", kScene));
  }

  // With a clear all before every column switch: the clear, then the whole
  // scene, every clip on top.
  ASSERT_TRUE(walk.in_advanced_settings({{424, 219}}));  // Clear all before switching column
  ASSERT_TRUE(walk.stored("Clear all before switching column",
                          [](const Settings& s) { return s.opts.clearBeforeSwitch; }));
  ASSERT_TRUE(walk.type_time(4, "00:00:10:00"));
  ASSERT_TRUE(walk.expect("3 set to the scene's time, a clear before the switch",
                          in_order({{cut_on(3), cut_on(4), kClearAll}, column_of(2), column_of(3), kK, kH})));
  ASSERT_TRUE(walk.undo());
  ASSERT_TRUE(walk.expect("3 moved back by Ctrl+Z, a clear before the switch", kClearedScene));
}

void playing_clip_leaving_its_layer(SceneWalk& walk) {
  const ShowUnderTest& show = walk.show();
  // Rows in time order: 1, 2, K, H, 3. K is taken off its layer, then the
  // column of 2 is sent again.
  const Told k_gone = in_order({taken_off(3), column_of(2)});

  ASSERT_TRUE(walk.delete_row(2));
  ASSERT_TRUE(walk.expect("K deleted", k_gone));
  ASSERT_TRUE(walk.undo());
  ASSERT_TRUE(walk.expect("K's deletion undone", kK));
  ASSERT_TRUE(walk.skip_row(2));
  ASSERT_TRUE(walk.expect("K skipped", k_gone));
  ASSERT_TRUE(walk.undo());
  ASSERT_TRUE(walk.expect("K's skip undone", kK));

  // Moved to another layer: K is taken off layer 3, the column sent again,
  // K goes on top where it now is; nothing on the layers a drag passes.
  ASSERT_TRUE(walk.type_number(kLayerFromRowEdge, 2, "5"));
  ASSERT_TRUE(walk.expect("K's layer typed as 5", in_order({k_gone, clip_of(5, 6)})));
  ASSERT_TRUE(walk.undo());
  ASSERT_TRUE(walk.expect("K's layer back to 3", in_order({taken_off(5), kScene})));
  ASSERT_TRUE(walk.drag(kLayerFromRowEdge, 2, 80));
  std::uint32_t layer = 3;
  ASSERT_TRUE(walk.stored("K's layer dragged", [&](const Settings& s) {
    const Cue* k = stored_cue(s, "K");
    layer = k ? k->layer : 3;
    return layer != 3;
  }));
  ASSERT_GE(layer, 5u) << "dragged across more than one number, past H's layer";
  ASSERT_TRUE(walk.expect("K's layer dragged to " + std::to_string(layer),
                          in_order({k_gone, clip_of(static_cast<int>(layer), 6)})));
  ASSERT_TRUE(walk.undo());
  ASSERT_TRUE(walk.expect("K's layer back to 3 again", in_order({taken_off(static_cast<int>(layer)), kScene})));

  // Left out of an imported file, and the import undone.
  if (show.import_file) {
    std::vector<std::string> without_k = scene_show_cues();
    without_k.erase(without_k.begin() + 2);
    const std::filesystem::path file = show.files / "without-k.json";
    write_cue_file(file, without_k);
    ASSERT_TRUE(walk.import_file(file, 4));
    ASSERT_TRUE(walk.expect("K left out of an import", k_gone));
    ASSERT_TRUE(walk.undo());
    ASSERT_TRUE(walk.expect("the import without K undone", kK));
  }

  // A new slot: at once; dragged, once at the release. A nudge of K's time
  // sends nothing, nor does its undo; the slots' undos send K again.
  ASSERT_TRUE(walk.type_number(kColumnFromRowEdge, 2, "8"));
  ASSERT_TRUE(walk.expect("K's slot typed as 8", clip_of(3, 8)));
  ASSERT_TRUE(walk.drag(kColumnFromRowEdge, 2, 40));
  std::uint32_t slot = 8;
  ASSERT_TRUE(walk.stored("K's slot dragged", [&](const Settings& s) {
    const Cue* k = stored_cue(s, "K");
    slot = k ? k->column : 8;
    return slot != 8;
  }));
  ASSERT_TRUE(walk.expect("K's slot dragged to " + std::to_string(slot), clip_of(3, static_cast<int>(slot))));
  ASSERT_TRUE(walk.type_time(2, "00:00:11:05"));
  ASSERT_TRUE(walk.stored("K nudged", [](const Settings& s) {
    const Cue* k = stored_cue(s, "K");
    return k && k->time == "00:00:11:05";
  }));
  ASSERT_TRUE(walk.undo(2));
  ASSERT_TRUE(walk.expect("K's nudge and dragged slot undone", clip_of(3, 8)));
  ASSERT_TRUE(walk.undo());
  ASSERT_TRUE(walk.expect("K's typed slot undone", kK));

  // The held H too is taken off its layer, then the scene sent again.
  ASSERT_TRUE(walk.delete_row(3));
  ASSERT_TRUE(walk.expect("H deleted", in_order({taken_off(4), kScene})));
  EXPECT_TRUE(walk.log_holds("[LTC] H no longer playing → clear layer 4")) << walk.log();
  ASSERT_TRUE(walk.undo());
  ASSERT_TRUE(walk.expect("H's deletion undone", kH));
}

// Where the window of 1240 × 840 with LTC 2 on (a taller input panel, all
// drawn a little smaller to fit) draws, listening, the Auto trigger switch,
// the Settings menu and its Advanced settings item, and in the Advanced
// settings window the backup layer field, the "On loss" picker and, opened,
// its "Clear all" and "Play a backup clip".
constexpr int kAutoTriggerWithLtc2[2] = {1196, 138};
// Before listening, the row through the input panel's Start listening
// button, the stretch of it where the button is, and its fill (the accent,
// #7CF2C8, lighter under the pointer).
constexpr int kStartListeningRow = 226;
constexpr int kStartListeningFrom = 700;
constexpr int kStartListeningTo = 1000;
constexpr Pixel kStartButtonFill{0x7C, 0xF2, 0xC8};
constexpr Pixel kStartButtonHovered{0x8C, 0xF4, 0xCF};

// The middle of the Start listening button on its row, found by its fill:
// the first frame, laid out before the window's zoom is known, draws it a
// few points right of where it then stays.
std::optional<int> start_button_middle(const Image& img) {
  int left = -1;
  int right = -1;
  for (int x = kStartListeningFrom; x < std::min(img.width, kStartListeningTo); ++x) {
    const Pixel p = img.at(x, kStartListeningRow);
    if (!(p == kStartButtonFill) && !(p == kStartButtonHovered)) continue;
    if (left < 0) left = x;
    right = x;
  }
  // At least 96 points wide, a little less at the window's zoom.
  if (left < 0 || right - left < 80) return std::nullopt;
  return (left + right) / 2;
}
constexpr int kSettingsMenuWithLtc2[2] = {99, 32};
constexpr int kAdvancedItemWithLtc2[2] = {140, 64};
constexpr int kBackupLayerField[2] = {719, 419};
constexpr int kOnLossPicker[2] = {515, 419};
constexpr int kClearAllEntry[2] = {427, 494};
constexpr int kBackupClipEntry[2] = {459, 517};

}  // namespace

void walk_list_changes_of_the_playing_scene(const ShowUnderTest& show) {
  SceneWalk walk(show);
  ASSERT_TRUE(walk.start());
  playing_clip_leaving_its_layer(walk);
  if (testing::Test::HasFatalFailure()) return;
  column_cue_leaving_the_scene(walk);
  if (testing::Test::HasFatalFailure()) return;
  walk.expect_no_more("the last step");
}

void walk_a_backup_clip_after_settings_changes(const ShowUnderTest& show) {
  SceneWalk walk(show);
  using Step = std::vector<QuickStep>;
  auto at = [](const int (&place)[2]) { return SceneWalk::click_at(place[0], place[1]); };
  // The file plays from its start from here on, whenever the program came up:
  // Start listening is clicked once the window has settled on its layout.
  std::string error;
  const std::optional<Image> before = capture_settled_window(
      show.display, show.window, 600ms, kDrawn, &error,
      [](const Image& img) { return start_button_middle(img).has_value(); });
  const std::optional<int> start_button = before ? start_button_middle(*before) : std::nullopt;
  if (!start_button) {
    walk.keep_picture("no Start listening button");
    FAIL() << "no Start listening button on the row at y " << kStartListeningRow << ": " << error << "\n"
           << walk.log();
  }
  ASSERT_TRUE(walk.steps({SceneWalk::click_at(*start_button, kStartListeningRow)}));
  ASSERT_TRUE(walk.start());
  // The window stays open through the walk, the Auto trigger switch beside it.
  ASSERT_TRUE(walk.steps({at(kSettingsMenuWithLtc2), at(kAdvancedItemWithLtc2)}));
  const std::string refire = "LTC restored → re-fire the current cue";
  // Stored before the timecode came back, the returns so far being `returns`.
  auto stored_while_lost = [&](const std::string& step, const std::function<bool(const Settings&)>& done,
                               std::size_t returns) {
    if (!walk.stored(step, done)) return false;
    const std::size_t back = walk.count_in_log("LTC restored");
    EXPECT_EQ(back, returns) << step << ": the timecode came back before the change was stored";
    return back == returns;
  };

  // 1. During the loss the backup layer typed as 9 (a click with Ctrl held
  // puts the field in edit, its text selected: a double click is told by
  // the program's frames, which come slowly on a busy machine) and "On loss"
  // set to "Clear all".
  ASSERT_TRUE(walk.expect("the first dropout", backup_clip(5)));
  ASSERT_TRUE(walk.log_holds("LTC lost → clear all, backup clip layer 5 slot 6")) << walk.log();
  ASSERT_TRUE(walk.steps(Step{QuickStep{QuickStep::Kind::CtrlClick, kBackupLayerField[0], kBackupLayerField[1], {}},
                              QuickStep{QuickStep::Kind::Type, 0, 0, "9"}, SceneWalk::keys("Return"),
                              at(kOnLossPicker), at(kClearAllEntry)}));
  ASSERT_TRUE(stored_while_lost("the backup layer typed as 9, On loss set to Clear all", [](const Settings& s) {
    return s.opts.backupLayer == 9 && s.opts.lossAction == LossAction::ClearAll;
  }, 0));
  ASSERT_TRUE(walk.expect("the first return", in_order({{layer_clear(5)}, kRefiredScene})));
  EXPECT_EQ(walk.count_in_log(refire), 1u) << walk.log();
  ASSERT_TRUE(walk.steps(Step{at(kOnLossPicker), at(kBackupClipEntry)}));
  ASSERT_TRUE(walk.stored("On loss set back to the backup clip", [](const Settings& s) {
    return s.opts.lossAction == LossAction::Backup;
  }));
  ASSERT_EQ(walk.count_in_log("LTC lost → "), 1u) << "the timecode stopped again before On loss was set back\n"
                                                  << walk.log();

  // 2. Auto trigger off and the backup layer dragged away from 9 during the
  // loss; the return while off; Auto trigger on.
  ASSERT_TRUE(walk.expect("the second dropout", backup_clip(9)));
  ASSERT_TRUE(walk.steps(Step{at(kAutoTriggerWithLtc2)}));
  ASSERT_TRUE(walk.drag_at(kBackupLayerField[0], kBackupLayerField[1], -60));
  ASSERT_TRUE(stored_while_lost("Auto trigger off, the backup layer dragged", [&](const Settings& s) {
    return !s.opts.armed && s.opts.backupLayer != 9;
  }, 1));
  ASSERT_TRUE(walk.log_holds("LTC restored (Auto trigger is off: recovery action not sent)")) << walk.log();
  ASSERT_TRUE(walk.steps(Step{at(kAutoTriggerWithLtc2)}));
  ASSERT_TRUE(walk.expect("Auto trigger on after the second return", in_order({{layer_clear(9)}, kRefiredScene})));
  EXPECT_TRUE(walk.log_holds("Auto trigger on → re-fire what the LTC loss cleared")) << walk.log();

  // LTC 2, which sent nothing, had nothing to send again: its next frames
  // (one every 40 ms, beside LTC 1's) said nothing of it.
  std::this_thread::sleep_for(200ms);
  const std::string log = walk.log();
  EXPECT_EQ(log.find("LTC 2 · Auto trigger on"), std::string::npos) << log;
  EXPECT_EQ(walk.count_in_log("Auto trigger on → re-fire what the LTC loss cleared"), 1u) << log;
  walk.expect_no_more("the second return");
}

void walk_projects_opened_while_the_show_rolls(const ShowUnderTest& show) {
  // The projects, sending to the fake Arena (a project holds its address).
  const std::uint16_t port = show.arena->osc_port();
  auto project = [&](const std::string& name, const std::string& more_opts, bool column_4) {
    std::string settings = scene_show_settings(port, more_opts);
    if (column_4) {
      const std::string two = R"("time": "00:00:10:00", "column": 2)";
      settings.replace(settings.find(two), two.size(), R"("time": "00:00:10:00", "column": 4)");
    }
    const auto read = settings_from_json(settings);
    EXPECT_TRUE(read.ok());
    const std::filesystem::path file = show.files / name;
    EXPECT_TRUE(save_project(file, show_from_settings(*read)).ok());
    return file;
  };
  const std::filesystem::path a = project("A.orvs", "", false);
  const std::filesystem::path c = project("C.orvs", R"("clearBeforeSwitch": true)", false);
  const std::filesystem::path b = project("B.orvs", R"("clearBeforeSwitch": true)", true);
  ASSERT_FALSE(testing::Test::HasFailure());

  SceneWalk walk(show);
  // Opened, once its cues are the settings'; a new project, once it has
  // none. The timecode's next frames (one every 40 ms) pass while the test
  // looks.
  auto opened = [&](const std::filesystem::path& file, std::size_t cues) {
    show.open_project(file);
    return walk.stored("opened " + file.filename().string(), [&](const Settings& s) {
      return s.project && s.project->filename() == file.filename() && s.cues.size() == cues;
    });
  };
  auto new_project = [&] {
    return walk.steps({SceneWalk::click_at(kBelowRows[0], kBelowRows[1]), SceneWalk::keys("ctrl+n")}) &&
           walk.stored("a new project", [](const Settings& s) { return !s.project && s.cues.empty(); });
  };
  ASSERT_TRUE(opened(a, 5));
  ASSERT_TRUE(walk.start());
  EXPECT_EQ(walk.told_at_start(), kRefiredScene) << "A opened: its scene, every clip";
  ASSERT_TRUE(new_project());
  ASSERT_TRUE(opened(a, 5));
  ASSERT_TRUE(opened(c, 5));
  ASSERT_TRUE(new_project());
  ASSERT_TRUE(opened(c, 5));
  ASSERT_TRUE(opened(b, 5));
  // Nothing came before B's scene.
  ASSERT_TRUE(walk.expect("B opened", in_order({{cut_on(3), cut_on(4), kClearAll}, column_of(4), kK, kH})));
  walk.expect_no_more("B opened");
}

// ---- a playing clip leaving while nothing else is due

std::string leaving_clip_settings(std::uint16_t port) {
  return with_ltc2(show_settings(
      port, "en", R"({"deckDelayMs": 0})",
      {R"({"id": "k", "num": "1", "time": "00:00:05:00", "action": "clip", "layer": 3, "column": 4, "label": "K"})",
       R"({"id": "m", "num": "2", "time": "00:00:06:00", "action": "clip", "layer": 6, "column": 2, "label": "M",)"
       R"( "ltc": 2})",
       R"({"id": "c3", "num": "3", "time": "00:03:00:00", "column": 3, "label": "3"})"}));
}

std::string leaving_clip_wav_bytes() {
  const std::vector<float> timecode = timecode_of({LtcSegment{0, 0, 4, 0, 100 * 25, 0.02}});
  return stereo_wav(timecode, timecode);
}

void walk_a_clip_leaving_while_nothing_is_due(const ShowUnderTest& show) {
  SceneWalk walk(show);
  const Told k = clip_of(3, 4);
  const Told m = clip_of(6, 2);
  // Rows in time order: K, M, 3; K and M play.
  ASSERT_TRUE(walk.start(2, 0, m.back()));
  EXPECT_EQ(walk.told_at_start(), in_order({k, m}));
  // Each step is checked, also when one before it failed.
  const Told k_gone = taken_off(3);

  // Moved past the timecode (rows M, K, 3 then), typed back (K, M, 3), and
  // that undone.
  ASSERT_TRUE(walk.type_time(0, "00:02:00:00"));
  walk.expect("K moved to 00:02:00:00", k_gone);
  ASSERT_TRUE(walk.type_time(1, "00:00:05:00"));
  walk.expect("K's time typed back as 00:00:05:00", k);
  ASSERT_TRUE(walk.undo());
  walk.expect("K's time typed back undone", k_gone);
  ASSERT_TRUE(walk.undo());
  walk.expect("K's move undone", k);

  ASSERT_TRUE(walk.delete_row(0));
  walk.expect("K deleted", k_gone);
  ASSERT_TRUE(walk.undo());
  walk.expect("K's deletion undone", k);
  ASSERT_TRUE(walk.skip_row(0));
  walk.expect("K skipped", k_gone);
  ASSERT_TRUE(walk.undo());
  walk.expect("K's skip undone", k);

  // LTC 2's only cue.
  ASSERT_TRUE(walk.delete_row(1));
  walk.expect("M deleted", taken_off(6));
  ASSERT_TRUE(walk.undo());
  walk.expect("M's deletion undone", m);

  std::this_thread::sleep_for(300ms);
  walk.expect_no_more("M's deletion undone");
  const std::string log = walk.log();
  EXPECT_EQ(walk.count_in_log("[LTC] K no longer playing → clear layer 3"), 4u) << log;
  EXPECT_EQ(walk.count_in_log("LTC 2 · [LTC] M no longer playing → clear layer 6"), 1u) << log;
  EXPECT_EQ(walk.count_in_log("no longer playing"), 5u) << log;
  // The timecode reached neither K's new time nor 3's, nor the file's end.
  EXPECT_EQ(walk.count_in_log("Timecode jump"), 0u) << "the walk outlasted the file of timecode\n" << log;
}

// ---- the backup clip across a restart of listening

namespace {

// How long LTC 1's timecode runs after each start of listening before it
// stops, in seconds: the first frames' messages, and after the last restart
// Auto trigger off and on again, come well before the loss.
constexpr int kRestartWalkTimecode = 6;

// Where the window of 1240 × 840, listening to a stereo file ("Left (1)")
// without LTC 2, draws the Stop listening button (Start listening, once
// stopped), the frame rate picker and, opened, its "Auto detect"; in the
// Advanced settings window, "Second LTC input".
constexpr int kListeningButton[2] = {808, 204};
constexpr int kFrameRatePicker[2] = {465, 204};
constexpr int kAutoDetectEntry[2] = {455, 236};
constexpr int kSecondLtcInput[2] = {424, 289};

}  // namespace

std::string restart_walk_wav_bytes() {
  std::vector<float> ltc1 = timecode_of({LtcSegment{0, 0, 12, 0, kRestartWalkTimecode * 25, 0.02}});
  // Silent far longer than the walk's steps during a loss.
  ltc1.resize(ltc1.size() + static_cast<std::size_t>(40 * kLtcRate), 0.0f);
  return stereo_wav(std::move(ltc1), {});
}

void walk_a_backup_clip_across_restarts_of_listening(const ShowUnderTest& show) {
  SceneWalk walk(show);
  auto at = [](const int (&place)[2]) { return SceneWalk::click_at(place[0], place[1]); };
  ASSERT_TRUE(walk.start());
  const std::string listening = "Listening: ";
  // Listening started once more than `starts` times by now.
  auto started_again = [&](std::size_t starts) {
    if (walk.log_holds_times(listening, starts + 1)) return true;
    ADD_FAILURE() << "listening did not start again\n" << walk.log();
    return false;
  };
  struct Restart {
    const char* how;
    std::function<bool()> restart;
  };
  const Restart restarts[] = {
      {"Stop listening, then Start listening",
       [&] {
         const std::size_t starts = walk.count_in_log(listening);
         return walk.steps({at(kListeningButton)}) && walk.log_holds("Stopped listening") &&
                walk.steps({at(kListeningButton)}) && started_again(starts);
       }},
      {"the frame rate set to Auto detect",
       [&] {
         const std::size_t starts = walk.count_in_log(listening);
         return walk.steps({at(kFrameRatePicker), at(kAutoDetectEntry)}) &&
                walk.stored("the frame rate set to Auto detect",
                            [](const Settings& s) { return s.fps == FpsMode::Auto; }) &&
                started_again(starts);
       }},
      // The Advanced settings window stays open, clear of the Auto trigger
      // switch of the window with LTC 2 on.
      {"Second LTC input ticked",
       [&] {
         const std::size_t starts = walk.count_in_log(listening);
         return walk.steps({at(kSettingsMenu), at(kAdvancedItem), at(kSecondLtcInput)}) &&
                walk.stored("Second LTC input ticked", [](const Settings& s) { return s.ltc2; }) &&
                started_again(starts);
       }},
  };
  const std::string taken_off = "Listening again → backup clip taken off layer 5";
  std::size_t losses = 0;
  for (const Restart& r : restarts) {
    SCOPED_TRACE(r.how);
    ++losses;
    ASSERT_TRUE(walk.expect(std::string("the loss before ") + r.how, backup_clip(5)));
    ASSERT_TRUE(r.restart());
    // The backup clip taken away, then the whole scene anew.
    walk.expect(std::string("the first frames after ") + r.how, in_order({{layer_clear(5)}, kRefiredScene}));
    EXPECT_TRUE(walk.log_holds_times(taken_off, losses, 2s)) << walk.log();
  }

  // Auto trigger off and on again, with LTC 2 on: nothing was cleared that
  // the loss left to re-fire.
  ASSERT_TRUE(walk.steps({at(kAutoTriggerWithLtc2)}));
  ASSERT_TRUE(walk.stored("Auto trigger off", [](const Settings& s) { return !s.opts.armed; }));
  ASSERT_TRUE(walk.steps({at(kAutoTriggerWithLtc2)}));
  ASSERT_TRUE(walk.stored("Auto trigger on again", [](const Settings& s) { return s.opts.armed; }));
  // Frames (one every 40 ms) pass with Auto trigger on.
  std::this_thread::sleep_for(500ms);
  walk.expect_no_more("Auto trigger off and on again");
  const std::string log = walk.log();
  EXPECT_EQ(walk.count_in_log("LTC lost → "), losses) << "the timecode stopped before Auto trigger was on again\n"
                                                      << log;
  EXPECT_EQ(walk.count_in_log(taken_off), losses) << log;
  EXPECT_EQ(walk.count_in_log("re-fire what the LTC loss cleared"), 0u) << log;
}

// ---- the other input's clips after a clearing loss

std::string other_input_loss_settings(std::uint16_t port, bool with_backup_clip) {
  const std::string opts = std::string(R"({"deckDelayMs": 0, "lossTimeoutMs": 300, "lossAction": ")") +
                           (with_backup_clip ? "backup" : "clearAll") +
                           R"(", "backupLayer": 5, "backupColumn": 6, "recoverAction": "refire"})";
  return with_ltc2(show_settings(
      port, "en", opts,
      {R"({"id": "c1", "num": "1", "time": "00:00:05:00", "column": 1, "label": "1"})",
       R"({"id": "m1", "num": "2", "time": "00:00:05:00", "action": "clip", "layer": 7, "column": 3, "label": "M1",)"
       R"( "ltc": 2})"}));
}

std::string other_input_loss_wav_bytes() {
  return stereo_wav(timecode_of({LtcSegment{0, 0, 10, 0, 2 * 25, 0.02}, LtcSegment{0, 0, 15, 0, 20 * 25, 3.0}}),
                    timecode_of({LtcSegment{0, 0, 10, 0, 26 * 25, 0.02}}));
}

void expect_the_return_to_send_the_other_inputs_clip_again(const ShowUnderTest& show, bool with_backup_clip) {
  SceneWalk walk(show);
  const Told m1 = clip_of(7, 3);
  const Told loss = with_backup_clip ? backup_clip(5) : Told{kClearAll};
  ASSERT_TRUE(walk.told_until(loss.back()));
  // Each input's launch, in either order, then LTC 1's loss.
  const Told launch = walk.told_at_start();
  EXPECT_TRUE(launch == in_order({column_of(1), m1, loss}) || launch == in_order({m1, column_of(1), loss}))
      << lines_text(launch);
  // LTC 1's return: its backup clip taken away, its scene; then, at LTC 2's
  // next frame, LTC 2's clip.
  const Told backup_taken_away = with_backup_clip ? Told{layer_clear(5)} : Told{};
  walk.expect("LTC 1's return", in_order({backup_taken_away, column_of(1), m1}));
  // LTC 2's next frames (one every 40 ms) send nothing more: layer 7 ends
  // with M1.
  std::this_thread::sleep_for(500ms);
  walk.expect_no_more("LTC 1's return");
  const std::string log = walk.log();
  EXPECT_EQ(walk.count_in_log("LTC restored → re-fire the current cue"), 1u) << log;
  EXPECT_EQ(walk.count_in_log("LTC 2 · LTC 1 restored → re-fire what its loss cleared"), 1u) << log;
}

// ---- batch after batch

namespace {

// Columns B (column 1) at whole seconds from 00:00:12:00 to 00:00:15:00,
// each followed one frame later by C (column 2).
constexpr int kFirstBatchPair = 12;
constexpr int kBatchPairs = 4;

}  // namespace

std::string batch_after_batch_settings(std::uint16_t port, bool drop_frame) {
  std::vector<std::string> cues = {
      R"({"id": "h1", "num": "1", "time": "00:00:10:00", "action": "clip", "deck": 1, "layer": 2, "column": 3,)"
      R"( "label": "H1", "hold": true})",
      R"({"id": "h2", "num": "2", "time": "00:00:10:05", "action": "clip", "deck": 2, "layer": 3, "column": 4,)"
      R"( "label": "H2", "hold": true})"};
  for (int i = 0; i < kBatchPairs; ++i) {
    const std::string second = std::to_string(kFirstBatchPair + i);
    const std::string n = std::to_string(3 + 2 * i);
    cues.push_back(R"({"id": "b)" + second + R"(", "num": ")" + n + R"(", "time": "00:00:)" + second +
                   R"(:00", "deck": 1, "column": 1, "label": "B"})");
    cues.push_back(R"({"id": "c)" + second + R"(", "num": ")" + std::to_string(4 + 2 * i) + R"(", "time": "00:00:)" +
                   second + R"(:01", "deck": 1, "column": 2, "label": "C"})");
  }
  std::string text = show_settings(port, "en", R"({"deckDelayMs": 60, "clearBeforeSwitch": true})", cues);
  if (drop_frame) {
    const std::string fps = R"("fps": "25")";
    text.replace(text.find(fps), fps.size(), R"("fps": "30")");
  }
  return text;
}

std::string batch_after_batch_wav_bytes(bool drop_frame) {
  const double fps = drop_frame ? 29.97 : 25.0;
  // From 00:00:11:00 to 00:00:30:00: long past the last batch, so that the
  // file does not play again from its start (a jump back) while they go
  // out.
  const int frames = 19 * (drop_frame ? 30 : 25);
  return wav_file_bytes(timecode_of({LtcSegment{0, 0, 11, 0, frames, 0.02}}, fps), 1, static_cast<unsigned>(kLtcRate),
                        WavEncoding::Pcm16);
}

void expect_each_batch_after_the_one_before(const ShowUnderTest& show) {
  SceneWalk walk(show);
  const std::string h1 = clip_of(2, 3).back();
  const std::string h2 = clip_of(3, 4).back();
  // The launch's batch, then a batch for each column: each ends with H2.
  const std::size_t batches = 1 + 2 * kBatchPairs;
  const auto all_came = [&] {
    const Told told = messages_told(*show.arena);
    return static_cast<std::size_t>(std::count(told.begin(), told.end(), h2)) >= batches;
  };
  ASSERT_TRUE(before_long(kDrawn, all_came)) << lines_text(messages_told(*show.arena)) << "  the log:\n" << walk.log();
  // The last batch's releases.
  std::this_thread::sleep_for(300ms);
  const Told told = messages_told(*show.arena);

  // Arena connects on the deck selected last: each connect must find its
  // own deck there. From one clear before a column to the next, one batch
  // whole: the column, then the held clips back on top.
  std::vector<std::string> faults;
  int deck = 0;
  std::vector<Told> connects(1);
  for (std::size_t i = 0; i < told.size(); ++i) {
    const std::string& m = told[i];
    if (m.starts_with("/composition/decks/")) deck = std::stoi(m.substr(std::string("/composition/decks/").size()));
    if (m == kClearAll) connects.emplace_back();
    if (!m.ends_with("/connect 1")) continue;
    connects.back().push_back(m);
    if (deck != (m == h2 ? 2 : 1)) {
      faults.push_back(std::to_string(i) + ": " + m + " went to deck " + std::to_string(deck));
    }
  }
  if (connects.size() != batches) faults.push_back(std::to_string(connects.size() - 1) + " clears before a column");
  for (std::size_t b = 0; b < connects.size(); ++b) {
    const std::string column = b % 2 == 1 ? "/composition/columns/1/connect 1" : "/composition/columns/2/connect 1";
    const Told want = b == 0 ? Told{h1, h2} : Told{column, h1, h2};
    if (connects[b] == want) continue;
    std::string got;
    for (const std::string& m : connects[b]) got += " " + m;
    faults.push_back("batch " + std::to_string(b) + " connected" + got);
  }
  std::string said;
  for (const std::string& f : faults) said += "  " + f + "\n";
  EXPECT_TRUE(faults.empty()) << said << "Arena was told (a pulse's press alone):\n" << lines_text(told);
}

}  // namespace orvane::test
