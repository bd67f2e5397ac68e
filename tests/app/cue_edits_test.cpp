// The cue table's rules without drawing: what a row shows (opacity, passed,
// countdown, deck and end texts) and how its commands change the show (undo
// steps and their merging, re-sorting, the show lock, adding and deleting).

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>

#include "app/cue_edits.h"
#include "app/cue_list_edit.h"
#include "app/cue_fields.h"
#include "app/cue_rig.h"
#include "i18n/tr.h"
#include "util/utf8.h"
#include "worker/worker.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::CueRig;
using test::make_cue;

// English texts for the duration of a test.
class English {
 public:
  English() : saved_(current_language()) { set_language(Language::English); }
  ~English() { set_language(saved_); }

 private:
  Language saved_;
};

RowCommand edit(const std::string& key) { return RowCommand{RowCommand::Edit{key}}; }
RowCommand edit_time(const std::string& key) { return RowCommand{RowCommand::EditTime{key}}; }

WorkerStatus status_at(std::size_t input, Timecode tc, bool drop_frame = false, std::uint32_t fps = 25) {
  WorkerStatus status;
  status.inputs[input].timecode = tc;
  status.inputs[input].drop_frame = drop_frame;
  status.inputs[input].fps = fps;
  return status;
}

TEST(CueRows, Opacity) {
  struct Case {
    bool playing, passed, any_playing, skip;
    float want;
  };
  const Case cases[] = {
      {false, false, false, false, 1.0f}, {false, false, true, false, 0.85f}, {false, true, false, false, 0.3f},
      {false, true, true, false, 0.3f},   {true, false, true, false, 1.0f},   {true, false, true, true, 0.4f},
      {false, true, true, true, 0.12f},   {false, false, true, true, 0.34f},  {false, false, false, true, 0.4f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.playing << c.passed << c.any_playing << c.skip);
    EXPECT_NEAR(row_opacity(c.playing, c.passed, c.any_playing, c.skip), c.want, 1e-6);
  }
}

TEST(CueRows, PassedFollowsTheCuesOwnInput) {
  Settings settings;
  WorkerStatus status = status_at(0, Timecode{0, 1, 0, 0});
  status.inputs[1].timecode = Timecode{0, 0, 10, 0};
  const CueTableFrame frame = cue_table_frame(settings, status);
  struct Case {
    const char* time;
    std::uint8_t ltc;
    bool playing;
    bool want;
  };
  const Case cases[] = {
      {"00:01:00:00", 1, false, true},   // reached exactly
      {"00:00:59:24", 0, false, true},   // ltc 0 follows LTC 1
      {"00:01:00:01", 1, false, false},  // not yet
      {"00:00:30:00", 1, true, false},   // playing is never passed
      {"00:00:30:00", 2, false, false},  // LTC 2 is only at 10 s
      {"00:00:05:00", 3, false, true},   // 3 follows LTC 2 as the worker does
      {"12:00", 1, false, false},        // an unparsable time never passes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    Cue cue = make_cue("c", c.time);
    cue.ltc = c.ltc;
    EXPECT_EQ(cue_passed(cue, c.playing, frame), c.want);
  }
  // Without a live timecode nothing has passed.
  EXPECT_FALSE(cue_passed(make_cue("c", "00:00:00:00"), false, cue_table_frame(settings, WorkerStatus{})));
}

// What the row shows is the input the worker fires the cue from: only 2 is
// the second input, every other value the first.
TEST(CueRows, TheRowShowsTheInputTheWorkerUses) {
  const struct {
    int ltc;
    std::uint8_t shown;
  } cases[] = {{0, 1}, {1, 1}, {2, 2}, {3, 1}, {7, 1}, {255, 1}};
  Settings settings;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ltc);
    Cue cue = make_cue("c", "00:00:01:00");
    cue.ltc = static_cast<std::uint8_t>(c.ltc);
    EXPECT_EQ(shown_ltc(cue), c.shown);
    EXPECT_EQ(cue_input(cue), c.shown - 1u);
    const auto [ltc2, ltc1] = split_cues_by_ltc({cue});
    EXPECT_EQ(ltc2.size(), c.shown == 2 ? 1u : 0u);
    EXPECT_EQ(ltc1.size(), c.shown == 1 ? 1u : 0u);
    // Only a cue on the second input brings the LTC column.
    settings.cues = {cue};
    EXPECT_EQ(cue_table_frame(settings, WorkerStatus{}).ltc_column, c.shown == 2);
  }
  settings.ltc2 = true;
  EXPECT_TRUE(cue_table_frame(settings, WorkerStatus{}).ltc_column);
}

