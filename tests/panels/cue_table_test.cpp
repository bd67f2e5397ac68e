// The cue table driven as an operator would: headless, with the real theme
// and fonts, inside a plain window. Clicks, typing and keys go through the UI
// driver; the show, its undo history and the commands sent to the worker are
// checked afterwards.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/cue_edits.h"
#include "app/cue_list_edit.h"
#include "app/cue_rig.h"
#include "i18n/tr.h"
#include "panels/cue_table.h"
#include "show/settings.h"
#include "support/fake_arena.h"
#include "support/ui/ui_driver.h"
#include <imgui_internal.h>
#include "support/peers.h"
#include "support/this_system.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "worker/engine_rig.h"
#include "worker/worker.h"

namespace orvane {
namespace {

using namespace std::chrono_literals;
using test::make_cue;

// English texts for the whole test, set before the driver builds its fonts.
struct English {
  English() : saved(current_language()) { set_language(Language::English); }
  ~English() { set_language(saved); }
  Language saved;
};

std::string id(std::string_view prefix, std::string_view cue) { return "##" + std::string(prefix) + "-" + std::string(cue); }

class CueTable : public testing::Test {
 protected:
  CueTable() {
    ui.set_draw([this] {
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
      ImGui::Begin("##test", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
      if (above_table) above_table();
      // What the frame loop does when asked to take the keyboard focus away.
      if (rig.app.drop_focus) {
        rig.app.drop_focus = false;
        ImGui::ClearActiveID();
      }
      const std::vector<Cue> before = rig.app.settings.cues;
      cue_list_panel(ImGui::GetContentRegionAvail().y, rig.app, rig.app.settings.locked, status, before);
      ImGui::End();
    });
    // The show's own texts are made drawable before each frame, as the
    // program does.
    ui.set_before_frame([this] {
      for (const Cue& c : rig.app.settings.cues) {
        note_text(c.label);
        note_text(c.deckName);
      }
      for (const arena::ArenaDeck& d : rig.app.arena_decks) note_text(d.name);
    });
  }

  void show(std::vector<Cue> cues) {
    rig.app.settings.cues = std::move(cues);
    ui.frames(2);
  }
  const ui::RecordedItem& item(std::string_view prefix, std::string_view cue) { return ui.get(id(prefix, cue)); }

  English english;
  test::CueRig rig;
  WorkerStatus status;
  // Drawn in the window before the table (a control of the main window).
  std::function<void()> above_table;
  test::UiDriver ui{ImVec2(1400.0f, 840.0f)};
};

TEST_F(CueTable, BuildAShowFromNothing) {
  ui.frames(2);
  const std::vector<std::string> texts = ui.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "No cues yet. Use “+ Current timecode” or “From Arena save…”."),
            texts.end());

  for (int i = 0; i < 3; ++i) ui.click("+ Blank", "button");
  ASSERT_EQ(rig.app.settings.cues.size(), 3u);
  const std::vector<std::string> ids = rig.ids();
  EXPECT_EQ(rig.app.settings.cues[2].column, 3u);
  EXPECT_EQ(rig.app.undo_history.undo.size(), 3u);

  // Each time is stored as typed and the rows re-sort; a time that does not
  // parse goes last, shown in red.
  ui.type_into(id("time", ids[0]), "00:00:30:00");
  EXPECT_EQ(rig.ids(), (std::vector<std::string>{ids[1], ids[2], ids[0]}));
  ui.type_into(id("time", ids[1]), " 12:00 ");
  EXPECT_EQ(rig.cue(ids[1])->time, "12:00");
  EXPECT_EQ(rig.ids(), (std::vector<std::string>{ids[2], ids[0], ids[1]}));
  ui.type_into(id("time", ids[2]), "1:2:3:4");
  EXPECT_EQ(rig.cue(ids[2])->time, "1:2:3:4");
  EXPECT_EQ(rig.ids(), (std::vector<std::string>{ids[0], ids[2], ids[1]}));
  EXPECT_EQ(item("time", ids[1]).colour, palette::danger.u32());
  EXPECT_EQ(item("time", ids[2]).colour, palette::text_main.u32());
  EXPECT_EQ(item("time", ids[2]).text, "1:2:3:4");

  // An emptied time is unparsable too: last, after the others in their order.
  ui.type_into(id("time", ids[0]), "");
  EXPECT_EQ(rig.cue(ids[0])->time, "");
  EXPECT_EQ(rig.ids(), (std::vector<std::string>{ids[2], ids[0], ids[1]}));

  EXPECT_EQ(rig.app.undo_history.undo.size(), 7u);
  const auto lists = test::sent_lists(rig.sent());
  ASSERT_FALSE(lists.empty());
  EXPECT_EQ(lists.back(), rig.ids());
  EXPECT_TRUE(rig.app.settings_dirty_at.has_value());
  EXPECT_GT(rig.app.content_width, 1100.0f);

