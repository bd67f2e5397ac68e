#include "project/undo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <random>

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
  f.h.redo.push_back(CueSnapshot(list_with("r")));
  f.now += 100ms;
  undo_push(f.h, list_with("b2"), "label:c1");  // merges
  EXPECT_TRUE(f.h.redo.empty());
  f.h.redo.push_back(CueSnapshot(list_with("r")));
  const std::size_t steps = f.h.undo.size();
  undo_push(f.h, f.h.undo.back().cues(), "other");  // equal to the newest step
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

// The history as it was first built, one whole copy of the list per step:
// the behaviour the shared snapshots must keep exactly.
struct CopyHistory {
  std::deque<std::vector<Cue>> undo, redo;
  std::optional<std::string> last_key;
  std::chrono::steady_clock::time_point last_time{};

  void push(const std::vector<Cue>& before, const std::string& key, std::chrono::steady_clock::time_point now) {
    bool merge = false;
    if (last_key && *last_key == key) {
      const auto elapsed = now < last_time ? 0ms : std::chrono::duration_cast<std::chrono::milliseconds>(now - last_time);
      merge = elapsed < kUndoMergeWindow;
    }
    last_key = key;
    last_time = now;
    redo.clear();
    if (merge) return;
    if (!undo.empty() && undo.back().size() == before.size() && cues_equal(undo.back(), before, before.size())) return;
    undo.push_back(before);
    if (undo.size() > kUndoSteps) undo.pop_front();
  }
  std::optional<std::vector<Cue>> move(std::deque<std::vector<Cue>>& from, std::deque<std::vector<Cue>>& to,
                                       const std::vector<Cue>& current) {
    last_key.reset();
    if (from.empty()) return std::nullopt;
    std::vector<Cue> out = std::move(from.back());
    from.pop_back();
    to.push_back(current);
    return out;
  }
};

// Lists compared field by field as the history does, except that two NaN
// fades count as the same here (the list given back is what was stored).
bool same_cues(const std::vector<Cue>& a, const std::vector<Cue>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    Cue x = a[i], y = b[i];
    if (std::isnan(x.fadeIn) && std::isnan(y.fadeIn)) x.fadeIn = y.fadeIn = 0;
    if (!cue_equal(x, y)) return false;
  }
  return true;
}

TEST(Undo, SharedStepsBehaveExactlyAsWholeCopies) {
  // Random edits of a show of 300 cues (a few runs and pages of shared
  // cues): one field, a new cue, a removal, a re-sort, a whole new list, the
  // same list again, a NaN fade (never equal to itself); with merges, undo,
  // redo, forgotten keys and clearing in between.
  std::mt19937 random(20240506);
  auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  std::vector<Cue> list;
  for (int i = 0; i < 300; ++i) {
    Cue c = new_cue();
    c.label = "cue " + std::to_string(i);
    list.push_back(c);
  }
  Fixture f;
  CopyHistory reference;
  for (int op = 0; op < 3000; ++op) {
    SCOPED_TRACE("operation " + std::to_string(op));
    f.now += std::chrono::milliseconds(pick(3) == 0 ? 900 : 100);
    const std::size_t kind = pick(20);
    if (kind < 12) {
      const std::vector<Cue> before = list;
      std::string key = "edit";
      switch (pick(7)) {
        case 0:
        case 1:
          if (!list.empty()) {
            Cue& c = list[pick(list.size())];
            c.label += "x";
            key = "label:" + c.id;
          }
          break;
        case 2: {
          Cue c = new_cue();
          list.insert(list.begin() + static_cast<std::ptrdiff_t>(pick(list.size() + 1)), c);
          key = "add";
          break;
        }
        case 3:
          if (!list.empty()) list.erase(list.begin() + static_cast<std::ptrdiff_t>(pick(list.size())));
          key = "del";
          break;
        case 4:
          std::shuffle(list.begin(), list.end(), random);
          key = "sort";
          break;
        case 5:
          if (!list.empty()) {
            Cue& c = list[pick(list.size())];
            c.fadeIn = pick(2) ? std::nanf("") : 0.5f;
            key = "fade:" + c.id;
          }
          break;
        default:
          key = "same";  // nothing changed: a duplicate of the newest step
          break;
      }
      undo_push(f.h, before, key);
      reference.push(before, key, f.now);
      if (pick(2) == 0) {
        forget_undo_key(f.h);
        reference.last_key.reset();
      }
    } else if (kind < 16) {
      auto got = undo_cues(f.h, list);
      auto want = reference.move(reference.undo, reference.redo, list);
      ASSERT_EQ(got.has_value(), want.has_value());
      if (got) {
        ASSERT_TRUE(same_cues(*got, *want));
        list = *got;
      }
    } else if (kind < 19) {
      auto got = redo_cues(f.h, list);
      auto want = reference.move(reference.redo, reference.undo, list);
      ASSERT_EQ(got.has_value(), want.has_value());
      if (got) {
        ASSERT_TRUE(same_cues(*got, *want));
        list = *got;
      }
    } else if (pick(10) == 0) {
      clear_undo_history(f.h);
      reference.undo.clear();
      reference.redo.clear();
      reference.last_key.reset();
    }
    ASSERT_EQ(f.h.undo.size(), reference.undo.size());
    ASSERT_EQ(f.h.redo.size(), reference.redo.size());
    ASSERT_EQ(f.h.last_key, reference.last_key);
  }
  // Every stored step reads back as its whole copy.
  for (std::size_t i = 0; i < f.h.undo.size(); ++i) EXPECT_TRUE(same_cues(f.h.undo[i].cues(), reference.undo[i]));
}

TEST(Undo, AStepHoldsOnlyWhatItsEditChanged) {
  // 200 one-cue edits of a 10,000-cue show, and 50 insertions and removals:
  // the steps share every cue their edit did not touch, so the history holds
  // the show once and a few runs of cues per step, not 250 copies.
  std::vector<Cue> list;
  for (int i = 0; i < 10'000; ++i) list.push_back(new_cue());
  Fixture f;
  for (int i = 0; i < 250; ++i) {
    const std::vector<Cue> before = list;
    const std::size_t at = static_cast<std::size_t>(i) * 7919u % list.size();
    if (i % 5 == 0) {
      list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), new_cue());
    } else if (i % 5 == 1) {
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    } else {
      list[at].label = "edit " + std::to_string(i);
    }
    undo_push(f.h, before, "step");
    forget_undo_key(f.h);
  }
  ASSERT_EQ(f.h.undo.size(), kUndoSteps);
  // A run is at most 128 cues; an edit replaces one run, an insertion or a
  // removal at most two.
  EXPECT_LT(undo_cues_held(f.h), 10'050u + 250u * 2u * 128u);
  // And the history still gives back every state: undo all the way.
  std::vector<Cue> current = list;
  while (auto previous = undo_cues(f.h, current)) current = std::move(*previous);
  EXPECT_EQ(current.size(), 10'000u + 10u - 10u);
  EXPECT_LT(undo_cues_held(f.h), 10'050u + 250u * 4u * 128u);
}

}  // namespace
}  // namespace orvane