TEST(CueRows, FrameRateOfAnInputFallsBackToTheSetting) {
  Settings settings;
  settings.fps = FpsMode::Fps24;
  WorkerStatus status;
  status.inputs[1].fps = 30;
  const CueTableFrame frame = cue_table_frame(settings, status);
  EXPECT_EQ(frame.fps[0], 24u);
  EXPECT_EQ(frame.fps[1], 30u);
  settings.fps = FpsMode::Auto;
  EXPECT_EQ(cue_table_frame(settings, WorkerStatus{}).fps[0], 30u);
}

TEST(CueRows, Countdown) {
  Settings settings;
  struct Case {
    std::vector<LayerEnd> ends;
    Timecode live;
    std::uint32_t fps;
    std::uint8_t ltc;
    bool playing;
    std::optional<std::string> want;
  };
  const Case cases[] = {
      // 60 s − 17.48 s = 42.52 s, rounded up.
      {{{1, "00:01:00:00"}}, {0, 0, 17, 12}, 25, 1, true, "-0:43"},
      // The latest end that parses counts; others are ignored.
      {{{1, "00:00:30:00"}, {2, "00:01:20:00"}, {3, "late"}}, {0, 0, 15, 0}, 25, 1, true, "-1:05"},
      // A whole second left stays a whole second.
      {{{1, "00:00:02:10"}, {2, "00:00:01:00"}}, {0, 0, 1, 10}, 25, 1, true, "-0:01"},
      // Past the end.
      {{{1, "00:00:10:00"}}, {0, 0, 20, 0}, 25, 1, true, "-0:00"},
      // Not playing, or no end that parses.
      {{{1, "00:01:00:00"}}, {0, 0, 17, 12}, 25, 1, false, std::nullopt},
      {{{1, "1:00"}}, {0, 0, 17, 12}, 25, 1, true, std::nullopt},
      // A frame rate of 0 counts as 1.
      {{{1, "00:00:10:00"}}, {0, 0, 5, 0}, 0, 1, true, "-0:05"},
      // An hour and more: minutes are not wrapped.
      {{{1, "01:30:00:00"}}, {0, 0, 0, 0}, 30, 1, true, "-90:00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.want.value_or("none"));
    Cue cue = make_cue("c", "00:00:00:00");
    cue.ends = c.ends;
    cue.ltc = c.ltc;
    const CueTableFrame frame = cue_table_frame(settings, status_at(0, c.live, false, c.fps));
    EXPECT_EQ(countdown_text(cue, c.playing, frame), c.want);
  }
  // Only the ends firing uses: a clip's own layer's; none for a layer clear.
  Cue clip = make_cue("c", "00:00:00:00", Action::Clip);
  clip.layer = 2;
  clip.ends = {{2, "00:00:30:00"}, {4, "00:01:20:00"}};
  const CueTableFrame at_15 = cue_table_frame(settings, status_at(0, {0, 0, 15, 0}, false, 25));
  EXPECT_EQ(countdown_text(clip, true, at_15), "-0:15");
  clip.action = Action::ClearLayer;
  EXPECT_EQ(countdown_text(clip, true, at_15), std::nullopt);
  // A cue on LTC 2 counts down on LTC 2's time only.
  Cue cue = make_cue("c", "00:00:00:00");
  cue.ltc = 2;
  cue.ends = {{1, "00:00:10:00"}};
  EXPECT_EQ(countdown_text(cue, true, cue_table_frame(settings, status_at(0, {0, 0, 1, 0}))), std::nullopt);
  EXPECT_EQ(countdown_text(cue, true, cue_table_frame(settings, status_at(1, {0, 0, 1, 0}))), "-0:09");
}

TEST(CueRows, EndFieldReplacesOnlyItsLayer) {
  struct Case {
    std::uint32_t layer;
    const char* typed;
    bool changed;
    std::vector<LayerEnd> want;
  };
  const std::vector<LayerEnd> ends = {{1, "00:01:00:00"}, {2, "00:02:00:00"}, {3, "00:03:00:00"}, {2, "00:02:30:00"}};
  const Case cases[] = {
      // Emptied: every end of the layer goes, the others stay in order.
      {2, "", true, {{1, "00:01:00:00"}, {3, "00:03:00:00"}}},
      {2, "  \t", true, {{1, "00:01:00:00"}, {3, "00:03:00:00"}}},
      // A new text replaces them at the end of the list, trimmed, unchecked.
      {2, " 00:09:00:00 ", true, {{1, "00:01:00:00"}, {3, "00:03:00:00"}, {2, "00:09:00:00"}}},
      {2, "soon", true, {{1, "00:01:00:00"}, {3, "00:03:00:00"}, {2, "soon"}}},
      // The shown value (the first of the layer) left as it was: no change.
      {2, "00:02:00:00", false, ends},
      // Layer 0 counts as 1.
      {0, "", true, {{2, "00:02:00:00"}, {3, "00:03:00:00"}, {2, "00:02:30:00"}}},
      // A layer without an end gets one.
      {4, "00:04:00:00", true,
       {{1, "00:01:00:00"}, {2, "00:02:00:00"}, {3, "00:03:00:00"}, {2, "00:02:30:00"}, {4, "00:04:00:00"}}},
      {4, "", false, ends},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.layer << " '" << c.typed << "'");
    Cue cue = make_cue("c", "00:00:00:00", Action::Clip);
    cue.layer = c.layer;
    cue.ends = ends;
    EXPECT_EQ(set_layer_end(cue, c.typed), c.changed);
    EXPECT_EQ(cue.ends, c.want);
  }
  Cue blank = make_cue("c", "00:00:00:00", Action::Clip);
  blank.ends = {{1, "  "}};
  EXPECT_EQ(end_field_value(blank), "");
}