  // The toolbar runs from the right edge leftwards.
  const float xs[] = {ui.get("Export").min.x, ui.get("Import").min.x, ui.get("From Arena save…").min.x,
                      ui.get("+ Blank").min.x, ui.get("+ Current timecode").min.x, ui.get("##cue-redo").min.x,
                      ui.get("##cue-undo").min.x};
  for (std::size_t i = 1; i < std::size(xs); ++i) EXPECT_LT(xs[i], xs[i - 1]) << i;
}

// ▶ pressed while a time field is being left: the time edit re-sorts the
// list first, and the press still fires its own cue. The real worker sends it
// to Arena.
TEST_F(CueTable, FireWhileLeavingATimeFieldFiresItsOwnCue) {
  ORVANE_SKIP_WITHOUT_PEERS();
  test::FakeArena arena;
  rig.app.worker.reset();
  rig.app.worker.emplace(spawn_worker(Options{}, [] {}));
  rig.app.worker->send(WorkerCommand::ArenaTarget{"127.0.0.1", arena.osc_port()});
  std::vector<Cue> cues = {make_cue("a", "00:00:01:00"), make_cue("b", "00:00:02:00"), make_cue("c", "00:00:03:00")};
  for (std::size_t i = 0; i < cues.size(); ++i) cues[i].column = static_cast<std::uint32_t>(i + 1);
  show(cues);

  ui.click(id("time", "a"), "input");
  ui.key(GLFW_KEY_A, {.ctrl = true});
  ui.type("00:00:05:00");
  ui.click(id("fire", "b"));
  EXPECT_EQ(rig.ids(), (std::vector<std::string>{"b", "c", "a"}));
  EXPECT_EQ(rig.cue("a")->time, "00:00:05:00");

  ASSERT_TRUE(arena.wait_for_datagrams(1, 15s));
  std::this_thread::sleep_for(100ms);
  std::vector<std::string> columns;
  for (const test::OscDatagram& d : arena.datagrams()) {
    if (d.address().find("/columns/") != std::string::npos) columns.push_back(d.address());
  }
  EXPECT_EQ(columns, std::vector<std::string>{"/composition/columns/2/connect"});
}

// A click that leaves a time field whose new time moves the rows acts on the
// row it was aimed at, drawn before or after the field: its skip, lock or ×
// button, never the row that took its place, and never lost.
TEST_F(CueTable, AClickThatLeavesATimeFieldActsOnTheRowItWasAimedAt) {
  struct Case {
    const char* typed_cue;
    const char* time;
    const char* button;
    const char* clicked_cue;
    std::vector<std::string> order;
  };
  const Case cases[] = {
      {"a", "00:00:03:00", "skip", "a", {"b", "a"}}, {"a", "00:00:03:00", "del", "a", {"b", "a"}},
      {"a", "00:00:03:00", "lock", "a", {"b", "a"}}, {"a", "00:00:03:00", "skip", "b", {"b", "a"}},
      {"b", "00:00:00:10", "skip", "b", {"b", "a"}}, {"b", "00:00:00:10", "del", "a", {"b", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.typed_cue) + "'s time, then " + c.clicked_cue + "'s " + c.button);
    rig.app.pending.reset();
    show({make_cue("a", "00:00:01:00"), make_cue("b", "00:00:02:00")});
    ui.click(id("time", c.typed_cue), "input");
    ui.key(GLFW_KEY_A, {.ctrl = true});
    ui.type(c.time);
    ui.click(id(c.button, c.clicked_cue));
    EXPECT_EQ(rig.cue(c.typed_cue)->time, c.time);
    EXPECT_EQ(rig.ids(), c.order);
    for (const char* cue : {"a", "b"}) {
      const bool aimed = std::string_view(cue) == c.clicked_cue;
      EXPECT_EQ(rig.cue(cue)->skip, aimed && std::string_view(c.button) == "skip") << cue;
      EXPECT_EQ(rig.cue(cue)->locked, aimed && std::string_view(c.button) == "lock") << cue;
    }
    if (std::string_view(c.button) == "del") {
      ASSERT_TRUE(rig.app.pending.has_value());
      EXPECT_EQ(rig.app.pending->value, (PendingModal{PendingModal::DeleteCue{c.clicked_cue}}).value);
    } else {
      EXPECT_FALSE(rig.app.pending.has_value());
    }
  }
}

TEST_F(CueTable, DeleteAsksThenRemovesAndUndoBringsItBack) {
  show({make_cue("a", "00:00:01:00"), make_cue("b", "00:00:02:00")});
  ui.hover(id("del", "b"));
  EXPECT_EQ(ui.tooltip(), "Delete");
  ui.click(id("del", "b"));
  ASSERT_TRUE(rig.app.pending.has_value());
  EXPECT_EQ(rig.app.pending->value, (PendingModal{PendingModal::DeleteCue{"b"}}).value);
  EXPECT_EQ(rig.ids(), (std::vector<std::string>{"a", "b"}));

  // The dialog's Delete.
  rig.app.pending.reset();
  delete_cue(rig.app, "b");
  ui.frames(2);
  EXPECT_EQ(rig.ids(), std::vector<std::string>{"a"});
  EXPECT_FALSE(ui.has(id("time", "b")));

  ui.click("##cue-undo");
  EXPECT_EQ(rig.ids(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(ui.get("##cue-redo").enabled);
  EXPECT_FALSE(ui.get("##cue-undo").enabled);
}

TEST_F(CueTable, ShowLockRefusesEveryEditAndFiresOnlyOnDoubleClick) {
  rig.app.settings.ltc2 = true;
  Cue clip = make_cue("b", "00:00:02:00", Action::Clip);
  clip.ends = {{1, "00:00:09:00"}};
  show({make_cue("a", "00:00:01:00"), clip});
  rig.app.undo_history.undo.push_back({});
  set_show_lock(rig.app, true);
  ui.frames(2);
  rig.sent();

  for (const char* prefix : {"color", "num", "time", "capture", "ltc", "act", "deck", "col", "fade0", "fade1", "label",
                             "skip", "lock", "del"}) {
    EXPECT_FALSE(item(prefix, "a").enabled) << prefix;
  }
  for (const char* prefix : {"layer", "end", "hold"}) EXPECT_FALSE(item(prefix, "b").enabled) << prefix;
  EXPECT_TRUE(item("fire", "a").enabled);

  const std::vector<Cue> before = rig.app.settings.cues;
  ui.type_into(id("time", "a"), "00:00:09:00");
  ui.type_into(id("label", "a"), "x");
  ui.click(id("skip", "a"));
  ui.click(id("lock", "a"));
  ui.click(id("hold", "b"));
  ui.click(id("ltc", "a"));
  EXPECT_TRUE(cues_equal(rig.app.settings.cues, before, before.size()));

  ui.hover(id("fire", "a"));
  EXPECT_EQ(ui.tooltip(), "Double-click to fire this cue");
  ui.click(id("fire", "a"));
  EXPECT_TRUE(test::fired(rig.sent()).empty());
  ui.double_click(id("fire", "a"));
  EXPECT_EQ(test::fired(rig.sent()), std::vector<std::string>{"a"});

  EXPECT_TRUE(ui.get("Export").enabled);
  for (const char* button : {"Import", "From Arena save…", "+ Blank", "+ Current timecode", "##cue-undo", "##cue-redo"}) {
    EXPECT_FALSE(ui.get(button).enabled) << button;
  }
  ui.hover("+ Current timecode");
  EXPECT_EQ(ui.tooltip(), "Show lock on");
  const std::vector<std::string> texts = ui.texts();
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Show lock on: view only. Double-click ▶ to fire"), texts.end());
  EXPECT_TRUE(rig.sent().empty());
}

// The show lock coming on while a time and an end time are typed (the field
// still holding the keyboard focus): the texts are dropped, the fields lose
// focus and the stored times stay, without a refusal line. A click on a lock
// control leaves the field first, as any click does: what was typed is
// stored, then the lock comes on.
TEST_F(CueTable, LockingWhileTypingDropsTheTypedTimes) {
  above_table = [this] {
    if (ui::button("Lock##main").clicked) set_show_lock(rig.app, true);
  };
  Cue clip = make_cue("b", "00:00:02:00", Action::Clip);
  clip.ends = {{1, "00:00:05:00"}};
  show({make_cue("a", "00:00:01:00"), clip});
  for (const std::string& field : {id("time", "a"), id("end", "b")}) {
    SCOPED_TRACE(field);
    rig.app.settings.locked = false;
    ui.frames(2);
    ui.click(field, "input");
    ui.key(GLFW_KEY_A, {.ctrl = true});
    ui.type("00:00:09:00");
    set_show_lock(rig.app, true);
    ui.frames(2);
    EXPECT_EQ(rig.cue("a")->time, "00:00:01:00");
    EXPECT_EQ(rig.cue("b")->ends, (std::vector<LayerEnd>{{1, "00:00:05:00"}}));
    EXPECT_EQ(ui.get(field).text, field == id("time", "a") ? "00:00:01:00" : "00:00:05:00");
    EXPECT_FALSE(ImGui::IsAnyItemActive());
    EXPECT_EQ(test::log_texts(rig.sent()), std::vector<std::string>{"Show lock: cue list and project are locked"});
    EXPECT_TRUE(rig.app.undo_history.undo.empty());
  }

  rig.app.settings.locked = false;
  ui.frames(2);
  ui.click(id("time", "a"), "input");
  ui.key(GLFW_KEY_A, {.ctrl = true});
  ui.type("00:00:09:00");
  ui.click("Lock");
  EXPECT_TRUE(rig.app.settings.locked);
  EXPECT_EQ(rig.cue("a")->time, "00:00:09:00");
  EXPECT_EQ(rig.app.undo_history.undo.size(), 1u);
}

TEST_F(CueTable, CurrentTimecodeComesFromLtcOne) {
  ui.frames(2);
  // Only LTC 2 is receiving: the button waits for LTC 1.
  status.inputs[1].timecode = Timecode{0, 0, 1, 0};
  ui.frames(2);
  EXPECT_FALSE(ui.get("+ Current timecode").enabled);
  ui.hover("+ Current timecode");
  EXPECT_EQ(ui.tooltip(), "Available once listening and timecode is coming in");

  status.inputs[0].timecode = Timecode{1, 2, 3, 4};
  status.inputs[0].drop_frame = true;
  ui.frames(2);
  ui.click("+ Current timecode");
  ASSERT_EQ(rig.app.settings.cues.size(), 1u);
  EXPECT_EQ(rig.app.settings.cues[0].time, "01:02:03;04");
  EXPECT_EQ(rig.app.settings.cues[0].ltc, 1);

  // The row's own button takes the time of the cue's input.
  rig.cue(rig.ids()[0])->ltc = 2;
  status.inputs[0].drop_frame = false;
  ui.frames(2);
  ui.click(id("capture", rig.ids()[0]));
  EXPECT_EQ(rig.app.settings.cues[0].time, "00:00:01:00");
}

TEST_F(CueTable, GroupColourMenu) {
  show({make_cue("a", "00:00:01:00")});
  ui.click(id("color", "a"));
  ui.click("●  Red##group-1");
  EXPECT_EQ(rig.cue("a")->color, 1);
  EXPECT_EQ(rig.app.undo_history.undo.size(), 1u);
  EXPECT_EQ(item("color", "a").text, "●");
  EXPECT_EQ(item("color", "a").colour, rgb(0xF87171).u32());

  // The same colour again is no change and no step.
  ui.click(id("color", "a"));
  ui.click("●  Red##group-1");
  EXPECT_EQ(rig.app.undo_history.undo.size(), 1u);

  ui.click(id("color", "a"));
  ui.click("○  No group##group-0");
  EXPECT_EQ(rig.cue("a")->color, 0);
  EXPECT_EQ(rig.app.undo_history.undo.size(), 2u);
  EXPECT_EQ(item("color", "a").text, "○");
}

// A typing burst in the number field is one step; a pause of more than
// 800 ms starts another; leaving the field ends it.
TEST_F(CueTable, NumberTypingMergesUntilAPause) {
  show({make_cue("a", "00:00:01:00")});
  ui.click(id("num", "a"), "input");
  ui.type("1");
  ui.type("2");
  EXPECT_EQ(rig.app.undo_history.undo.size(), 1u);
  rig.advance(900ms);
  ui.type("3");
  EXPECT_EQ(rig.cue("a")->num, "123");
  EXPECT_EQ(rig.app.undo_history.undo.size(), 2u);
  ui.key(GLFW_KEY_ENTER);
  EXPECT_FALSE(rig.app.undo_history.last_key.has_value());
  undo(rig.app);
  EXPECT_EQ(rig.cue("a")->num, "12");
}

TEST_F(CueTable, LtcColumnFollowsTheSecondInput) {
  show({make_cue("a", "00:00:01:00")});
  EXPECT_FALSE(ui.has("LTC"));
  EXPECT_FALSE(ui.has(id("ltc", "a")));

  // Only 2 follows LTC 2. Any other value follows LTC 1, where the worker
  // fires it, so it brings no LTC column of its own.
  for (const int ltc : {0, 3, 7, 255}) {
    rig.cue("a")->ltc = static_cast<std::uint8_t>(ltc);
    ui.frames(2);
    EXPECT_FALSE(ui.has("LTC")) << ltc;
  }
  rig.cue("a")->ltc = 2;
  ui.frames(2);
  EXPECT_TRUE(ui.has("LTC"));
  EXPECT_EQ(item("ltc", "a").text, "2");
  EXPECT_EQ(item("ltc", "a").colour, palette::warn.u32());
  ui.hover(id("ltc", "a"));
  EXPECT_EQ(ui.tooltip(),
            "Follows LTC 2, but the second LTC input is off (Advanced settings): this cue won't fire. Click for LTC 1");
  rig.app.settings.ltc2 = true;
  ui.frames(2);
  EXPECT_EQ(item("ltc", "a").colour, palette::accent.u32());

  // With the column shown, every other value reads as LTC 1, hover included.
  for (const int ltc : {0, 1, 3, 7, 255}) {
    rig.cue("a")->ltc = static_cast<std::uint8_t>(ltc);
    ui.frames(2);
    EXPECT_EQ(item("ltc", "a").text, "1") << ltc;
    EXPECT_EQ(item("ltc", "a").colour, palette::text_dim.u32()) << ltc;
    ui.hover(id("ltc", "a"));
    EXPECT_EQ(ui.tooltip(), "Follows the first LTC (Arena SMPTE 1). Click for LTC 2") << ltc;
  }
  // A click on such a cue makes it follow LTC 2.
  ui.click(id("ltc", "a"));
  EXPECT_EQ(rig.cue("a")->ltc, 2);
  EXPECT_EQ(item("ltc", "a").text, "2");
  ui.click(id("ltc", "a"));
  EXPECT_EQ(rig.cue("a")->ltc, 1);
  EXPECT_EQ(item("ltc", "a").text, "1");
  EXPECT_EQ(rig.app.undo_history.undo.size(), 2u);
}

TEST_F(CueTable, DeckCell) {
  ORVANE_SKIP_WITHOUT_SYSTEM_FONTS();
  Cue a = make_cue("a", "00:00:01:00");
  a.deck = 3;
  show({a});
  // No deck names read and no name: a plain number field.
  EXPECT_EQ(item("deck", "a").kind, "drag");
  EXPECT_EQ(item("deck", "a").text, "3");

  const std::string long_name = "第三幕・幕が開く・막이 오른다・終幕のテーマ";
  rig.app.arena_decks = {{"Intro", 1, false}, {"Main", 2, true}, {long_name, 7, false}};
  Cue b = make_cue("b", "00:00:02:00");
  b.deckName = "Main";
  Cue c = make_cue("c", "00:00:03:00");
  c.deckName = long_name;
  show({a, b, c});
  EXPECT_EQ(item("deck", "a").text, "3 · (number only)");
  EXPECT_EQ(item("deck", "b").text, "2 · Main");
  const std::string cut = item("deck", "c").text;
  ASSERT_GE(cut.size(), 3u);
  EXPECT_EQ(cut.substr(cut.size() - 3), "…");
  EXPECT_EQ(("7 · " + long_name).rfind(cut.substr(0, cut.size() - 3), 0), 0u);
  EXPECT_LE(text_size(FontId{FontFamily::Proportional, kTextButton}, cut).x, 152.0f - 34.0f);
  ui.hover(id("deck", "c"));
  EXPECT_EQ(ui.tooltip(), "7 · " + long_name +
                              "\nBy name “" + long_name +
                              "”: the number is looked up when firing, so reordering decks in Arena is fine");

  ui.click(id("deck", "a"));
  ui.click("1 · Intro##deck-item-0");
  EXPECT_EQ(rig.cue("a")->deck, 1u);
  EXPECT_EQ(rig.cue("a")->deckName, "Intro");
  EXPECT_EQ(rig.app.undo_history.undo.size(), 1u);
  ui.click(id("deck", "a"));
  ui.click("Number only##deck-number-only");
  EXPECT_EQ(rig.cue("a")->deckName, "");
  EXPECT_EQ(rig.app.undo_history.undo.size(), 2u);
}

// A cue's id comes from the show file and is part of its cells' widget ids:
// one holding "###" (where the toolkit starts an id afresh) still gives each
// cell of each row its own, so typing into one row's note changes that note
// only.
TEST_F(CueTable, CueIdsHoldingHashesKeepTheirCellsApart) {
  Cue first = make_cue("p###q", "00:00:01:00");
  first.label = "first";
  Cue second = make_cue("r###q", "00:00:02:00");
  second.label = "second";
  show({first, second});
  const ui::RecordedItem* note = nullptr;
  for (const ui::RecordedItem& item : ui.items()) {
    if (item.kind == "input" && item.text == "second") note = &item;
  }
  ASSERT_NE(note, nullptr);
  ui.click_at(note->centre());
  ui.key(GLFW_KEY_END);
  ui.type("X");
  ui.key(GLFW_KEY_ENTER);
  EXPECT_EQ(rig.cue("r###q")->label, "secondX");
  EXPECT_EQ(rig.cue("p###q")->label, "first");
  EXPECT_EQ(rig.cue("p###q")->num, first.num);
  EXPECT_EQ(rig.cue("r###q")->num, second.num);
  EXPECT_EQ(rig.cue("p###q")->time, "00:00:01:00");
  EXPECT_EQ(rig.cue("r###q")->time, "00:00:02:00");
}

TEST_F(CueTable, FadeFieldsOfAColumnCueNeedEndTimes) {
  Cue a = make_cue("a", "00:00:01:00");
  a.fadeIn = 2.0f;
  show({a});
  EXPECT_FALSE(item("fade0", "a").enabled);
  EXPECT_EQ(item("fade0", "a").text, "–");
  EXPECT_FALSE(item("fade1", "a").enabled);
  ui.hover(id("fade0", "a"));
  EXPECT_EQ(ui.tooltip(), "A column needs end times before it can fade in");
  EXPECT_FLOAT_EQ(rig.cue("a")->fadeIn, 2.0f);

  rig.cue("a")->ends = {{1, "00:00:09:00"}};
  rig.cue("a")->fadeOut = 1.5f;
  ui.frames(2);
  EXPECT_TRUE(item("fade0", "a").enabled);
  EXPECT_EQ(item("fade0", "a").text, "2.0s");
  EXPECT_EQ(item("fade1", "a").text, "1.5s");

  ui.right_click(id("fade0", "a"));
  ui.click("Both → 0##fade-reset-both");
  EXPECT_EQ(rig.cue("a")->fadeIn, 0.0f);
  EXPECT_EQ(rig.cue("a")->fadeOut, 0.0f);
  EXPECT_EQ(rig.app.undo_history.undo.size(), 1u);
  EXPECT_EQ(item("fade0", "a").text, "–");
}

TEST_F(CueTable, PlayingCueCountsDownToItsEnd) {
  Cue a = make_cue("a", "00:00:10:00");
  a.ends = {{1, "00:01:00:00"}, {2, "00:00:40:00"}};
  show({a});
  EXPECT_EQ(ui.get("2 layers clear").colour, palette::text_dim.u32());
  status.playing_ids = {"a"};
  status.inputs[0].timecode = Timecode{0, 0, 17, 12};
  status.inputs[0].fps = 25;
  ui.frames(2);
  EXPECT_EQ(ui.get("-0:43").colour, palette::accent.u32());
  EXPECT_EQ(item("time", "a").colour, palette::warn.u32());
  ui.hover("-0:43");
  EXPECT_EQ(ui.tooltip(), "Each layer is cleared at its end:\nLayer 1 ends 00:01:00:00\nLayer 2 ends 00:00:40:00");
  ui.hover(id("fire", "a"));
  EXPECT_EQ(ui.tooltip(), "Playing. Click to fire again");
}

// A hover text is a window of its own over the table: it is drawn at full
// strength, its text and its background, whatever dims the row it belongs
// to (passed, skipped).
TEST_F(CueTable, AHoverTextOverADimmedRowIsDrawnAtFullStrength) {
  Cue skipped = make_cue("s", "00:01:00:00");
  skipped.skip = true;
  show({make_cue("p", "00:00:05:00"), skipped});
  status.inputs[0].timecode = Timecode{0, 0, 10, 0};
  status.inputs[0].fps = 25;
  ui.frames(2);
  const ImU32 background = ImGui::GetColorU32(ImGuiCol_PopupBg, 1.0f);
  for (const char* cue : {"p", "s"}) {
    SCOPED_TRACE(cue);
    ui.hover(id("fire", cue));
    ASSERT_EQ(ui.tooltip(), "Fire this cue");
    const ImGuiWindow* tip = nullptr;
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
      if (w->Active && (w->Flags & ImGuiWindowFlags_Tooltip)) tip = w;
    }
    ASSERT_TRUE(tip);
    ASSERT_FALSE(tip->DrawList->VtxBuffer.empty());
    EXPECT_EQ(tip->DrawList->VtxBuffer[0].col, background) << "the background comes first";
    int glyphs = 0;
    for (const ui::DrawnText& t : ui.drawn_texts()) {
      if (t.kind != "tooltip") continue;
      for (int v = t.vtx_begin; v < t.vtx_end; ++v, ++glyphs) {
        EXPECT_EQ(t.list->VtxBuffer[v].col >> IM_COL32_A_SHIFT, 255u);
      }
    }
    EXPECT_GT(glyphs, 0);
  }
}

TEST_F(CueTable, ClipCueEndFieldAndCellsByAction) {
  Cue a = make_cue("a", "00:00:01:00", Action::Clip);
  a.layer = 2;
  a.ends = {{1, "00:00:05:00"}, {2, "00:00:06:00"}};
  show({a, make_cue("b", "00:00:02:00", Action::Clear)});
  EXPECT_EQ(item("end", "a").text, "00:00:06:00");
  EXPECT_TRUE(ui.has(id("hold", "a")));
  EXPECT_TRUE(ui.has(id("layer", "a")));
  // Clear all: no deck, layer, column, end, fades or hold.
  for (const char* prefix : {"deck", "layer", "col", "end", "fade0", "hold"}) EXPECT_FALSE(ui.has(id(prefix, "b")));

  ui.type_into(id("end", "a"), "soon");
  EXPECT_EQ(rig.cue("a")->ends, (std::vector<LayerEnd>{{1, "00:00:05:00"}, {2, "soon"}}));
  EXPECT_EQ(item("end", "a").colour, palette::danger.u32());
  ui.type_into(id("end", "a"), "");
  EXPECT_EQ(rig.cue("a")->ends, (std::vector<LayerEnd>{{1, "00:00:05:00"}}));
  EXPECT_EQ(rig.app.undo_history.undo.size(), 2u);

  ui.click(id("hold", "a"));
  EXPECT_TRUE(rig.cue("a")->hold);
  ui.click(id("skip", "a"));
  EXPECT_TRUE(rig.cue("a")->skip);
  EXPECT_EQ(item("skip", "a").text, "active");
  EXPECT_EQ(rig.app.undo_history.undo.size(), 4u);
}

TEST_F(CueTable, ActionCombo) {
  show({make_cue("a", "00:00:01:00")});
  EXPECT_EQ(item("act", "a").text, "Play column");
  ui.click(id("act", "a"));
  ui.hover("Clear layer##act-item-2");
  EXPECT_EQ(ui.tooltip(), "Clear one layer");
  ui.click("Clear layer##act-item-2");
  EXPECT_EQ(rig.cue("a")->action, Action::ClearLayer);
  EXPECT_EQ(item("act", "a").text, "Clear layer");
  EXPECT_TRUE(ui.has(id("layer", "a")));
  EXPECT_FALSE(ui.has(id("col", "a")));
  EXPECT_EQ(rig.app.undo_history.undo.size(), 1u);
}

// What firing `cue` by hand queues, from an engine of its own (default
// options: 60 ms deck wait, Arena's transitions not kept).
test::Msgs fired_by_hand(const Cue& cue) {
  test::EngineRig engine;
  PassContext ctx = engine.context();
  fire_manual_cue(engine.engine, cue, "Manual", ctx);
  return engine.take_osc();
}

// The cue the settings file holds, once saved.
std::optional<Cue> cue_in_file(AppState& app, const std::string& id) {
  save_settings_now(app);
  auto settings = settings_from_json(test::read_file(app.settings_file.value()));
  EXPECT_TRUE(settings.ok());
  if (!settings.ok()) return std::nullopt;
  for (const Cue& c : settings->cues) {
    if (c.id == id) return c;
  }
  return std::nullopt;
}

// The action changed from every kind to every other, with fades, end times
// and hold set: the row shows the values the new action uses and only those,
// the file keeps every value (a hidden one comes back with a switch back),
// and firing the row sends what the row shows, nothing hidden.
TEST_F(CueTable, EveryActionShowsAndFiresTheValuesItUsesAndKeepsTheRest) {
  using test::at;
  using test::seq;
  struct Kind {
    Action action;
    const char* item;
    std::optional<std::pair<std::string, bool>> fade_in;   // text, enabled; none: no field
    std::optional<std::pair<std::string, bool>> fade_out;
    std::string end;                                         // the end field's text, or a label
    test::Msgs fire;
  };
  const std::vector<Kind> kinds = {
      {Action::Column, "Play column##act-item-0", std::pair{"1.5s", true}, std::pair{"2.0s", true}, "2 layers clear",
       seq({test::sel(0, 1), test::dur(60, 2, "0.15"), test::dur(60, 4, "0.15"), test::col(60, 3)})},
      {Action::Clip, "Play clip##act-item-1", std::pair{"1.5s", true}, std::pair{"2.0s", true}, "00:00:30:00",
       seq({test::sel(0, 1), test::dur(60, 2, "0.15"), test::clip(60, 2, 3)})},
      // A layer clear fades out with the fade-out it shows.
      {Action::ClearLayer, "Clear layer##act-item-2", std::pair{"–", false}, std::pair{"2.0s", true}, "",
       seq({test::dur(0, 2, "0.2"), test::layer_clear(0, 2)})},
      {Action::Clear, "Clear all##act-item-3", std::nullopt, std::nullopt, "", test::clear_all_pulse(0)},
  };
  for (const Kind& from : kinds) {
    for (const Kind& to : kinds) {
      if (from.action == to.action) continue;
      SCOPED_TRACE(std::string("from ") + from.item + " to " + to.item);
      Cue a = make_cue("a", "00:00:01:00", from.action);
      a.layer = 2;
      a.column = 3;
      a.hold = true;
      a.fadeIn = 1.5f;
      a.fadeOut = 2.0f;
      a.ends = {{2, "00:00:30:00"}, {4, "00:00:40:00"}};
      show({a});
      ui.click(id("act", "a"));
      ui.click(to.item);
      ui.frames(2);
      a.action = to.action;
      ASSERT_TRUE(rig.cue("a"));
      EXPECT_TRUE(cue_equal(*rig.cue("a"), a)) << "only the action changed";

      // The row.
      EXPECT_EQ(ui.has(id("fade0", "a")), to.fade_in.has_value());
      if (to.fade_in) {
        EXPECT_EQ(item("fade0", "a").text, to.fade_in->first);
        EXPECT_EQ(item("fade0", "a").enabled, to.fade_in->second);
      }
      if (to.fade_out) {
        EXPECT_EQ(item("fade1", "a").text, to.fade_out->first);
        EXPECT_EQ(item("fade1", "a").enabled, to.fade_out->second);
      }
      if (to.action == Action::ClearLayer) {
        ui.hover(id("fade0", "a"));
        EXPECT_EQ(ui.tooltip(), "Clearing a layer fades out only");
      }
      EXPECT_EQ(ui.has(id("end", "a")), to.action == Action::Clip);
      if (to.action == Action::Clip) {
        EXPECT_EQ(item("end", "a").text, to.end);
      } else if (to.action == Action::Column) {
        EXPECT_TRUE(ui.has(to.end));
      }
      EXPECT_EQ(ui.has(id("hold", "a")), to.action == Action::Clip);

      // The file.
      const std::optional<Cue> stored = cue_in_file(rig.app, "a");
      ASSERT_TRUE(stored);
      EXPECT_TRUE(cue_equal(*stored, a));

      // Firing the row.
      rig.sent();
      ui.click(id("fire", "a"));
      const std::vector<WorkerCommand> sent = rig.sent();
      ASSERT_EQ(sent.size(), 1u);
      const auto* fire = sent[0].get_if<WorkerCommand::FireCue>();
      ASSERT_TRUE(fire);
      EXPECT_EQ(fired_by_hand(fire->cue), to.fire);
    }
  }
}

// A clear-layer row edits the fade-out it clears with, and resets only the
// values it shows.
TEST_F(CueTable, AClearLayerRowEditsItsFadeOut) {
  Cue a = make_cue("a", "00:00:01:00", Action::ClearLayer);
  a.layer = 3;
  a.fadeIn = 4.0f;
  show({a});
  EXPECT_EQ(item("fade1", "a").text, "–");
  ui.click(id("fade1", "a"));
  ui.key(GLFW_KEY_A, {.ctrl = true});
  ui.type("2.5");
  ui.key(GLFW_KEY_ENTER);
  EXPECT_FLOAT_EQ(rig.cue("a")->fadeOut, 2.5f);
  EXPECT_EQ(item("fade1", "a").text, "2.5s");
  EXPECT_EQ(rig.app.undo_history.undo.size(), 1u);
  ui.right_click(id("fade1", "a"));
  ui.click("Both → 0##fade-reset-both");
  EXPECT_EQ(rig.cue("a")->fadeOut, 0.0f);
  EXPECT_EQ(rig.cue("a")->fadeIn, 4.0f) << "the hidden fade-in is kept for a switch back";
}

// A play clip's end time belongs to its clip: the row's layer changed, the
// end moves with it, the step fires the end on the new layer, and one undo
// puts both back.
TEST_F(CueTable, APlayClipsEndMovesWithItsLayer) {
  Cue a = make_cue("a", "00:00:01:00", Action::Clip);
  a.layer = 2;
  a.fadeOut = 2.0f;
  a.ends = {{2, "00:00:30:00"}, {4, "00:00:40:00"}};
  show({a});
  EXPECT_EQ(item("end", "a").text, "00:00:30:00");
  ui.click(id("layer", "a"));
  ui.key(GLFW_KEY_A, {.ctrl = true});
  ui.type("5");
  ui.key(GLFW_KEY_ENTER);
  ui.frames(2);
  EXPECT_EQ(rig.cue("a")->layer, 5u);
  EXPECT_EQ(rig.cue("a")->ends, (std::vector<LayerEnd>{{5, "00:00:30:00"}, {4, "00:00:40:00"}}));
  EXPECT_EQ(item("end", "a").text, "00:00:30:00");
  const std::optional<Cue> stored = cue_in_file(rig.app, "a");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->ends, rig.cue("a")->ends);

  // The timecode at the end's fade-out start (2 s before it at 30 fps).
  test::EngineRig engine;
  set_engine_cues(engine.engine, {*stored});
  PassContext ctx = engine.context();
  engine_on_timecode(engine.engine, Timecode{0, 0, 28, 0}, ctx);
  EXPECT_EQ(engine.take_osc(), test::seq({test::dur(0, 5, "0.2"), test::layer_clear(0, 5)}));

  EXPECT_EQ(rig.app.undo_history.undo.size(), 1u);
  undo(rig.app);
  EXPECT_EQ(rig.cue("a")->layer, 2u);
  EXPECT_EQ(rig.cue("a")->ends, a.ends);
}

// A click on a layer or column number lets the operator type it; typed
// numbers stay within 1 to 999.
TEST_F(CueTable, LayerAndColumnNumbersAreTyped) {
  show({make_cue("a", "00:00:01:00", Action::Clip)});
  ui.click(id("col", "a"));
  ui.key(GLFW_KEY_A, {.ctrl = true});
  ui.type("12");
  ui.key(GLFW_KEY_ENTER);
  EXPECT_EQ(rig.cue("a")->column, 12u);
  ui.click(id("layer", "a"));
  ui.key(GLFW_KEY_A, {.ctrl = true});
  ui.type("5000");
  ui.key(GLFW_KEY_ENTER);
  EXPECT_EQ(rig.cue("a")->layer, 999u);
  EXPECT_EQ(rig.app.undo_history.undo.size(), 2u);
  ui.hover(id("layer", "a"));
  EXPECT_EQ(ui.tooltip(), "Layer number (1 = bottom). Click to type, or drag left/right");
}

// A drag over a number cell is one edit: the cell follows the mouse, while
// the cue, the worker's list and the undo history take only the number the
// drag ends on, once, at the release.
TEST_F(CueTable, ADraggedNumberIsOneEditAtItsRelease) {
  Cue a = make_cue("a", "00:00:01:00", Action::Clip);
  a.layer = 2;
  a.column = 5;
  a.ends = {{2, "00:00:16:00"}};
  show({a});
  struct Case {
    const char* cell;
    std::function<float()> stored;
    float from;
    float to;  // 80 points to the right, 0.05 a point
  };
  const Case cases[] = {
      {"layer", [&] { return static_cast<float>(rig.cue("a")->layer); }, 2.0f, 6.0f},
      {"col", [&] { return static_cast<float>(rig.cue("a")->column); }, 5.0f, 9.0f},
      {"deck", [&] { return static_cast<float>(rig.cue("a")->deck); }, 1.0f, 5.0f},
      {"fade0", [&] { return rig.cue("a")->fadeIn; }, 0.0f, 4.0f},
      {"fade1", [&] { return rig.cue("a")->fadeOut; }, 0.0f, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cell);
    rig.sent();
    const std::size_t steps = rig.app.undo_history.undo.size();
    const std::string cell = id(c.cell, "a");
    const ImVec2 at = item(c.cell, "a").centre();
    ui.move_to(at);
    ui.io().MouseDown[0] = true;
    ui.frame();
    std::vector<std::string> drawn;
    for (int step = 1; step <= 4; ++step) {
      ui.io().MousePos = ImVec2(at.x + 20.0f * static_cast<float>(step), at.y);
      ui.frame();
      drawn.push_back(ui.get(cell).text);
      EXPECT_EQ(c.stored(), c.from) << "changed while dragged";
    }
    EXPECT_NE(drawn.front(), drawn.back()) << "the cell follows the mouse";
    EXPECT_TRUE(test::sent_lists(rig.sent()).empty()) << "sent while dragged";
    ui.io().MouseDown[0] = false;
    ui.frames(3);
    EXPECT_EQ(c.stored(), c.to);
    EXPECT_EQ(ui.get(cell).text, drawn.back());
    EXPECT_EQ(test::sent_lists(rig.sent()).size(), 1u);
    EXPECT_EQ(rig.app.undo_history.undo.size(), steps + 1);
  }
  // The end moved with the layer once, to where the drag ended.
  EXPECT_EQ(rig.cue("a")->ends, (std::vector<LayerEnd>{{6, "00:00:16:00"}}));
}

std::vector<Cue> many_cues(int n) {
  std::vector<Cue> cues;
  for (int i = 0; i < n; ++i) {
    char time[32];
    std::snprintf(time, sizeof time, "00:%02d:%02d:00", i / 60, i % 60);
    cues.push_back(make_cue("c" + std::to_string(i), time));
  }
  return cues;
}

// Only the rows in view are drawn; a cue that starts playing out of view is
// scrolled to once no field is typed in and no list is open.
TEST_F(CueTable, ScrollsToANewlyPlayingCue) {
  show(many_cues(300));
  EXPECT_TRUE(ui.has(id("time", "c0")));
  EXPECT_FALSE(ui.has(id("time", "c200")));

  // The scroll waits while a field is typed in, and comes once it is left.
  ui.click(id("num", "c0"), "input");
  rig.app.scroll_to_cue = "c200";
  ui.frames(2);
  EXPECT_TRUE(rig.app.scroll_to_cue.has_value());
  EXPECT_FALSE(ui.has(id("time", "c200")));

  ui.key(GLFW_KEY_ENTER);
  ui.frames(2);
  EXPECT_FALSE(rig.app.scroll_to_cue.has_value());
  ASSERT_TRUE(ui.has(id("time", "c200")));
  // (The last field clicked keeps its row drawn: the toolkit's own rule.)
  EXPECT_FALSE(ui.has(id("time", "c5")));
  const ui::RecordedItem& row = item("time", "c200");
  EXPECT_GT(row.min.y, 200.0f);
  EXPECT_LT(row.max.y, 760.0f);

  // An open list does not glide away from a still pointer either.
  ui.click(id("act", "c200"));
  ASSERT_TRUE(ui.has("Clear layer##act-item-2"));
  const float at = ui.get("Clear layer##act-item-2").min.y;
  rig.app.scroll_to_cue = "c20";
  ui.frames(3);
  EXPECT_TRUE(rig.app.scroll_to_cue.has_value());
  ASSERT_TRUE(ui.has("Clear layer##act-item-2"));
  EXPECT_EQ(ui.get("Clear layer##act-item-2").min.y, at);
  EXPECT_FALSE(ui.has(id("time", "c20")));
  ui.click_nowhere();
  ui.frames(2);
  EXPECT_FALSE(rig.app.scroll_to_cue.has_value());
  EXPECT_TRUE(ui.has(id("time", "c20")));
}

// A time being typed in stays with its row when the list scrolls it out of
// view, and is stored when the field is left.
TEST_F(CueTable, TypedTimeSurvivesScrollingAway) {
  show(many_cues(300));
  ui.click(id("time", "c0"), "input");
  ui.key(GLFW_KEY_A, {.ctrl = true});
  ui.type("02:00:00:00");
  ui.move_to(ImVec2(600.0f, 500.0f));
  ui.io().MouseWheel = -40.0f;
  ui.frame();
  ui.frames(2);
  ui.key(GLFW_KEY_ENTER);
  EXPECT_EQ(rig.cue("c0")->time, "02:00:00:00");
  EXPECT_EQ(rig.app.settings.cues.back().id, "c0");
}

TEST_F(CueTable, ColumnHeaders) {
  show({make_cue("a", "00:00:01:00")});
  for (const char* label : {"No.", "Timecode", "Action", "Deck", "Layer", "Col/Slot", "Ends", "Fade in / out", "Note"}) {
    EXPECT_TRUE(ui.has(label, "text")) << label;
  }
  // The labels stand over their cells.
  const ui::RecordedItem& header = ui.get("Timecode", "text");
  const ui::RecordedItem& cell = item("time", "a");
  EXPECT_NEAR((header.min.x + header.max.x) * 0.5f, (cell.min.x + cell.max.x) * 0.5f, 3.0f);

  rig.app.settings.showCueTools = false;
  ui.frames(2);
  EXPECT_FALSE(ui.has("Timecode", "text"));
  EXPECT_FALSE(ui.has("Export"));
  EXPECT_TRUE(ui.has(id("time", "a")));
}

}  // namespace
}  // namespace orvane

