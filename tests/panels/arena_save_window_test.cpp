// The cues-from-Arena-save window's contents in a plain window, driven as
// an operator would, with the frame loop's work after it: from a save to
// cues in the list, the reload notices, the deck and the live read.

#include "panels/arena_save_window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "app/arena_save_rig.h"
#include "app/cue_list_edit.h"
#include "i18n/language_guard.h"
#include "platform/utf8_path.h"
#include "support/fake_arena.h"
#include "support/peers.h"
#include "support/scoped_env.h"
#include "support/ui/ui_driver.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::CommandRig;
using test::SaveClip;
using test::UiDriver;
using test::LanguageGuard;

// As the expected labels show, each entry reads deck, layer, column, start ms, length ms, name.
// Verse A and Verse B share column 3 on deck 1, so the column runs from 10 s to the later end, 40
// s. Chorus ends at 40 s + 5 s = 45 s, and the last clip is on deck 2.
std::vector<SaveClip> song() {
  return {
      {1, 1, 3, 10'000, 30'000, "Verse A"}, {1, 2, 3, 10'000, 20'000, "Verse B"},
      {1, 1, 4, 40'000, 5'000, "Chorus"},   {2, 1, 1, 0, 1'000, "Other deck"},
  };
}

class ArenaSaveWindowTest : public ::testing::Test {
 protected:
  // Free ports keep the window's network work from colliding with other tests. The draw calls
  // arena_save_after_window after End, as the frame loop does, and draws the window only while
  // arena_save exists.
  ArenaSaveWindowTest() {
    rig.app.settings.port = test::free_udp_port();
    rig.app.settings.opts.restPort = test::free_tcp_port();
    rig.app.settings.opts.oscReplyPort = test::free_udp_port();
    ui.set_draw([this] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
      ImGui::Begin("##test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
      if (rig.app.arena_save) arena_save_window(*rig.app.arena_save, rig.app, status);
      ImGui::End();
      arena_save_after_window(rig.app);
    });
  }

  // The save sits under the home directory the fixture substitutes, named after the composition
  // that open() sets.
  fs::path save_path() const { return rig.dir / "home" / "Documents" / "Resolume Arena" / "Compositions" / "Show.avc"; }
  // Without `live`, no live read runs: its result would move the rows under
  // the mouse whenever it happens to arrive.
  void open(const std::vector<SaveClip>& clips, bool live = false) {
    // read_live is set after opening. The save read is then awaited and two frames drawn, so the
    // rows are laid out before any click.
    test::write_save(save_path(), clips);
    rig.app.composition_name = "Show";
    open_arena_save_window(rig.app);
    rig.app.arena_save->read_live = live;
    test::await_save_read(rig.app);
    ui.frames(2);
  }
  // Frames until the running save read is over (the clock stands still).
  void settle_read() {
    // The deadline uses the wall clock, since rig.clock moves only when a test advances it. The
    // do-while draws at least one frame even when no read is pending.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    do {
      std::this_thread::sleep_for(5ms);
      ui.frame();
    } while (rig.app.arena_save->read_job && std::chrono::steady_clock::now() < deadline);
    ASSERT_FALSE(rig.app.arena_save->read_job) << "the save read did not end";
  }
  bool shows(std::string_view text) const {
    const auto texts = ui.texts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  // The check box of a column ("Column 3   … ##col-3").
  const ui::RecordedItem* column_box(std::uint32_t column) const {
    // Column check boxes carry a hidden id ending in ##col-N. Matching that suffix finds the box
    // whatever its visible label says.
    const std::string suffix = "##col-" + std::to_string(column);
    for (const ui::RecordedItem& item : ui.items()) {
      if (item.kind == "checkbox" && item.id_text.ends_with(suffix)) return &item;
    }
    return nullptr;
  }
  void tick(std::uint32_t column) {
    const ui::RecordedItem* box = column_box(column);
    ASSERT_TRUE(box) << "no column " << column;
    // Clicking at the box's centre means the test needs no part of its label text.
    ui.click_at(box->centre());
  }

  LanguageGuard language{Language::English};
  CommandRig rig;
  // The home variable points into the test directory, where save_path() writes the save.
  test::ScopedEnv home{test::kHomeVariable, utf8_of(rig.dir / "home")};
  WorkerStatus status;
  UiDriver ui;
};

TEST_F(ArenaSaveWindowTest, TickedColumnsBecomeCuesInTheListAsOneUndoStep) {
  rig.app.arena_decks = {{"Main", 1, true}, {"", 2, false}};
  open(song());
  EXPECT_TRUE(shows("Show.avc"));
  EXPECT_EQ(ui.get("##deck", "combo").text, "1 \xC2\xB7 Main");
  ASSERT_TRUE(column_box(3));
  // Column 3 spans Verse A's 10 s start to its 40 s end and names both layers' clips.
  EXPECT_EQ(column_box(3)->label, "Column 3   00:00:10:00 – 00:00:40:00   L1 Verse A、L2 Verse B");
  EXPECT_TRUE(shows("Preview: 0 cues (timecode at 30 fps)"));
  // Nothing is ticked yet, so the add button shows a count of 0 and is disabled.
  EXPECT_FALSE(ui.get("Add to cue list (0)", "button").enabled);

  tick(3);
  tick(4);
  EXPECT_EQ(rig.app.arena_save->ticked, (std::set<std::uint32_t>{3, 4}));
  EXPECT_TRUE(shows("Preview: 2 cues (timecode at 30 fps)"));
  // Column 3 becomes a Play column cue for the whole column, ending at 40 s. Column 4 holds only
  // Chorus on layer 1, so it becomes a Play clip cue for layer 1 slot 4, ending at 45 s.
  for (const char* cell : {"00:00:10:00", "Play column", "Column 3", "ends 00:00:40:00", "Column 3 (whole)",
                           "00:00:40:00", "Play clip", "Layer 1 · slot 4", "ends 00:00:45:00", "Chorus"}) {
    EXPECT_TRUE(shows(cell)) << cell;
  }
  // Drops earlier commands so the log check below sees only the add.
  rig.take();
  ui.click("Add to cue list (2)", "button");
  ASSERT_EQ(rig.app.settings.cues.size(), 2u);
  EXPECT_EQ(rig.app.settings.cues[0].label, "Column 3 (whole)");
  EXPECT_EQ(rig.app.settings.cues[1].label, "Chorus");
  EXPECT_EQ(CommandRig::log_lines(rig.take()), (std::vector<std::string>{"Added 2 cues from the save (Ctrl+Z to undo)"}));

  // The same columns again are all in the list already.
  EXPECT_FALSE(ui.get("Add to cue list (0)", "button").enabled);
  EXPECT_TRUE(shows("Chorus (already in list, skipped)"));

  // Both cues came in as one undo step, so a single undo empties the list.
  undo(rig.app);
  EXPECT_TRUE(rig.app.settings.cues.empty());
}

TEST_F(ArenaSaveWindowTest, FillButtonFillsTheEndTimesOfListedCues) {
  // A Play clip cue on layer 1, column 4, which is where Chorus sits in the save. It has no end
  // time yet.
  Cue listed = new_cue();
  listed.action = Action::Clip;
  listed.layer = 1;
  listed.column = 4;
  rig.app.settings.cues = {listed};
  open(song());
  const std::string label = "Fill in end times for listed cues (1)";
  ui.hover(label, "button");
  EXPECT_EQ(ui.tooltip(), "Using this save, fill in each layer's end time for every Play column / Play clip cue in "
                          "the list");
  ui.click(label, "button");
  // Chorus starts at 40 s and runs 5 s, so layer 1 ends at 00:00:45:00. Once filled, the cue needs
  // nothing more and the count drops to 0.
  EXPECT_EQ(rig.app.settings.cues[0].ends, (std::vector<LayerEnd>{{1, "00:00:45:00"}}));
  EXPECT_FALSE(ui.get("Fill in end times for listed cues (0)", "button").enabled);
}

TEST_F(ArenaSaveWindowTest, ReloadNoticesGoAwayByThemselves) {
  open(song());
  ui.click("Reload", "button");
  // The reload runs as a job. The extra frame draws the result it left.
  settle_read();
  ui.frame();
  EXPECT_TRUE(shows("✓ Reloaded"));
  EXPECT_TRUE(rig.app.arena_save->notice_manual);
  // The notice lasts four seconds on the test clock: still shown at 3999 ms, gone at 4000 ms.
  rig.clock.advance(3999ms);
  ui.frame();
  EXPECT_TRUE(shows("✓ Reloaded"));
  rig.clock.advance(1ms);
  ui.frame();
  EXPECT_FALSE(shows("✓ Reloaded"));

  // Arena saves the composition: reloaded within a second, with its notice.
  // A check of the file started by the frames above ends first, so that it
  // cannot meet the file half written.
  settle_read();
  std::vector<SaveClip> clips = song();
  clips.push_back({1, 1, 5, 60'000, 1'000, "Outro"});
  test::write_save(save_path(), clips);
  // Emptied so that the check below sees only the redraw requests made after the file changed.
  rig.window.timed.clear();
  // A second on the test clock lets the window notice the changed file. settle_read then waits for
  // that read to finish.
  rig.clock.advance(1s);
  settle_read();
  ui.frame();
  const std::string automatic = "✓ Arena save changed — reloaded automatically";
  EXPECT_TRUE(shows(automatic));
  EXPECT_TRUE(column_box(5));
  // Without any input: the redraw it asked for comes, and it is gone.
  EXPECT_NE(std::find_if(rig.window.timed.begin(), rig.window.timed.end(),
                         [](auto d) { return d > 3900ms && d <= 4001ms; }),
            rig.window.timed.end());
  // Advancing past the four seconds hides the notice with no input at all.
  rig.clock.advance(4s);
  ui.frame();
  EXPECT_FALSE(shows(automatic));
}

TEST_F(ArenaSaveWindowTest, DeckFollowsTheSaveAndCanBeChosen) {
  open({{2, 1, 1, 0, 1'000, "Two"}, {5, 1, 7, 0, 1'000, "Five"}});
  // The save has no clips on deck 1, so the window moves to deck 2, the save's lowest deck.
  rig.app.arena_save->deck = 1;
  ui.frames(2);
  EXPECT_EQ(rig.app.arena_save->deck, 2u);
  EXPECT_TRUE(column_box(1));
  ui.click("##deck", "combo");
  ui.click("Deck 5", "item");
  EXPECT_EQ(rig.app.arena_save->deck, 5u);
  // Column 7 exists only on deck 5 and column 1 only on deck 2, so the boxes show which deck is
  // drawn.
  EXPECT_TRUE(column_box(7));
  EXPECT_FALSE(column_box(1));
}

// Clips' and decks' names that hold "##" or "###" (where the toolkit's
// labels start a hidden id) are drawn whole: in the columns' check boxes,
// the deck list and its closed box; names that differ only after such marks
// look different.
TEST_F(ArenaSaveWindowTest, NamesHoldingHashesAreDrawnWhole) {
  rig.app.arena_decks = {{"Main##x", 1, true}, {"Main###y", 2, false}};
  open({{1, 1, 1, 0, 1'000, "Verse##1"}, {1, 1, 2, 2'000, 1'000, "Verse##2"}, {1, 1, 3, 4'000, 1'000, "Intro###x"},
        {2, 1, 1, 0, 1'000, "Other"}});
  EXPECT_TRUE(ui.drew_whole("1 · Main##x")) << "the deck list, closed";
  std::vector<std::string> labels;
  for (std::uint32_t column = 1; column <= 3; ++column) {
    const ui::RecordedItem* box = column_box(column);
    ASSERT_TRUE(box) << column;
    labels.push_back(box->label);
    // drew_whole confirms the visible text kept the part after the hash marks.
    EXPECT_TRUE(ui.drew_whole(box->label)) << box->label;
  }
  EXPECT_NE(labels[0].find("Verse##1"), std::string::npos) << labels[0];
  EXPECT_NE(labels[1].find("Verse##2"), std::string::npos) << labels[1];
  EXPECT_NE(labels[2].find("Intro###x"), std::string::npos) << labels[2];

  // The click must tick column 2 alone, even though its clip name differs from column 1's only
  // after "##".
  tick(2);
  EXPECT_EQ(rig.app.arena_save->ticked, (std::set<std::uint32_t>{2}));

  ui.click("##deck", "combo");
  EXPECT_TRUE(ui.drew_whole("1 · Main##x"));
  EXPECT_TRUE(ui.drew_whole("2 · Main###y"));
  ui.click("2 · Main###y", "item");
  EXPECT_EQ(rig.app.arena_save->deck, 2u);
  EXPECT_TRUE(ui.drew_whole("2 · Main###y")) << "the deck list, closed";
}

TEST_F(ArenaSaveWindowTest, EmptyOrForeignSavesSayWhatTheyAre) {
  // A save with no SMPTE clips draws no deck combo at all.
  open({});
  EXPECT_TRUE(shows("No SMPTE clips in this save"));
  EXPECT_FALSE(ui.has("##deck", "combo"));

  const fs::path other = rig.dir / "Other.avc";
  test::write_save(other, song());
  // This save's file name differs from the composition name set in open(), so the note is drawn in
  // the warn colour.
  arena_save_file_chosen(rig.app, other);
  test::await_save_read(rig.app);
  ui.frames(2);
  EXPECT_TRUE(shows("Note: Arena currently has “Show” open, a different name from this save"));
  EXPECT_EQ(ui.get("Note: Arena currently has “Show” open, a different name from this save").colour,
            palette::warn.u32());
}

TEST_F(ArenaSaveWindowTest, LiveToggleSwitchesToTheLiveReadOfArenasDeck) {
  ORVANE_SKIP_WITHOUT_PEERS();
  test::FakeArena arena;
  test::FakeComposition composition;
  composition.decks = {{"Intro", true}, {"Main", false}};
  composition.layers = {{test::FakeClip::empty(), test::FakeClip{"Live A", "Connected", "SMPTE 1", 10'000.0}}};
  arena.set_composition(composition.to_json());
  const std::uint16_t reply_port = test::free_udp_port();
  arena.set_reply_port(reply_port);
  const std::string clip = "/composition/layers/1/clips/2/transport/position/";
  // The fake answers the clip's transport queries. With an offset of 20000 and the 10 s clip, the
  // expected label runs from 00:00:20:00 to 00:00:30:00.
  arena.set_osc_answer(clip + "behaviour/offset", test::OscAnswer(20'000.0));
  arena.set_osc_answer(clip + "in", test::OscAnswer(0.0));
  arena.set_osc_answer(clip + "out", test::OscAnswer(1.0));
  arena.set_osc_answer(clip + "behaviour/duration", test::OscAnswer(0.0));
  // Every endpoint points at the fake, so the live read reaches it.
  rig.app.settings.host = arena.host();
  rig.app.settings.port = arena.osc_port();
  rig.app.settings.opts.restPort = arena.rest_port();
  rig.app.settings.opts.oscReplyPort = reply_port;
  rig.app.arena_decks = {{"Intro", 1, true}, {"Main", 2, false}};

  // Passing true starts a live read on opening.
  open(song(), true);
  // Switched off before the first read: the save only.
  ui.click("Read the current deck straight from Arena (no save needed)", "checkbox");
  // Switching off at once leaves no read running, and the save's column 3 stays drawn.
  EXPECT_FALSE(rig.app.arena_save->read_live);
  EXPECT_FALSE(shows("Reading…"));
  EXPECT_TRUE(column_box(3));

  ui.click("Read the current deck straight from Arena (no save needed)", "checkbox");
  EXPECT_TRUE(rig.app.arena_save->read_live);
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // The wait uses the wall clock, because the read goes over the network. Each frame gives the
  // window a chance to take the result.
  while (!rig.app.arena_save->live_result && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(10ms);
    ui.frame();
  }
  // live_error, when set, explains a failed read.
  ASSERT_TRUE(rig.app.arena_save->live_result) << rig.app.arena_save->live_error.value_or("");
  ui.frames(2);
  EXPECT_EQ(ui.get("##deck", "combo").text, "1 \xC2\xB7 Intro (live)");
  ASSERT_TRUE(column_box(2));
  EXPECT_EQ(column_box(2)->label, "Column 2   00:00:20:00 – 00:00:30:00   L1 Live A");
  // On the live deck the save's clips are replaced, so column 3, which only the save had, is gone.
  EXPECT_FALSE(column_box(3)) << "the saved clips of the live deck give way";
  const auto texts = ui.texts();
  EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                          [](const std::string& t) { return t.starts_with("✓ deck 1 is live from Arena (1 SMPTE clips, "); }));

  // Off again: the save's clips of that deck are back, the label loses its suffix.
  ui.click("Read the current deck straight from Arena (no save needed)", "checkbox");
  EXPECT_TRUE(column_box(3));
  EXPECT_EQ(ui.get("##deck", "combo").text, "1 \xC2\xB7 Intro");
}

}  // namespace
}  // namespace orvane