TEST(CueRows, EndsTooltip) {
  English english;
  EXPECT_EQ(ends_tooltip({}), "No end times set");
  EXPECT_EQ(ends_tooltip({{2, "00:01:00:00"}, {1, "00:02:00:00"}}),
            "Each layer is cleared at its end:\nLayer 2 ends 00:01:00:00\nLayer 1 ends 00:02:00:00");
}

TEST(CueRows, FadeFields) {
  const auto shown = [](float seconds) {
    char text[32];
    std::snprintf(text, sizeof text, fade_seconds_format(seconds), static_cast<double>(seconds));
    return std::string(text);
  };
  EXPECT_EQ(shown(0.0f), "–");
  EXPECT_EQ(shown(-1.0f), "–");
  EXPECT_EQ(shown(1.5f), "1.5s");
  EXPECT_EQ(shown(10.0f), "10.0s");
  Cue column = make_cue("c", "00:00:00:00", Action::Column);
  Cue clip = make_cue("d", "00:00:00:00", Action::Clip);
  EXPECT_FALSE(fade_in_allowed(column));
  EXPECT_FALSE(fade_out_allowed(column));
  EXPECT_TRUE(fade_in_allowed(clip));
  EXPECT_FALSE(fade_out_allowed(clip));
  column.ends = {{1, "00:00:10:00"}};
  EXPECT_TRUE(fade_in_allowed(column));
  EXPECT_TRUE(fade_out_allowed(column));
  // A clip fades out only with an end on its own layer, the one it clears.
  clip.layer = 2;
  clip.ends = {{1, "00:00:10:00"}};
  EXPECT_FALSE(fade_out_allowed(clip));
  clip.ends.push_back({2, "00:00:12:00"});
  EXPECT_TRUE(fade_out_allowed(clip));
  // A layer clear clears with its fade-out and never fades in; a clear all
  // uses neither.
  Cue clear_layer = make_cue("e", "00:00:00:00", Action::ClearLayer);
  EXPECT_FALSE(fade_in_allowed(clear_layer));
  EXPECT_TRUE(fade_out_allowed(clear_layer));
  Cue clear_all = make_cue("f", "00:00:00:00", Action::Clear);
  clear_all.ends = {{1, "00:00:10:00"}};
  EXPECT_FALSE(fade_in_allowed(clear_all));
  EXPECT_FALSE(fade_out_allowed(clear_all));
}

