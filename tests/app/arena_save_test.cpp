// The cues-from-Arena-save window without drawing: opening and loading,
// the proposed cues, the end-time fill list, adding as one undo step, the
// automatic reload, and the live read against the fake Arena.

#include "app/arena_save.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "app/arena_save_rig.h"
#include "app/cue_list_edit.h"
#include "avc/scanner.h"
#include "i18n/language_guard.h"
#include "i18n/messages.h"
#include "platform/utf8_path.h"
#include "support/fake_arena.h"
#include "support/peers.h"
#include "support/scoped_env.h"
#include "support/test_pipe.h"
#include "support/this_system.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::CommandRig;
using test::SaveClip;
using test::LanguageGuard;

Cue cue_with(std::string num, std::uint8_t color = 0) {
  Cue c = new_cue();
  c.num = std::move(num);
  c.color = color;
  return c;
}

Cue listed(Action action, std::string time, std::uint32_t deck, std::uint32_t layer, std::uint32_t column) {
  Cue c = new_cue();
  c.action = action;
  c.time = std::move(time);
  c.deck = deck;
  c.layer = layer;
  c.column = column;
  return c;
}

TEST(ArenaSaveBatch, ColourIsTheFirstUnusedElseOne) {
  struct Case {
    std::vector<std::uint8_t> used;
    std::uint8_t colour;
  };
  const Case cases[] = {
      {{}, 1}, {{0, 0}, 1}, {{1, 2, 4}, 3}, {{2, 1, 2}, 3}, {{1, 2, 3, 4, 5, 6, 7, 8}, 1}, {{1, 2, 3, 4, 5, 6, 7}, 8},
  };
  for (const Case& c : cases) {
    std::vector<Cue> list;
    for (std::uint8_t colour : c.used) list.push_back(cue_with("1", colour));
    EXPECT_EQ(batch_colour(list), c.colour) << ::testing::PrintToString(c.used);
  }
}

TEST(ArenaSaveBatch, NumbersFollowTheLargestNumericCueNumber) {
  struct Case {
    std::vector<std::string> nums;
    std::uint64_t first;
  };
  const Case cases[] = {
      {{}, 1},
      {{"3", "12", "A"}, 13},
      {{"A", "", "1.5", "-2"}, 1},
      {{" +7 ", "2"}, 8},
      {{"4294967295"}, 4294967296ull},          // one above the largest 32-bit number, not 0
      {{"4294967296", "99999999999", "5"}, 6},  // beyond 32 bits: not a cue number
  };
  for (const Case& c : cases) {
    std::vector<Cue> list;
    for (const std::string& n : c.nums) list.push_back(cue_with(n));
    EXPECT_EQ(first_generated_number(list), c.first) << ::testing::PrintToString(c.nums);
  }
  // The number text of the new cue follows.
  ArenaSaveWindow window;
  window.deck = 1;
  window.ticked = {1};
  CommandRig rig;
  rig.app.settings.cues = {cue_with("4294967295")};
  ArenaSaveView view;
  view.clips = {arena::ClipTiming{"Intro", 0, 1000, 1, 1, 1, 1}};
  const ArenaSavePreview preview = arena_save_preview(window, rig.app, view);
  ASSERT_EQ(preview.cues.size(), 1u);
  EXPECT_EQ(preview.cues[0].num, "4294967296");
}

TEST(ArenaSaveBatch, DuplicatesMatchTimeActionColumnDeckAndLayerUnlessPlayingAColumn) {
  const std::vector<Cue> list = {listed(Action::Column, "00:00:10:00", 1, 1, 3),
                                 listed(Action::Clip, "00:00:20:00", 1, 2, 4)};
  struct Case {
    Cue cue;
    bool duplicate;
  };
  const Case cases[] = {
      {listed(Action::Column, "00:00:10:00", 1, 5, 3), true},   // any layer
      {listed(Action::Column, "00:00:10:01", 1, 1, 3), false},  // another time
      {listed(Action::Column, "00:00:10:00", 2, 1, 3), false},  // another deck
      {listed(Action::Column, "00:00:10:00", 1, 1, 4), false},  // another column
      {listed(Action::Clip, "00:00:10:00", 1, 1, 3), false},    // another action
      {listed(Action::Clip, "00:00:20:00", 1, 2, 4), true},
      {listed(Action::Clip, "00:00:20:00", 1, 1, 4), false},  // another layer
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_duplicate_cue(list, c.cue), c.duplicate)
        << c.cue.time << " deck " << c.cue.deck << " layer " << c.cue.layer << " column " << c.cue.column;
  }
}