namespace orvane {
namespace {

// In every language the column labels stand within their slots and the
// action names within the closed action box, so nothing is cut off. (A label
// may reach a point past its clip on either side: the space around the
// glyphs' ink.)
TEST(CueTableTexts, FitTheirSlotsInEveryLanguage) {
  ORVANE_SKIP_WITHOUT_SYSTEM_FONTS();
  const Language saved = current_language();
  for (Language language : {Language::TraditionalChinese, Language::English, Language::SimplifiedChinese,
                            Language::Japanese, Language::Korean, Language::Vietnamese}) {
    set_language(language);
    test::UiDriver ui;
    SCOPED_TRACE(language_codes[static_cast<std::size_t>(language)]);
    const FontId small{FontFamily::Proportional, kTextSmall};
    const std::pair<std::string_view, float> headers[] = {
        {tr("編號", "No."), 44.0f},          {tr("時間碼", "Timecode"), 104.0f},
        {tr("動作", "Action"), 124.0f},      {tr("Column/格", "Col/Slot"), 56.0f},
        {tr("播完", "Ends"), 104.0f},        {tr("淡入 / 淡出", "Fade in / out"), 104.0f},
        {tr("常駐", "Hold"), 50.0f - 8.0f},
    };
    for (const auto& [label, width] : headers) EXPECT_LE(text_size(small, label).x, width + 6.0f) << label;
    const FontId body{FontFamily::Proportional, kTextBody};
    for (std::uint8_t kind = 0; kind < 4; ++kind) {
      // The closed box without its arrow button and the text's margins.
      EXPECT_LE(text_size(body, action_kind_label(kind)).x, 124.0f - 30.0f - 8.0f) << action_kind_label(kind);
    }
  }
  set_language(saved);
}

}  // namespace
}  // namespace orvane
