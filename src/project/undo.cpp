#include "project/undo.h"

namespace orvane {

void undo_push(UndoHistory& h, const std::vector<Cue>& before, std::string_view key) {
  using namespace std::chrono;
  const auto now = h.clock();
  bool merge = false;
  if (h.last_key && *h.last_key == key) {
    const auto elapsed = now < h.last_time ? milliseconds(0) : duration_cast<milliseconds>(now - h.last_time);
    merge = elapsed < kUndoMergeWindow;
  }
  h.last_key = std::string(key);
  h.last_time = now;
  h.redo.clear();
  if (merge) return;
  if (!h.undo.empty() && h.undo.back().size() == before.size() && cues_equal(h.undo.back(), before, before.size())) {
    return;
  }
  h.undo.push_back(before);
  if (h.undo.size() > kUndoSteps) h.undo.pop_front();
}

namespace {

std::optional<std::vector<Cue>> move_step(UndoHistory& h, std::deque<std::vector<Cue>>& from,
                                          std::deque<std::vector<Cue>>& to, const std::vector<Cue>& current) {
  h.last_key.reset();
  if (from.empty()) return std::nullopt;
  std::vector<Cue> snapshot = std::move(from.back());
  from.pop_back();
  to.push_back(current);
  return snapshot;
}

}  // namespace

std::optional<std::vector<Cue>> undo_cues(UndoHistory& h, const std::vector<Cue>& current) {
  return move_step(h, h.undo, h.redo, current);
}

std::optional<std::vector<Cue>> redo_cues(UndoHistory& h, const std::vector<Cue>& current) {
  return move_step(h, h.redo, h.undo, current);
}

void forget_undo_key(UndoHistory& h) { h.last_key.reset(); }

void clear_undo_history(UndoHistory& h) {
  h.undo.clear();
  h.redo.clear();
  h.last_key.reset();
}

}  // namespace orvane