// A save on decks 1 and 2: column 3 of deck 1 starts on two layers at 10 s,
// column 4 at 40 s.
std::vector<SaveClip> song() {
  return {
      {1, 1, 3, 10'000, 30'000, "Verse A"}, {1, 2, 3, 10'000, 20'000, "Verse B"},
      {1, 1, 4, 40'000, 5'000, "Chorus"},   {2, 1, 1, 0, 1'000, "Other deck"},
  };
}

class ArenaSaveTest : public ::testing::Test {
 protected:
  // A save of the open composition in the default compositions folder.
  fs::path save_path() const { return rig.dir / "home" / "Documents" / "Resolume Arena" / "Compositions" / "Show.avc"; }
  ArenaSaveWindow& open_with_song() {
    test::write_save(save_path(), song());
    rig.app.composition_name = "Show";
    open_arena_save_window(rig.app);
    EXPECT_TRUE(rig.app.arena_save.has_value());
    test::await_save_read(rig.app);
    return *rig.app.arena_save;
  }
  // Runs the frame loop's work for the window until a running save read is
  // over (the clock stands still meanwhile).
  void finish_read() {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (rig.app.arena_save->read_job && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
      arena_save_after_window(rig.app);
    }
    ASSERT_FALSE(rig.app.arena_save->read_job) << "the save read did not end";
  }
  ArenaSaveView view() { return arena_save_view(*rig.app.arena_save, rig.app, WorkerStatus{}); }

  ArenaSaveTest() {
    // Nothing answers where Arena would be unless a test starts the fake.
    rig.app.settings.port = test::free_udp_port();
    rig.app.settings.opts.restPort = test::free_tcp_port();
    rig.app.settings.opts.oscReplyPort = test::free_udp_port();
  }
  const Cue& cue_by_id(const std::string& id) {
    for (const Cue& c : rig.app.settings.cues) {
      if (c.id == id) return c;
    }
    ADD_FAILURE() << "no cue " << id;
    static const Cue none;
    return none;
  }

  LanguageGuard language{Language::English};
  CommandRig rig;
  test::ScopedEnv home{test::kHomeVariable, utf8_of(rig.dir / "home")};
};

TEST_F(ArenaSaveTest, OpeningLoadsTheCompositionsSaveAndChoosesArenasDeck) {
  rig.app.arena_decks = {{"Intro", 1, false}, {"Main", 2, true}};
  ArenaSaveWindow& window = open_with_song();
  EXPECT_EQ(window.path, save_path());
  EXPECT_EQ(window.clips.size(), 4u);
  EXPECT_FALSE(window.error);
  EXPECT_TRUE(window.saved_at_text && window.saved_at_text->size() == 19) << window.saved_at_text.value_or("");
  EXPECT_EQ(window.deck, 2u);
  EXPECT_TRUE(window.read_live);
  EXPECT_TRUE(window.whole_column);
  EXPECT_TRUE(window.clear_at_end);

  // Opening again changes nothing.
  window.ticked = {3};
  open_arena_save_window(rig.app);
  EXPECT_EQ(rig.app.arena_save->ticked, (std::set<std::uint32_t>{3}));
}

TEST_F(ArenaSaveTest, WithoutASaveBothOptionsStayOffUntilOneIsChosenWithNoDeck) {
  rig.app.composition_name = "Not saved";
  open_arena_save_window(rig.app);
  ArenaSaveWindow& window = *rig.app.arena_save;
  EXPECT_FALSE(window.path);
  EXPECT_FALSE(window.whole_column);
  EXPECT_FALSE(window.clear_at_end);
  EXPECT_TRUE(view().clips.empty());

  const fs::path chosen = rig.dir / "elsewhere" / "Other.avc";
  test::write_save(chosen, song());
  window.ticked = {3, 4};
  arena_save_file_chosen(rig.app, chosen);
  // The new save shows at once, its clips once read.
  EXPECT_EQ(window.path, chosen);
  EXPECT_TRUE(window.ticked.empty());
  EXPECT_TRUE(save_reading(window));
  test::await_save_read(rig.app);
  EXPECT_FALSE(save_reading(window));
  EXPECT_EQ(window.clips.size(), 4u);
  EXPECT_TRUE(window.whole_column);
  EXPECT_TRUE(window.clear_at_end);
  // A save named after another composition is pointed out.
  EXPECT_TRUE(save_is_other_composition(window, rig.app));

  // An unreadable save: no clips, its error.
  arena_save_file_chosen(rig.app, rig.dir / "missing.avc");
  test::await_save_read(rig.app);
  EXPECT_TRUE(window.clips.empty());
  EXPECT_EQ(window.error, tr_format_cannot_read_file((rig.dir / "missing.avc").string(), "No such file or directory"));
  EXPECT_FALSE(window.saved_at_text);
}

TEST_F(ArenaSaveTest, ChoosingASaveOpensTheDialogInArenasCompositionsFolder) {
  open_with_song();
  const fs::path other = rig.dir / "Other.avc";
  rig.dialogs->answer(other);
  rig.app.arena_save->choose_requested = true;
  arena_save_after_window(rig.app);
  EXPECT_FALSE(rig.app.arena_save->choose_requested);
  ASSERT_TRUE(rig.app.file_job);
  FileJobResult result;
  ASSERT_EQ(rig.app.file_job->recv_for(result, 10s), RecvStatus::Value);
  const auto* avc = std::get_if<FileJobResult::AvcPath>(&result.value);
  ASSERT_TRUE(avc);
  EXPECT_EQ(avc->path, other);

  // A save chosen after the window was closed is not read, and the status
  // line says so.
  rig.app.arena_save.reset();
  (void)rig.take();
  handle_file_result(rig.app, std::move(result));
  EXPECT_FALSE(rig.app.arena_save.has_value());
  EXPECT_EQ(CommandRig::log_lines(rig.take()),
            std::vector<std::string>{std::string(tr("「從 Arena 存檔產生 cue」視窗已經關了，選的存檔沒有讀取",
                                                    "The “Cues from Arena save” window was closed, so the save "
                                                    "chosen was not read"))});
}

TEST_F(ArenaSaveTest, DeckLabelsNameTheDeckAndWhereItsClipsComeFrom) {
  ArenaSaveWindow window;
  rig.app.arena_decks = {{"Intro", 3, true}, {"", 4, false}};
  EXPECT_EQ(deck_label(window, rig.app, 3), "3 \xC2\xB7 Intro");
  EXPECT_EQ(deck_label(window, rig.app, 4), "Deck 4");
  EXPECT_EQ(deck_label(window, rig.app, 9), "Deck 9");
  window.live_result = LiveClipRead{arena::ClipReadResult{3, {}, {}}, rig.clock.now, {}};
  EXPECT_EQ(deck_label(window, rig.app, 3), "3 \xC2\xB7 Intro (live)");
  EXPECT_EQ(deck_label(window, rig.app, 4), "Deck 4 (save)");
  window.read_live = false;
  EXPECT_EQ(deck_label(window, rig.app, 3), "3 \xC2\xB7 Intro");
  LanguageGuard chinese(Language::TraditionalChinese);
  window.read_live = true;
  EXPECT_EQ(deck_label(window, rig.app, 4), "Deck 4（存檔）");
}

TEST_F(ArenaSaveTest, PreviewProposesOneColouredBatchAndASecondGenerationIsAllDuplicates) {
  rig.app.arena_decks = {{"Main", 1, true}};
  ArenaSaveWindow& window = open_with_song();
  window.ticked = {3, 4};
  rig.app.settings.cues = {cue_with("3", 1), cue_with("12", 2), cue_with("A", 4)};
  rig.app.settings.fps = FpsMode::Fps25;

  ArenaSavePreview preview = arena_save_preview(window, rig.app, view());
  ASSERT_EQ(preview.cues.size(), 2u);
  EXPECT_EQ(preview.duplicates, 0u);
  const Cue& whole = preview.cues[0];
  EXPECT_EQ(whole.action, Action::Column);
  EXPECT_EQ(whole.time, "00:00:10:00");
  EXPECT_EQ(whole.column, 3u);
  EXPECT_EQ(whole.num, "13");
  EXPECT_EQ(whole.color, 3);
  EXPECT_EQ(whole.deck, 1u);
  EXPECT_EQ(whole.deckName, "Main");
  // With clear-at-end on, each layer of the column ends with its clip.
  EXPECT_EQ(whole.ends, (std::vector<LayerEnd>{{1, "00:00:40:00"}, {2, "00:00:30:00"}}));
  const Cue& chorus = preview.cues[1];
  EXPECT_EQ(chorus.action, Action::Clip);
  EXPECT_EQ(chorus.label, "Chorus");
  EXPECT_EQ(chorus.num, "14");
  EXPECT_EQ(chorus.ends, (std::vector<LayerEnd>{{1, "00:00:45:00"}}));

  rig.app.arena_save->add_request = preview.cues;
  arena_save_after_window(rig.app);
  ASSERT_EQ(rig.app.settings.cues.size(), 5u);

  preview = arena_save_preview(window, rig.app, view());
  ASSERT_EQ(preview.cues.size(), 2u);
  EXPECT_EQ(preview.duplicates, 2u);
  EXPECT_EQ(preview.duplicate, (std::vector<bool>{true, true}));
  // The next batch would take the next colour and numbers.
  EXPECT_EQ(preview.cues[0].color, 5);
  EXPECT_EQ(preview.cues[0].num, "15");

  // Nothing ticked: nothing proposed.
  window.ticked.clear();
  EXPECT_TRUE(arena_save_preview(window, rig.app, view()).cues.empty());
}

TEST_F(ArenaSaveTest, FillListSkipsLockedClearAndUnchangedCues) {
  rig.app.arena_decks = {{"Main", 1, true}, {"B-side", 2, false}};
  open_with_song();
  Cue column = listed(Action::Column, "00:00:10:00", 1, 1, 3);
  Cue clip = listed(Action::Clip, "00:00:40:00", 1, 1, 4);
  Cue locked = column;
  locked.id = "locked";
  locked.locked = true;
  Cue clear_layer = listed(Action::ClearLayer, "00:00:10:00", 1, 1, 3);
  Cue clear_all = listed(Action::Clear, "00:00:10:00", 1, 1, 3);
  Cue done = listed(Action::Clip, "00:00:10:00", 1, 2, 3);
  done.ends = {{2, "00:00:30:00"}};
  // Named after deck 2 (its number says 1): deck 2's clips.
  Cue by_name = listed(Action::Clip, "00:00:00:00", 1, 1, 1);
  by_name.deckName = " B-side ";
  // A name Arena does not know: its number.
  Cue unknown = listed(Action::Clip, "00:00:00:00", 2, 1, 1);
  unknown.deckName = "Gone";
  Cue no_clip = listed(Action::Clip, "00:00:00:00", 1, 7, 7);
  rig.app.settings.cues = {column, clip, locked, clear_layer, clear_all, done, by_name, unknown, no_clip};
  rig.app.settings.fps = FpsMode::Fps30;

  const ArenaSavePreview preview = arena_save_preview(*rig.app.arena_save, rig.app, view());
  const EndTimesFill expected = {
      {column.id, {{1, "00:00:40:00"}, {2, "00:00:30:00"}}},
      {clip.id, {{1, "00:00:45:00"}}},
      {by_name.id, {{1, "00:00:01:00"}}},
      {unknown.id, {{1, "00:00:01:00"}}},
  };
  EXPECT_EQ(preview.fill, expected);

  // Filling: one undo step; a cue deleted meanwhile still counts in the line.
  EndTimesFill entries = preview.fill;
  entries.emplace_back("deleted", std::vector<LayerEnd>{{1, "00:00:01:00"}});
  rig.take();
  fill_end_times(rig.app, entries);
  EXPECT_EQ(cue_by_id(column.id).ends, expected[0].second);
  EXPECT_EQ(cue_by_id(by_name.id).ends, expected[2].second);
  EXPECT_EQ(cue_by_id(done.id).ends, done.ends);
  const auto commands = rig.take();
  EXPECT_EQ(CommandRig::count<WorkerCommand::CueList>(commands), 1u);
  EXPECT_EQ(CommandRig::log_lines(commands), (std::vector<std::string>{tr_format_filled_end_times(5)}));
  undo(rig.app);
  EXPECT_TRUE(cue_by_id(column.id).ends.empty());
  EXPECT_TRUE(cue_by_id(clip.id).ends.empty());
}

TEST_F(ArenaSaveTest, AddedCuesAreOneUndoStepAndRefusedUnderTheLock) {
  ArenaSaveWindow& window = open_with_song();
  window.deck = 1;
  window.ticked = {3, 4};
  window.whole_column = false;
  const Cue before = cue_with("1");
  rig.app.settings.cues = {before};
  const ArenaSavePreview preview = arena_save_preview(window, rig.app, view());
  ASSERT_EQ(preview.cues.size(), 3u);
  rig.take();

  rig.app.arena_save->add_request = preview.cues;
  arena_save_after_window(rig.app);
  EXPECT_FALSE(rig.app.arena_save->add_request);
  ASSERT_EQ(rig.app.settings.cues.size(), 4u);
  auto commands = rig.take();
  EXPECT_EQ(CommandRig::count<WorkerCommand::CueList>(commands), 1u);
  EXPECT_EQ(CommandRig::log_lines(commands), (std::vector<std::string>{tr_format_added_cues_from_save(3)}));
  EXPECT_TRUE(rig.app.settings_dirty_at);
  undo(rig.app);
  ASSERT_EQ(rig.app.settings.cues.size(), 1u);
  EXPECT_EQ(rig.app.settings.cues[0].id, before.id);

  rig.app.settings.locked = true;
  rig.take();
  add_generated_cues(rig.app, preview.cues);
  fill_end_times(rig.app, {{before.id, {{1, "00:00:01:00"}}}});
  EXPECT_EQ(rig.app.settings.cues.size(), 1u);
  EXPECT_TRUE(rig.app.settings.cues[0].ends.empty());
  commands = rig.take();
  EXPECT_EQ(CommandRig::count<WorkerCommand::CueList>(commands), 0u);
  const std::string refused = "Show lock is on: the cue list can't be changed";
  EXPECT_EQ(CommandRig::log_lines(commands), (std::vector<std::string>{refused, refused}));

  // Turning the lock on closes the window.
  set_show_lock(rig.app, true);
  EXPECT_FALSE(rig.app.arena_save);
}

TEST_F(ArenaSaveTest, AChangedSaveReloadsOnceItIsASecondOldAndTheNoticeIsSetOnlyThen) {
  ArenaSaveWindow& window = open_with_song();
  const AppTime opened = rig.clock.now;
  arena_save_after_window(rig.app);
  EXPECT_EQ(window.file_polled_at, opened);  // checked less than a second after loading: not again
  EXPECT_FALSE(window.notice_at);

  // Arena saves again: the file is too young at first. The check runs on a
  // job thread.
  std::vector<SaveClip> clips = song();
  clips.push_back({1, 1, 5, 60'000, 1'000, "Outro"});
  test::write_save(save_path(), clips, 300ms);
  rig.clock.advance(1s);
  arena_save_after_window(rig.app);
  ASSERT_TRUE(window.read_job);
  EXPECT_FALSE(save_reading(window)) << "a check in the background is not shown as reading";
  finish_read();
  EXPECT_EQ(window.clips.size(), 4u);
  EXPECT_FALSE(window.notice_at);

  test::set_modified_time(save_path(), fs::file_time_type::clock::now() - 2s);
  rig.window.repaints = 0;
  rig.clock.advance(999ms);
  arena_save_after_window(rig.app);
  EXPECT_FALSE(window.read_job) << "checked again before a whole second passed";
  rig.clock.advance(1ms);
  arena_save_after_window(rig.app);
  rig.window.timed.clear();
  finish_read();
  EXPECT_EQ(window.clips.size(), 5u);
  EXPECT_EQ(window.notice_at, rig.clock.now);
  EXPECT_FALSE(window.notice_manual);
  EXPECT_GT(rig.window.repaints, 0);
  // The check goes on while idle, and the notice's end gets a redraw of its own.
  EXPECT_NE(std::find(rig.window.timed.begin(), rig.window.timed.end(), 1000ms), rig.window.timed.end());
  EXPECT_NE(std::find_if(rig.window.timed.begin(), rig.window.timed.end(),
                         [](auto d) { return d > 3900ms && d <= 4001ms; }),
            rig.window.timed.end());

  // Unchanged afterwards: checked every second, no new notice.
  const AppTime notice = *window.notice_at;
  for (int i = 0; i < 3; ++i) {
    rig.clock.advance(1s);
    arena_save_after_window(rig.app);
    EXPECT_TRUE(window.read_job);
    finish_read();
  }
  EXPECT_EQ(window.notice_at, notice);

  // A file that cannot be read for its time is skipped for that second.
  fs::remove(save_path());
  rig.clock.advance(1s);
  arena_save_after_window(rig.app);
  finish_read();
  EXPECT_EQ(window.clips.size(), 5u);
  EXPECT_EQ(window.notice_at, notice);
}

TEST_F(ArenaSaveTest, SavesAreReadOnAJobThreadAndOnlyRegularFiles) {
  ArenaSaveWindow& window = open_with_song();
  // A pipe nobody writes to (a stalled save): the frame loop goes on and the
  // read ends with its refusal instead of waiting for data.
  test::TestPipe pipe(rig.dir / "stalled.avc");
  ASSERT_TRUE(pipe.ok());
  arena_save_file_chosen(rig.app, pipe.path());
  EXPECT_TRUE(save_reading(window));
  EXPECT_TRUE(view().clips.empty());
  finish_read();
  EXPECT_EQ(window.error, tr_format_cannot_read_file(utf8_of(pipe.path()), "Not a regular file"));
}

TEST_F(ArenaSaveTest, SavesOverTheLimitAreRefusedWithTheirSize) {
  ArenaSaveWindow& window = open_with_song();
  const fs::path huge = rig.dir / "huge.avc";
  test::write_file(huge, "<Composition/>");
  fs::resize_file(huge, arena::kMaxSaveBytes + 1);
  arena_save_file_chosen(rig.app, huge);
  finish_read();
  EXPECT_EQ(window.error, tr_format_save_too_large(65, 64));
  EXPECT_TRUE(window.clips.empty());
}

TEST_F(ArenaSaveTest, AReadThatHangsLeavesTheWindowLiveAndIsNotWaitedFor) {
  // A save on a hung network share: its read returns only when the test says.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  auto started = std::make_shared<std::atomic<bool>>(false);
  rig.app.env.read_save = [released, started](const fs::path&) -> Result<std::vector<arena::ClipTiming>> {
    *started = true;
    released.wait();
    return std::vector<arena::ClipTiming>{};
  };
  rig.app.composition_name = "Not saved";
  open_arena_save_window(rig.app);
  arena_save_file_chosen(rig.app, rig.dir / "share" / "Show.avc");
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (!*started && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(*started);
  // The frame loop's work goes on, second after second, with the window
  // saying it reads; no second read piles up behind the first.
  for (int i = 0; i < 5; ++i) {
    rig.clock.advance(1s);
    arena_save_after_window(rig.app);
    EXPECT_TRUE(save_reading(*rig.app.arena_save));
  }
  // Closing the window (as the program does when it ends) does not wait for
  // the read.
  rig.app.arena_save.reset();
  release.set_value();
}

TEST_F(ArenaSaveTest, WhatTheContentShowsIsMadeAgainOnlyAfterAChange) {
  ArenaSaveWindow& window = open_with_song();
  window.deck = 1;
  const WorkerStatus status;
  std::uint64_t views = arena_save_frame(window, rig.app, status).view_count;
  ASSERT_EQ(arena_save_frame(window, rig.app, status).columns.size(), 2u);
  EXPECT_TRUE(arena_save_frame(window, rig.app, status).preview.cues.empty());
  EXPECT_EQ(arena_save_frame(window, rig.app, status).view_count, views) << "nothing changed";

  // A tick changes the preview, not the view.
  window.ticked = {4};
  EXPECT_EQ(arena_save_frame(window, rig.app, status).preview.cues.size(), 1u);
  EXPECT_EQ(arena_save_frame(window, rig.app, status).view_count, views);
  // A cue added to the list shows in the fill list once the change is marked.
  rig.app.settings.cues = {listed(Action::Clip, "00:00:40:00", 1, 1, 4)};
  mark_settings_changed(rig.app);
  EXPECT_EQ(arena_save_frame(window, rig.app, status).preview.fill.size(), 1u);
  EXPECT_EQ(arena_save_frame(window, rig.app, status).view_count, views);
  // A new deck list from Arena, or a reloaded save, makes the view again.
  ++rig.app.arena_revision;
  EXPECT_EQ(arena_save_frame(window, rig.app, status).view_count, ++views);
  arena_save_file_chosen(rig.app, save_path());
  EXPECT_EQ(arena_save_frame(window, rig.app, status).view_count, views) << "the same file: clips kept while read";
  test::await_save_read(rig.app);
  EXPECT_EQ(arena_save_frame(window, rig.app, status).view_count, ++views);
}

TEST_F(ArenaSaveTest, DeckListIsReadEveryThreeSecondsWhileOpen) {
  open_with_song();
  rig.app.arena_save->read_live = false;
  rig.app.settings.opts.restPort = test::free_tcp_port();  // nobody answers
  arena_save_after_window(rig.app);
  ASSERT_TRUE(rig.app.deck_list_job);
  EXPECT_EQ(rig.app.deck_list_requested_at, rig.clock.now);
  const AppTime first = rig.clock.now;
  rig.app.deck_list_job.reset();  // as the frame loop does when the result came in
  rig.clock.advance(3s);
  arena_save_after_window(rig.app);
  EXPECT_FALSE(rig.app.deck_list_job) << "exactly 3 s is not yet more than 3 s";
  EXPECT_EQ(rig.app.deck_list_requested_at, first);
  rig.clock.advance(1ms);
  arena_save_after_window(rig.app);
  EXPECT_TRUE(rig.app.deck_list_job);
}

// Waits (in real time) for the running live read to end.
void await_live_read(CommandRig& rig) {
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (rig.app.arena_save->live_job && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
    arena_save_after_window(rig.app);
  }
  ASSERT_FALSE(rig.app.arena_save->live_job) << "the live read did not end";
}

TEST_F(ArenaSaveTest, LiveReadOfArenasDeckTakesThePlaceOfTheSavedOne) {
  ORVANE_SKIP_WITHOUT_PEERS();
  test::FakeArena arena;
  test::FakeComposition composition;
  composition.name = "Show";
  composition.decks = {{"Intro", true}, {"Main", false}};
  // Layer 1: an empty slot, then a clip in slot 2 that the save does not have.
  composition.layers = {{test::FakeClip::empty(), test::FakeClip{"Live A", "Connected", "SMPTE 1", 10'000.0}}};
  arena.set_composition(composition.to_json());
  const std::uint16_t reply_port = test::free_udp_port();
  arena.set_reply_port(reply_port);
  const std::string clip = "/composition/layers/1/clips/2/transport/position/";
  arena.set_osc_answer(clip + "behaviour/offset", test::OscAnswer(20'000.0));
  arena.set_osc_answer(clip + "in", test::OscAnswer(0.0));
  arena.set_osc_answer(clip + "out", test::OscAnswer(1.0));
  arena.set_osc_answer(clip + "behaviour/duration", test::OscAnswer(0.0));
  rig.app.settings.host = arena.host();
  rig.app.settings.port = arena.osc_port();
  rig.app.settings.opts.restPort = arena.rest_port();
  rig.app.settings.opts.oscReplyPort = reply_port;

  ArenaSaveWindow& window = open_with_song();
  arena_save_after_window(rig.app);
  ASSERT_TRUE(window.live_job);
  EXPECT_EQ(window.live_started_at, rig.clock.now);
  await_live_read(rig);
  ASSERT_TRUE(window.live_result) << window.live_error.value_or("");
  EXPECT_FALSE(window.live_error);
  EXPECT_EQ(window.live_result->result.deck, 1u);

  // Deck 1 now comes from Arena; deck 2 still from the save.
  const std::vector<arena::ClipTiming> expected = {{"Live A", 20'000, 30'000, 1, 1, 2, 1},
                                                   {"Other deck", 0, 1'000, 2, 1, 1, 1}};
  EXPECT_EQ(view().clips, expected);
  // Switched off, the save is back.
  window.read_live = false;
  EXPECT_EQ(view().clips.size(), 4u);

  // No second read until the first is over and 3 s have passed.
  window.read_live = true;
  rig.clock.advance(3s);
  arena_save_after_window(rig.app);
  EXPECT_FALSE(window.live_job);
  rig.clock.advance(1ms);
  arena_save_after_window(rig.app);
  EXPECT_TRUE(window.live_job);
  await_live_read(rig);

  // A failed read: the error, and the save's clips again.
  rig.app.settings.opts.restPort = test::free_tcp_port();
  window.live_started_at.reset();  // as toggling the check box does
  arena_save_after_window(rig.app);
  await_live_read(rig);
  EXPECT_FALSE(window.live_result);
  EXPECT_TRUE(window.live_error);
  EXPECT_EQ(view().clips.size(), 4u);
}

TEST_F(ArenaSaveTest, DifferenceBetweenArenaAndTheSaveOnlyForTheSameCompositionAndOnlyWhenThereIsOne) {
  open_with_song();
  rig.app.arena_save->read_live = false;
  // Arena's deck 1: the verse clips as saved, the chorus gone, a new clip.
  using Clips = std::vector<arena::ArenaSmpteClip>;
  rig.app.arena_live_deck = std::make_pair(1u, Clips{{"Verse A", 1, 3}, {"Verse B", 2, 3}, {"New", 3, 6}});
  auto difference = view().difference;
  ASSERT_TRUE(difference);
  EXPECT_EQ(difference->deck, 1u);
  EXPECT_EQ(difference->added, (std::vector<SmpteDifferenceClip>{{"New", 3, 6}}));
  EXPECT_EQ(difference->removed, (std::vector<SmpteDifferenceClip>{{"Chorus", 1, 4}}));

  rig.app.arena_live_deck = std::make_pair(1u, Clips{{"Verse A", 1, 3}, {"Verse B", 2, 3}, {"Chorus", 1, 4}});
  EXPECT_FALSE(view().difference) << "nothing differs: no warning";
  rig.app.arena_live_deck = std::make_pair(1u, Clips{});
  rig.app.composition_name = "Another show";
  EXPECT_FALSE(view().difference);
}

}  // namespace
}  // namespace orvane
