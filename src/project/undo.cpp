#include "project/undo.h"

#include <functional>
#include <unordered_map>
#include <unordered_set>

namespace orvane {
namespace {

using Run = CueSnapshot::Run;
using Page = CueSnapshot::Page;

// A run ends after a cue whose id hashes to 31 modulo 32 (about 32 cues on
// average), after 128 cues, or at the end of the list; a page ends after a
// run whose last id hashes to 1023 modulo 1024 (about 32 runs), after 64
// runs, or at the end. The cuts follow the ids, not the positions, so an
// edit, an insertion or a removal changes only the run and the page around
// it.
constexpr std::size_t kRunCut = 32;
constexpr std::size_t kMaxRun = 128;
constexpr std::size_t kPageCut = 1024;
constexpr std::size_t kMaxPage = 64;

std::size_t id_hash(const Cue& cue) { return std::hash<std::string_view>{}(cue.id); }

bool run_holds(const Run& run, const std::vector<Cue>& cues, std::size_t begin, std::size_t end) {
  if (run.size() != end - begin) return false;
  for (std::size_t i = 0; i < run.size(); ++i) {
    if (!cue_equal(run[i], cues[begin + i])) return false;
  }
  return true;
}

bool page_holds(const Page& page, const std::vector<std::shared_ptr<const Run>>& runs, std::size_t begin,
                std::size_t end) {
  if (page.size() != end - begin) return false;
  for (std::size_t i = 0; i < page.size(); ++i) {
    if (page[i] != runs[begin + i]) return false;
  }
  return true;
}

// Finds a part of `like` equal to the one at hand: first the part after the
// last one found (where an unchanged stretch goes on), then the part that
// starts like it (after an insertion or a removal).
template <class Part, class Key, class Holds>
std::shared_ptr<const Part> find_shared(const std::vector<std::shared_ptr<const Part>>& like,
                                        const std::unordered_map<Key, std::size_t>& by_start, std::size_t& next,
                                        const Key& start, const Holds& holds) {
  if (next < like.size() && holds(*like[next])) return like[next++];
  const auto it = by_start.find(start);
  if (it != by_start.end() && it->second != next && holds(*like[it->second])) {
    next = it->second + 1;
    return like[it->second];
  }
  return nullptr;
}

}  // namespace

CueSnapshot::CueSnapshot(const std::vector<Cue>& cues, const CueSnapshot* like) : size_(cues.size()) {
  std::vector<std::shared_ptr<const Run>> like_runs;
  std::unordered_map<std::string_view, std::size_t> like_run_at;
  std::unordered_map<const Run*, std::size_t> like_page_at;
  if (like) {
    like_page_at.reserve(like->pages_.size());
    for (std::size_t p = 0; p < like->pages_.size(); ++p) {
      const Page& page = *like->pages_[p];
      like_page_at.try_emplace(page.front().get(), p);
      for (const std::shared_ptr<const Run>& run : page) like_runs.push_back(run);
    }
    like_run_at.reserve(like_runs.size());
    for (std::size_t r = 0; r < like_runs.size(); ++r) like_run_at.try_emplace(like_runs[r]->front().id, r);
  }

  // The runs, each shared with `like` where it holds the same cues.
  std::vector<std::shared_ptr<const Run>> runs;
  std::vector<bool> page_ends;
  std::size_t next_run = 0;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < cues.size(); ++i) {
    const std::size_t hash = id_hash(cues[i]);
    const std::size_t end = i + 1;
    if (hash % kRunCut != kRunCut - 1 && end - begin < kMaxRun && end < cues.size()) continue;
    std::shared_ptr<const Run> run =
        find_shared(like_runs, like_run_at, next_run, std::string_view(cues[begin].id),
                    [&](const Run& r) { return run_holds(r, cues, begin, end); });
    if (!run) run = std::make_shared<const Run>(cues.begin() + static_cast<std::ptrdiff_t>(begin),
                                                cues.begin() + static_cast<std::ptrdiff_t>(end));
    runs.push_back(std::move(run));
    page_ends.push_back(hash % kPageCut == kPageCut - 1);
    begin = end;
  }

  // The pages, likewise.
  const std::vector<std::shared_ptr<const Page>> no_pages;
  const std::vector<std::shared_ptr<const Page>>& like_pages = like ? like->pages_ : no_pages;
  std::size_t next_page = 0;
  begin = 0;
  for (std::size_t r = 0; r < runs.size(); ++r) {
    const std::size_t end = r + 1;
    if (!page_ends[r] && end - begin < kMaxPage && end < runs.size()) continue;
    std::shared_ptr<const Page> page =
        find_shared(like_pages, like_page_at, next_page, static_cast<const Run*>(runs[begin].get()),
                    [&](const Page& p) { return page_holds(p, runs, begin, end); });
    if (!page) page = std::make_shared<const Page>(runs.begin() + static_cast<std::ptrdiff_t>(begin),
                                                   runs.begin() + static_cast<std::ptrdiff_t>(end));
    pages_.push_back(std::move(page));
    begin = end;
  }
}

const Cue& CueSnapshot::operator[](std::size_t index) const {
  for (const std::shared_ptr<const Page>& page : pages_) {
    for (const std::shared_ptr<const Run>& run : *page) {
      if (index < run->size()) return (*run)[index];
      index -= run->size();
    }
  }
  return pages_.back()->back()->back();  // out of range: the caller's fault
}

std::vector<Cue> CueSnapshot::cues() const {
  std::vector<Cue> out;
  out.reserve(size_);
  for (const std::shared_ptr<const Page>& page : pages_) {
    for (const std::shared_ptr<const Run>& run : *page) out.insert(out.end(), run->begin(), run->end());
  }
  return out;
}

bool CueSnapshot::shares_all(const CueSnapshot& other) const {
  return size_ == other.size_ && pages_ == other.pages_;
}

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
  if (merge) {
    h.redo.clear();
    return;
  }
  // The newest state kept is the one closest to `before`: the step shares
  // all of it that the edits since did not change.
  const CueSnapshot* like = !h.undo.empty() ? &h.undo.back() : !h.redo.empty() ? &h.redo.back() : nullptr;
  CueSnapshot step(before, like);
  h.redo.clear();
  if (!h.undo.empty() && step.shares_all(h.undo.back())) return;
  h.undo.push_back(std::move(step));
  if (h.undo.size() > kUndoSteps) h.undo.pop_front();
}

namespace {

std::optional<std::vector<Cue>> move_step(UndoHistory& h, std::deque<CueSnapshot>& from, std::deque<CueSnapshot>& to,
                                          const std::vector<Cue>& current) {
  h.last_key.reset();
  if (from.empty()) return std::nullopt;
  CueSnapshot snapshot = std::move(from.back());
  from.pop_back();
  to.push_back(CueSnapshot(current, &snapshot));
  return snapshot.cues();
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

std::size_t undo_cues_held(const UndoHistory& h) {
  std::unordered_set<const Run*> runs;
  std::size_t held = 0;
  for (const std::deque<CueSnapshot>* stack : {&h.undo, &h.redo}) {
    for (const CueSnapshot& snapshot : *stack) {
      for (const std::shared_ptr<const Page>& page : snapshot.pages()) {
        for (const std::shared_ptr<const Run>& run : *page) {
          if (runs.insert(run.get()).second) held += run->size();
        }
      }
    }
  }
  return held;
}

}  // namespace orvane
