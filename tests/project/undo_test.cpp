#include "project/undo.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

using namespace std::chrono_literals;

// A history whose clock the test moves by hand.
struct Fixture {
  std::chrono::steady_clock::time_point now{std::chrono::hours(1)};
  UndoHistory h;
  Fixture() {
    h.clock = [this] { return now; };
  }
};

std::vector<Cue> list_with(const std::string& label) {
  Cue c;
  c.id = "c1";
  c.label = label;
  return {c};
}

std::string label_of(const std::optional<std::vector<Cue>>& list) { return list ? list->at(0).label : "(none)"; }

TEST(Undo, SameKeyMergesWhileEachEditFollowsWithin800ms) {
  const struct {
    std::chrono::milliseconds gap;
    int edits;
    std::size_t steps;
  } cases[] = {
      {300ms, 3, 1},
      {799ms, 2, 1},
      {800ms, 2, 2},  // exactly the window: a new step
      {900ms, 2, 2},
      {500ms, 21, 1},  // ten seconds of edits, one step
  };
  for (const auto& c : cases) {
    Fixture f;
    for (int i = 0; i < c.edits; ++i) {
      undo_push(f.h, list_with("v" + std::to_string(i)), "label:c1");
      f.now += c.gap;
    }
    EXPECT_EQ(f.h.undo.size(), c.steps) << c.gap.count() << " ms";
    // Undo goes back to the list from before the first edit of the last step.
    EXPECT_EQ(label_of(undo_cues(f.h, list_with("now"))), c.steps == 1 ? "v0" : "v" + std::to_string(c.edits - 1));
  }
}

TEST(Undo, DifferentKeysForgottenKeysAndClockSteps) {
  Fixture f;
  undo_push(f.h, list_with("a"), "label:c1");
  f.now += 10ms;
  undo_push(f.h, list_with("b"), "num:c1");
  EXPECT_EQ(f.h.undo.size(), 2u);

  forget_undo_key(f.h);
  f.now += 10ms;
  undo_push(f.h, list_with("c"), "num:c1");
  EXPECT_EQ(f.h.undo.size(), 3u);

  // A clock reading before the last edit counts as no time at all: merges.
  f.now -= 5s;
  undo_push(f.h, list_with("d"), "num:c1");
  EXPECT_EQ(f.h.undo.size(), 3u);

  // After an undo the key is forgotten: the same key starts a new step.
  Fixture g;
  undo_push(g.h, list_with("a"), "label:c1");
  ASSERT_TRUE(undo_cues(g.h, list_with("b")));
  g.now += 10ms;
  undo_push(g.h, list_with("b"), "label:c1");
  g.now += 10ms;
  undo_push(g.h, list_with("c"), "label:c1");
  EXPECT_EQ(g.h.undo.size(), 1u);
  EXPECT_EQ(label_of(undo_cues(g.h, list_with("d"))), "b");
}

TEST(Undo, UndoRedoAndTheRedoStack) {
  Fixture f;
  EXPECT_FALSE(undo_cues(f.h, list_with("x")));
  EXPECT_FALSE(redo_cues(f.h, list_with("x")));

  undo_push(f.h, list_with("a"), "add");
  forget_undo_key(f.h);
  undo_push(f.h, list_with("b"), "add");
  forget_undo_key(f.h);
  EXPECT_EQ(label_of(undo_cues(f.h, list_with("c"))), "b");
  EXPECT_EQ(label_of(undo_cues(f.h, list_with("b"))), "a");
  EXPECT_EQ(label_of(redo_cues(f.h, list_with("a"))), "b");
  EXPECT_EQ(f.h.redo.size(), 1u);

  // Any recorded edit empties the redo stack, a merged one and a duplicate too.
  undo_push(f.h, list_with("b"), "label:c1");
  EXPECT_TRUE(f.h.redo.empty());
  f.h.redo.push_back(list_with("r"));
  f.now += 100ms;
  undo_push(f.h, list_with("b2"), "label:c1");  // merges
  EXPECT_TRUE(f.h.redo.empty());
  f.h.redo.push_back(list_with("r"));
  const std::size_t steps = f.h.undo.size();
  undo_push(f.h, f.h.undo.back(), "other");  // equal to the newest step
  EXPECT_EQ(f.h.undo.size(), steps);
  EXPECT_TRUE(f.h.redo.empty());
  EXPECT_FALSE(redo_cues(f.h, list_with("x")));

  clear_undo_history(f.h);
  EXPECT_TRUE(f.h.undo.empty());
  EXPECT_FALSE(f.h.last_key);
}

TEST(Undo, KeepsTwoHundredSteps) {
  Fixture f;
  for (int i = 0; i < 201; ++i) {
    undo_push(f.h, list_with(std::to_string(i)), "add");
    forget_undo_key(f.h);
  }
  ASSERT_EQ(f.h.undo.size(), kUndoSteps);
  std::vector<Cue> current = list_with("now");
  std::string last;
  int undos = 0;
  while (auto prev = undo_cues(f.h, current)) {
    current = *prev;
    last = current[0].label;
    ++undos;
  }
  EXPECT_EQ(undos, 200);
  EXPECT_EQ(last, "1");  // the oldest state is gone
}

}  // namespace
}  // namespace orvane