// A play clip's end time belongs to its clip: a new layer takes the end the
// clip used, ahead of any end it had; every other end stays in place.
TEST(CueRows, AClipsEndsFollowItsLayer) {
  struct Case {
    Action action;
    std::uint32_t from;
    std::uint32_t to;
    std::vector<LayerEnd> ends;
    std::vector<LayerEnd> want;
  };
  const Case cases[] = {
      {Action::Clip, 2, 5, {{1, "a"}, {2, "b"}, {3, "c"}}, {{1, "a"}, {5, "b"}, {3, "c"}}},
      {Action::Clip, 2, 3, {{1, "a"}, {3, "c"}, {2, "b"}}, {{1, "a"}, {3, "b"}, {3, "c"}}},
      {Action::Clip, 2, 3, {{2, "b"}, {2, "b2"}, {4, "d"}}, {{3, "b"}, {2, "b2"}, {4, "d"}}},
      // Layer 0 counts as 1.
      {Action::Clip, 0, 2, {{1, "a"}}, {{2, "a"}}},
      {Action::Clip, 2, 3, {{1, "a"}}, {{1, "a"}}},
      // Not a clip: a column's ends are its own per layer.
      {Action::Column, 2, 5, {{2, "b"}}, {{2, "b"}}},
      {Action::ClearLayer, 2, 5, {{2, "b"}}, {{2, "b"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.action) << " " << c.from << " → " << c.to);
    Cue cue = make_cue("c", "00:00:00:00", c.action);
    cue.layer = c.to;
    cue.ends = c.ends;
    follow_layer_change(cue, c.from);
    EXPECT_EQ(cue.ends, c.want);
  }

  // Dragged from layer 1 across layers that keep a column's ends, one layer
  // a step, and back: only the clip's end travels, and the way back leaves
  // every layer's first end as it was.
  Cue clip = make_cue("d", "00:00:00:00", Action::Clip);
  clip.ends = {{1, "a"}, {2, "b"}, {3, "c"}};
  const auto first_ends = [&clip] {
    std::map<std::uint32_t, std::string> first;
    for (const LayerEnd& end : clip.ends) first.emplace(end.layer, end.time);
    return first;
  };
  const std::uint32_t steps[] = {1, 2, 3, 4, 3, 2, 1};
  for (std::size_t i = 1; i < std::size(steps); ++i) {
    clip.layer = steps[i];
    follow_layer_change(clip, steps[i - 1]);
    EXPECT_EQ(first_ends().at(steps[i]), "a") << "on layer " << steps[i];
  }
  EXPECT_EQ(first_ends(), (std::map<std::uint32_t, std::string>{{1, "a"}, {2, "b"}, {3, "c"}}));
  EXPECT_EQ(clip.ends.size(), 3u);
}

TEST(DeckCell, ClosedTextsAndHints) {
  English english;
  const std::vector<arena::ArenaDeck> decks = {{"Intro", 1, false}, {"Main", 2, true}, {"Main", 5, false}};
  struct Case {
    const char* deck_name;
    std::vector<arena::ArenaDeck> decks;
    const char* closed;
    DeckTextTone tone;
    const char* hint;
  };
  const Case cases[] = {
      {"", decks, "4 · (number only)", DeckTextTone::Normal, "Number only"},
      {"  ", {}, "4 · (number only)", DeckTextTone::Normal, "Number only"},
      {" Encore ", {}, "? · Encore", DeckTextTone::Normal,
       "By name “Encore”: the number is looked up when firing, so reordering decks in Arena is fine"},
      {"Main", decks, "2 · Main", DeckTextTone::Normal,
       "By name “Main”: the number is looked up when firing, so reordering decks in Arena is fine"},
      {"main", decks, "? · main", DeckTextTone::Warn, "“main” not found in Arena; deck 4 will be used when firing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.closed);
    Cue cue = make_cue("c", "00:00:00:00");
    cue.deck = 4;
    cue.deckName = c.deck_name;
    const DeckCellText text = deck_cell_text(cue, c.decks);
    EXPECT_EQ(text.closed, c.closed);
    EXPECT_EQ(text.tone, c.tone);
    EXPECT_EQ(text.hover, std::string(c.closed) + "\n" + c.hint);
  }
  Cue cue = make_cue("c", "00:00:00:00");
  EXPECT_FALSE(deck_cell_is_combo(cue, {}));
  EXPECT_TRUE(deck_cell_is_combo(cue, decks));
  cue.deckName = "x";
  EXPECT_TRUE(deck_cell_is_combo(cue, {}));
}

TEST(ColumnHeaders, FirstLetterCapitalised) {
  const std::pair<std::string, std::string> cases[] = {
      {"đã phát xong", "Đã phát xong"}, {"ghi chú", "Ghi chú"}, {"ưu tiên", "Ưu tiên"}, {"ơn", "Ơn"},
      {"ấn", "Ấn"}, {"état", "État"}, {"No.", "No."}, {"播完", "播完"}, {"컬럼", "컬럼"}, {"", ""}, {"ĳ", "Ĳ"},
      {"ĺ", "Ĺ"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(capitalized(text), shown) << text;
}

TEST(DeckCueTimecodes, EndsFromTheClipsOfTheCuesColumn) {
  const std::vector<arena::ClipTiming> clips = {
      {"a", 0, 61000, 1, 1, 3, 1},  {"b", 0, 75500, 1, 2, 3, 1}, {"c", 0, 90000, 1, 1, 4, 1},
      {"d", 0, -500, 1, 3, 3, 1},
  };
  Cue column = make_cue("c", "00:00:00:00", Action::Column);
  column.column = 3;
  EXPECT_EQ(deck_cue_timecodes(clips, column, 25),
            (std::vector<LayerEnd>{{1, "00:01:01:00"}, {2, "00:01:15:12"}, {3, "00:00:00:00"}}));
  Cue clip = make_cue("d", "00:00:00:00", Action::Clip);
  clip.column = 3;
  clip.layer = 2;
  EXPECT_EQ(deck_cue_timecodes(clips, clip, 25), (std::vector<LayerEnd>{{2, "00:01:15:12"}}));
  clip.layer = 0;  // counts as layer 1
  EXPECT_EQ(deck_cue_timecodes(clips, clip, 0), (std::vector<LayerEnd>{{1, "00:01:01:00"}}));
  clip.column = 9;
  EXPECT_TRUE(deck_cue_timecodes(clips, clip, 25).empty());
}

TEST(CueEdits, ActionLabels) {
  English english;
  EXPECT_EQ(action_kind_label(0), "Play column");
  EXPECT_EQ(action_kind_label(1), "Play clip");
  EXPECT_EQ(action_kind_label(2), "Clear layer");
  EXPECT_EQ(action_kind_label(3), "Clear all");
  EXPECT_EQ(action_kind_label(7), "Play column");
}

TEST(CueEdits, SummaryParts) {
  Cue cue = make_cue("c", "00:01:02:03", Action::ClearLayer);
  cue.num = "  12 ";
  cue.color = 2;
  const CueSummary summary = cue_summary_parts(cue);
  EXPECT_EQ(summary.colour, 0xFB923Cu);
  EXPECT_EQ(summary.number, "#12");
  EXPECT_EQ(summary.time, "00:01:02:03");
  cue.num = " ";
  cue.color = 9;
  EXPECT_EQ(cue_summary_parts(cue).number, "");
  EXPECT_EQ(cue_summary_parts(cue).colour, std::nullopt);
}

// Edits of one field within 800 ms of each other are one undo step; at
// 800 ms a new step starts.
TEST(CueEdits, UndoMergingOfOneKey) {
  for (auto [gap, steps] : {std::pair{799ms, 1u}, std::pair{800ms, 2u}}) {
    SCOPED_TRACE(gap.count());
    CueRig rig;
    rig.app.settings.cues = {make_cue("a", "00:00:01:00")};
    std::vector<Cue> before = rig.app.settings.cues;
    rig.cue("a")->num = "1";
    apply_row_commands(rig.app, {edit("num:a")}, before, {}, false);
    rig.advance(gap);
    before = rig.app.settings.cues;
    rig.cue("a")->num = "12";
    apply_row_commands(rig.app, {edit("num:a")}, before, {}, false);
    EXPECT_EQ(rig.app.undo_history.undo.size(), steps);
    EXPECT_EQ(rig.app.undo_history.undo.front()[0].num, "");
    // Two lists sent, no re-sort for a number.
    EXPECT_EQ(test::sent_lists(rig.sent()).size(), 2u);
  }
}

TEST(CueEdits, FinishedEditStartsANewStep) {
  CueRig rig;
  rig.app.settings.cues = {make_cue("a", "00:00:01:00")};
  std::vector<Cue> before = rig.app.settings.cues;
  rig.cue("a")->label = "x";
  apply_row_commands(rig.app, {edit("label:a")}, before, {}, true);
  before = rig.app.settings.cues;
  rig.cue("a")->label = "xy";
  apply_row_commands(rig.app, {edit("label:a")}, before, {}, false);
  EXPECT_EQ(rig.app.undo_history.undo.size(), 2u);
}

TEST(CueEdits, TwoAddsAreTwoSteps) {
  CueRig rig;
  add_cue(rig.app, "00:00:00:00");
  add_cue(rig.app, "00:00:00:00");
  ASSERT_EQ(rig.app.settings.cues.size(), 2u);
  EXPECT_EQ(rig.app.undo_history.undo.size(), 2u);
  EXPECT_NE(rig.app.settings.cues[0].id, rig.app.settings.cues[1].id);
  undo(rig.app);
  EXPECT_EQ(rig.app.settings.cues.size(), 1u);
  EXPECT_TRUE(rig.app.settings_dirty_at.has_value());
}

TEST(CueEdits, AddContinuesFromTheLastCue) {
  CueRig rig;
  add_cue(rig.app, "00:00:00:00");
  const Cue& first = rig.app.settings.cues[0];
  EXPECT_EQ(first.deck, 1u);
  EXPECT_EQ(first.deckName, "");
  EXPECT_EQ(first.layer, 1u);
  EXPECT_EQ(first.column, 1u);
  EXPECT_EQ(first.action, Action::Column);
  EXPECT_EQ(first.time, "00:00:00:00");

  Cue last = make_cue("z", "00:05:00:00", Action::Clear);
  last.deck = 3;
  last.deckName = "Show";
  last.layer = 4;
  last.column = 5;
  last.hold = true;
  last.ltc = 2;
  last.label = "end";
  last.color = 3;
  rig.app.settings.cues = {last};
  add_cue(rig.app, "00:01:00:00");
  // Sorted in before the later cue.
  ASSERT_EQ(rig.app.settings.cues.size(), 2u);
  const Cue& added = rig.app.settings.cues[0];
  EXPECT_EQ(added.action, Action::Column);
  EXPECT_EQ(added.column, 6u);
  EXPECT_EQ(added.deck, 3u);
  EXPECT_EQ(added.deckName, "Show");
  EXPECT_EQ(added.layer, 4u);
  EXPECT_TRUE(added.hold);
  EXPECT_EQ(added.ltc, 1);
  EXPECT_EQ(added.label, "");
  EXPECT_EQ(added.color, 0);
  const auto lists = test::sent_lists(rig.sent());
  ASSERT_FALSE(lists.empty());
  EXPECT_EQ(lists.back(), rig.ids());
}

// The commands that act on one cue name it by id: a time edit earlier in the
// same frame that re-sorts the list does not make them act on another cue.
TEST(CueEdits, CommandsAfterAResortActOnTheirOwnCue) {
  CueRig rig;
  rig.app.settings.cues = {make_cue("a", "00:00:01:00"), make_cue("b", "00:00:02:00"), make_cue("c", "00:00:03:00")};
  const std::vector<Cue> before = rig.app.settings.cues;
  rig.cue("a")->time = "00:00:05:00";
  const WorkerStatus status = status_at(0, Timecode{0, 0, 9, 9});
  apply_row_commands(rig.app,
                     {edit_time("time:a"), RowCommand{RowCommand::Fire{"b"}},
                      RowCommand{RowCommand::UseCurrentTimecode{"b"}}, RowCommand{RowCommand::Delete{"c"}}},
                     before, status, false);
  EXPECT_EQ(test::fired(rig.sent()), std::vector<std::string>{"b"});
  EXPECT_EQ(rig.cue("b")->time, "00:00:09:09");
  EXPECT_EQ(rig.ids(), (std::vector<std::string>{"c", "a", "b"}));
  ASSERT_TRUE(rig.app.pending.has_value());
  EXPECT_EQ(rig.app.pending->value, (PendingModal{PendingModal::DeleteCue{"c"}}).value);
  // Time edit and capture are two steps; the capture's key is forgotten.
  EXPECT_EQ(rig.app.undo_history.undo.size(), 2u);
  EXPECT_FALSE(rig.app.undo_history.last_key.has_value());
}

TEST(CueEdits, CommandsForACueThatIsGoneAreIgnored) {
  CueRig rig;
  rig.app.settings.cues = {make_cue("a", "00:00:01:00")};
  apply_row_commands(rig.app,
                     {RowCommand{RowCommand::Fire{"x"}}, RowCommand{RowCommand::Delete{"x"}},
                      RowCommand{RowCommand::UseCurrentTimecode{"x"}}},
                     rig.app.settings.cues, status_at(0, Timecode{}), false);
  EXPECT_TRUE(rig.sent().empty());
  EXPECT_FALSE(rig.app.pending.has_value());
}

TEST(CueEdits, UseCurrentTimecode) {
  English english;
  CueRig rig;
  rig.app.settings.cues = {make_cue("a", "00:00:01:00"), make_cue("b", "00:00:02:00")};
  rig.cue("b")->ltc = 2;
  // LTC 1 runs drop-frame; LTC 2 has no timecode yet.
  const WorkerStatus status = status_at(0, Timecode{1, 2, 3, 4}, true, 30);
  apply_row_commands(rig.app, {RowCommand{RowCommand::UseCurrentTimecode{"b"}}}, rig.app.settings.cues, status, false);
  EXPECT_EQ(test::log_texts(rig.sent()), std::vector<std::string>{"No timecode available right now"});
  EXPECT_EQ(rig.cue("b")->time, "00:00:02:00");

  apply_row_commands(rig.app, {RowCommand{RowCommand::UseCurrentTimecode{"a"}}}, rig.app.settings.cues, status, false);
  EXPECT_EQ(rig.cue("a")->time, "01:02:03;04");
  EXPECT_EQ(rig.ids(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(rig.app.undo_history.undo.size(), 1u);
  EXPECT_EQ(test::sent_lists(rig.sent()).size(), 1u);

  // The same time again: nothing to undo, the list is still sent.
  apply_row_commands(rig.app, {RowCommand{RowCommand::UseCurrentTimecode{"a"}}}, rig.app.settings.cues, status, false);
  EXPECT_EQ(rig.app.undo_history.undo.size(), 1u);
  EXPECT_EQ(test::sent_lists(rig.sent()).size(), 1u);
}

// Under the show lock every change is refused with one status line and the
// list, its undo history and the worker's list stay as they were; firing
// still works.
TEST(CueEdits, ShowLockRefusesChangesButFires) {
  English english;
  CueRig rig;
  rig.app.settings.cues = {make_cue("a", "00:00:01:00"), make_cue("b", "00:00:02:00")};
  rig.app.settings.locked = true;
  const std::vector<Cue> before = rig.app.settings.cues;
  rig.cue("a")->time = "00:00:09:00";
  rig.cue("b")->label = "changed";
  const WorkerStatus status = status_at(0, Timecode{0, 0, 5, 0});
  apply_row_commands(rig.app,
                     {edit_time("time:a"), edit("label:b"), RowCommand{RowCommand::UseCurrentTimecode{"a"}},
                      RowCommand{RowCommand::Fire{"a"}}},
                     before, status, true);
  add_cue(rig.app, "00:00:00:00");
  delete_cue(rig.app, "a");
  const std::vector<WorkerCommand> sent = rig.sent();
  const std::string refused = "Show lock is on: the cue list can't be changed";
  EXPECT_EQ(test::log_texts(sent), std::vector<std::string>(5, refused));
  EXPECT_TRUE(test::sent_lists(sent).empty());
  EXPECT_EQ(test::fired(sent), std::vector<std::string>{"a"});
  EXPECT_TRUE(cues_equal(rig.app.settings.cues, before, before.size()));
  EXPECT_EQ(rig.app.settings.cues.size(), 2u);
  EXPECT_TRUE(rig.app.undo_history.undo.empty());
  EXPECT_FALSE(rig.app.settings_dirty_at.has_value());
}

TEST(CueEdits, DeleteRemovesTheCueAsOneStep) {
  CueRig rig;
  rig.app.settings.cues = {make_cue("a", "00:00:01:00"), make_cue("b", "00:00:02:00"), make_cue("b", "00:00:03:00")};
  rig.app.cell_edits = {{"b", "00:00:0"}, {"end:b", "1"}, {"a", "00:00:01:00"}};
  delete_cue(rig.app, "b");
  EXPECT_EQ(rig.ids(), std::vector<std::string>{"a"});
  EXPECT_EQ(rig.app.undo_history.undo.size(), 1u);
  EXPECT_FALSE(rig.app.undo_history.last_key.has_value());
  EXPECT_EQ(rig.app.cell_edits.count("b"), 0u);
  EXPECT_EQ(rig.app.cell_edits.count("end:b"), 0u);
  EXPECT_EQ(rig.app.cell_edits.count("a"), 1u);
  EXPECT_EQ(test::sent_lists(rig.sent()), std::vector<std::vector<std::string>>{{"a"}});
  undo(rig.app);
  EXPECT_EQ(rig.ids(), (std::vector<std::string>{"a", "b", "b"}));
}

// A time stored by the click that left its field (a mouse button down in
// that frame) keeps the rows in place until the button is up: one undo step
// and the worker has the new time at once, the new order follows in the
// first frame without a button down. Undo in between puts back a sorted list.
TEST(CueEdits, ANewTimeWaitsForTheClickToEndBeforeTheRowsMove) {
  for (const bool undo_first : {false, true}) {
    SCOPED_TRACE(undo_first ? "undone while the button is down" : "the button let go");
    CueRig rig;
    rig.app.settings.cues = {make_cue("a", "00:00:01:00"), make_cue("b", "00:00:02:00")};
    std::vector<Cue> before = rig.app.settings.cues;
    rig.cue("a")->time = "00:00:03:00";
    apply_row_commands(rig.app, {edit_time("time:a")}, before, {}, false, true);
    EXPECT_EQ(rig.ids(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(rig.app.undo_history.undo.size(), 1u);
    std::vector<WorkerCommand> sent = rig.sent();
    ASSERT_EQ(test::sent_lists(sent).size(), 1u);
    EXPECT_EQ(sent.back().get_if<WorkerCommand::CueList>()->cues.at(0).time, "00:00:03:00");
    // Another frame with the button still down, then the one it is let go.
    apply_row_commands(rig.app, {}, rig.app.settings.cues, {}, false, true);
    EXPECT_EQ(rig.ids(), (std::vector<std::string>{"a", "b"}));
    if (undo_first) {
      undo(rig.app);
      EXPECT_EQ(rig.cue("a")->time, "00:00:01:00");
    }
    apply_row_commands(rig.app, {}, rig.app.settings.cues, {}, false, false);
    EXPECT_EQ(rig.ids(), undo_first ? (std::vector<std::string>{"a", "b"}) : (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(test::sent_lists(rig.sent()), (std::vector<std::vector<std::string>>{rig.ids()}));
    EXPECT_EQ(rig.app.undo_history.undo.size(), undo_first ? 0u : 1u);
    apply_row_commands(rig.app, {}, rig.app.settings.cues, {}, false, false);
    EXPECT_TRUE(rig.sent().empty()) << "sorted once";
  }
}

// Unparsable times sort after every time that parses and keep their order
// through every sort.
TEST(CueEdits, UnparsableTimesStayLast) {
  CueRig rig;
  rig.app.settings.cues = {make_cue("x", "soon"), make_cue("a", "00:00:05:00"), make_cue("y", ""),
                           make_cue("b", "00:00:01:00")};
  std::vector<Cue> before = rig.app.settings.cues;
  rig.cue("b")->time = "00:00:09:00";
  apply_row_commands(rig.app, {edit_time("time:b")}, before, {}, false);
  EXPECT_EQ(rig.ids(), (std::vector<std::string>{"a", "b", "x", "y"}));
  add_cue(rig.app, "12:00");
  EXPECT_EQ(rig.app.settings.cues.back().time, "12:00");
  EXPECT_EQ(rig.ids()[2], "x");
  EXPECT_EQ(rig.ids()[3], "y");
}

}  // namespace
}  // namespace orvane
