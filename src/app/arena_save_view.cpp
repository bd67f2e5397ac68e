/*
 * Builds what the Arena save window shows. Saved clips are merged with a live deck read, and
 * Arena's live deck is compared with the save of the open composition. Column ticks are labelled,
 * and generated cues plus end-time fills are proposed against the current cue list.
 * arena_save_frame caches three stages (view, column ticks, preview), each under a key of its
 * inputs, and bumps view_count on every view rebuild so the two later keys change with it.
 * arena_save_texts passes every string the window may draw to a note callback.
 */
#include "app/arena_save.h"

#include <algorithm>
#include <limits>
#include <map>
#include <unordered_map>
#include <unordered_set>

#include "app/app_state.h"
#include "app/cue_fields.h"
#include "app/shared_lists.h"
#include "arena/generate.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "platform/paths.h"
#include "platform/utf8_path.h"
#include "util/utf8.h"

namespace orvane {
namespace {

namespace fs = std::filesystem;

// The save's name as Arena's composition would have it: the file name
// without its last extension.
std::string save_stem(const fs::path& path) { return utf8_of(path.stem()); }

// A cue number that reads as an unsigned 32-bit decimal: digits with one
// optional leading "+", no overflow.
std::optional<std::uint32_t> cue_number(std::string_view text) {
  // Whitespace is trimmed before the sign is checked. Examples: " +42 " gives 42, "4294967296"
  // gives nullopt and "12a" gives nullopt. The check after each digit keeps value at most
  // 4294967295 before the next multiply, so the 64-bit sum cannot wrap.
  text = trim_unicode(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
  }
  return static_cast<std::uint32_t>(value);
}

}  // namespace

// ---- what the content shows

std::uint32_t preview_frame_rate(const AppState& app, const WorkerStatus& status) {
  // A fixed rate from the settings wins; otherwise the first input's detected rate is used, or 30
  // when it has none.
  if (std::optional<std::uint32_t> fixed = fixed_frame_rate(app.settings.fps)) return *fixed;
  return status.inputs[0].fps.value_or(30);
}

ArenaSaveView arena_save_view(const ArenaSaveWindow& window, const AppState& app, const WorkerStatus& status) {
  ArenaSaveView view;
  view.fps = preview_frame_rate(app, status);
  // In live mode the live read replaces every saved clip of its deck while other decks keep their
  // saved clips. For example, with saved decks 1 and 2 and live deck 2, the view holds deck 1 from
  // the save plus the live clips.
  if (window.read_live && window.live_result) {
    const arena::ClipReadResult& live = window.live_result->result;
    for (const arena::ClipTiming& clip : window.clips) {
      if (clip.deck != live.deck) view.clips.push_back(clip);
    }
    view.clips.insert(view.clips.end(), live.clips.begin(), live.clips.end());
  } else {
    view.clips = window.clips;
  }
  sort_smpte_clips(view.clips);

  // Arena's live deck against the save of the composition it has open.
  if (app.arena_live_deck && window.path && !window.error && !app.composition_name.empty() &&
      app.composition_name == save_stem(*window.path)) {
    const std::uint32_t deck = app.arena_live_deck->first;
    const std::vector<arena::ArenaSmpteClip>& arena_clips = app.arena_live_deck->second;
    SmpteDifference difference;
    difference.deck = deck;
    // Packs layer into the high 32 bits and column into the low 32, one key per position. For
    // example, layer 2 column 5 becomes 0x0000000200000005.
    const auto slot = [](std::uint32_t layer, std::uint32_t column) {
      return (static_cast<std::uint64_t>(layer) << 32) | column;
    };
    std::unordered_set<std::uint64_t> saved;
    for (const arena::ClipTiming& c : window.clips) {
      if (c.deck == deck) saved.insert(slot(c.layer, c.column));
    }
    std::unordered_set<std::uint64_t> in_arena;
    for (const arena::ArenaSmpteClip& a : arena_clips) {
      in_arena.insert(slot(a.layer, a.clip));
      // Positions are compared, not names. A clip in Arena at a position the save lacks counts as
      // added, and a saved clip at a position Arena lacks counts as removed.
      if (!saved.contains(slot(a.layer, a.clip))) difference.added.push_back({a.name, a.layer, a.clip});
    }
    for (const arena::ClipTiming& c : window.clips) {
      if (c.deck == deck && !in_arena.contains(slot(c.layer, c.column))) {
        difference.removed.push_back({c.name, c.layer, c.column});
      }
    }
    // Matching clips are no difference: the warning shows only when there is
    // something to save.
    if (!difference.added.empty() || !difference.removed.empty()) view.difference = std::move(difference);
  }
  return view;
}

// Returns the distinct decks in ascending order. When window.deck is not among them it is moved to
// the lowest one; with no clips the deck is left unchanged and the result is empty.
std::vector<std::uint32_t> choose_save_deck(ArenaSaveWindow& window, const std::vector<arena::ClipTiming>& clips) {
  std::vector<std::uint32_t> decks;
  for (const arena::ClipTiming& c : clips) decks.push_back(c.deck);
  std::sort(decks.begin(), decks.end());
  decks.erase(std::unique(decks.begin(), decks.end()), decks.end());
  if (!decks.empty() && !std::binary_search(decks.begin(), decks.end(), window.deck)) window.deck = decks.front();
  return decks;
}

std::vector<std::uint32_t> deck_columns(const std::vector<arena::ClipTiming>& clips, std::uint32_t deck) {
  std::vector<std::uint32_t> columns;
  for (const arena::ClipTiming& c : clips) {
    if (c.deck == deck) columns.push_back(c.column);
  }
  std::sort(columns.begin(), columns.end());
  columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
  return columns;
}

// Groups the deck's clips by column in ascending column order (std::map) and labels each column
// with its span, from the earliest start to the latest end, followed by its clip tags.
std::vector<ColumnTick> column_ticks(const std::vector<arena::ClipTiming>& clips, std::uint32_t deck,
                                     std::uint32_t fps) {
  struct Column {
    double start = 0, end = 0;
    std::vector<arena::ClipTiming> clips;
  };
  std::map<std::uint32_t, Column> columns;
  for (const arena::ClipTiming& c : clips) {
    if (c.deck != deck) continue;
    Column& column = columns[c.column];
    // The first clip seeds both bounds; otherwise the zero defaults would win the min for any
    // start above 0.
    column.start = column.clips.empty() ? c.start : std::min(column.start, c.start);
    column.end = column.clips.empty() ? c.end : std::max(column.end, c.end);
    column.clips.push_back(c);
  }
  std::vector<ColumnTick> ticks;
  ticks.reserve(columns.size());
  for (const auto& [number, column] : columns) {
    // Negative times are clamped to 0 before being turned into timecode.
    std::string label = "Column " + std::to_string(number) + "   " +
                        arena::ms_to_timecode(std::max(column.start, 0.0), fps) + " – " +
                        arena::ms_to_timecode(std::max(column.end, 0.0), fps) + "   ";
    bool first = true;
    for (const std::string& tag : clip_tag_texts(column.clips)) {
      if (!first) label += "、";
      first = false;
      label += tag;
    }
    ticks.push_back(ColumnTick{number, std::move(label)});
  }
  return ticks;
}

// One header line, then a line per added clip and then a line per removed clip, joined by
// newlines.
std::string smpte_difference_text(const SmpteDifference& difference) {
  std::string text = tr_format_unsaved_smpte_changes(difference.deck);
  for (const SmpteDifferenceClip& c : difference.added) {
    text += "\n" + tr_format_smpte_added_in_arena(c.column, c.layer, c.name);
  }
  for (const SmpteDifferenceClip& c : difference.removed) {
    text += "\n" + tr_format_smpte_removed_in_arena(c.column, c.layer, c.name);
  }
  return text;
}

// The frame is created on first use and kept in the window between calls. Every later part rests
// on the view, so it is rebuilt first.
ArenaSaveFrame& arena_save_frame(ArenaSaveWindow& window, const AppState& app, const WorkerStatus& status) {
  if (!window.frame) window.frame = std::make_shared<ArenaSaveFrame>();
  ArenaSaveFrame& frame = *window.frame;
  const std::uint32_t fps = preview_frame_rate(app, status);
  const Language language = current_language();

  const ArenaSaveFrame::ViewKey view_key{window.clips_revision, window.live_revision, app.arena_revision,
                                         window.read_live, language};
  if (frame.view_key != view_key) {
    frame.view_key = view_key;
    frame.view = arena_save_view(window, app, status);
    frame.difference_text.reset();
    if (frame.view.difference) frame.difference_text = smpte_difference_text(*frame.view.difference);
    frame.decks.clear();
    for (const arena::ClipTiming& c : frame.view.clips) {
      // Deduplicating against the last entry alone works because the clips come grouped by deck.
      if (frame.decks.empty() || frame.decks.back() != c.deck) frame.decks.push_back(c.deck);
    }
    ++frame.view_count;
  }
  // Set outside the cache because fps is not part of view_key, so a frame-rate change still
  // reaches the kept view.
  frame.view.fps = fps;
  // The clips are sorted by deck first: their decks come in order.
  if (!frame.decks.empty() && !std::binary_search(frame.decks.begin(), frame.decks.end(), window.deck)) {
    window.deck = frame.decks.front();
  }

  const ArenaSaveFrame::ColumnsKey columns_key{frame.view_count, window.deck, fps};
  if (frame.columns_key != columns_key) {
    frame.columns_key = columns_key;
    frame.columns = column_ticks(frame.view.clips, window.deck, fps);
    // The measured widths and rows belong to the old ticks, so they are dropped together with
    // them.
    frame.tick_widths.clear();
    frame.tick_rows.clear();
    frame.tick_rows_width = -1.0f;
  }

  // settings_revision is in the key because the preview checks the current cue list for duplicates
  // and end-time fills.
  ArenaSaveFrame::PreviewKey preview_key{frame.view_count, app.settings_revision, app.arena_revision, window.deck,
                                         fps, window.ticked, window.whole_column, window.clear_at_end, language};
  if (frame.preview_key != preview_key) {
    frame.preview_key = std::move(preview_key);
    frame.preview = arena_save_preview(window, app, frame.view);
  }
  return frame;
}

// Uses "Deck N" unless the first Arena deck with that number has a name. In live mode the label is
// marked live for the live deck and save for the others.
std::string deck_label(const ArenaSaveWindow& window, const AppState& app, std::uint32_t deck) {
  std::string base = "Deck " + std::to_string(deck);
  for (const arena::ArenaDeck& d : app.arena_decks) {
    if (d.number == deck && !d.name.empty()) {
      base = std::to_string(deck) + " \xC2\xB7 " + d.name;
      break;
    }
  }
  if (!window.read_live || !window.live_result) return base;
  return deck == window.live_result->result.deck ? tr_format_live_suffix(base) : tr_format_save_suffix(base);
}

bool save_is_other_composition(const ArenaSaveWindow& window, const AppState& app) {
  // False when no composition is open or the window has no path.
  return !app.composition_name.empty() && window.path && save_stem(*window.path) != app.composition_name;
}

void arena_save_texts(AppState& app, const std::function<void(std::string_view)>& note) {
  if (!app.arena_save) return;
  ArenaSaveWindow& window = *app.arena_save;
  const std::pair<std::uint64_t, std::uint64_t> revisions{window.clips_revision, window.live_revision};
  // Clip names are noted again only when the clip or live revisions change; the remaining strings
  // are noted on every call.
  if (window.texts_noted != revisions) {
    window.texts_noted = revisions;
    for (const arena::ClipTiming& clip : window.clips) note(clip.name);
    if (window.live_result) {
      for (const arena::ClipTiming& clip : window.live_result->result.clips) note(clip.name);
      for (const std::string& name : window.live_result->result.skipped) note(name);
    }
  }
  if (window.path) note(utf8_of(window.path->filename()));
  if (window.error) note(*window.error);
  if (window.live_error) note(*window.live_error);
  // The column labels join clips with "、", the difference lines start with an
  // ideographic space, and the end cells are drawn in the monospace family.
  note("\u3001\u3000");
  note(tr_format_ends_at(""));
}

// ---- proposed cues and end times

std::uint8_t batch_colour(const std::vector<Cue>& cues) {
  // Picks the lowest group colour from 1 to 8 that no cue uses, or 1 when all eight are taken.
  // Example: cues coloured 1, 2 and 4 give 3.
  for (std::uint8_t colour = 1; colour <= 8; ++colour) {
    const bool used = std::any_of(cues.begin(), cues.end(), [&](const Cue& c) { return c.color == colour; });
    if (!used) return colour;
  }
  return 1;
}

std::uint64_t first_generated_number(const std::vector<Cue>& cues) {
  std::optional<std::uint64_t> largest;
  for (const Cue& c : cues) {
    // Numbers that do not parse are ignored. Example: "3", "+10" and "A" give 11; a list with no
    // numeric cue gives 1. The 64-bit result cannot wrap after the largest 32-bit value.
    if (std::optional<std::uint32_t> n = cue_number(c.num)) largest = std::max<std::uint64_t>(largest.value_or(0), *n);
  }
  return largest ? *largest + 1 : 1;
}

bool is_duplicate_cue(const std::vector<Cue>& list, const Cue& cue) {
  return std::any_of(list.begin(), list.end(), [&](const Cue& c) {
    return c.time == cue.time && c.action == cue.action && c.column == cue.column && c.deck == cue.deck &&
           (cue.action == Action::Column || c.layer == cue.layer);
  });
}

ArenaSavePreview arena_save_preview(const ArenaSaveWindow& window, const AppState& app, const ArenaSaveView& view) {
  ArenaSavePreview preview;
  const std::vector<Cue>& list = app.settings.cues;

  std::vector<arena::ClipTiming> deck_clips;
  for (const arena::ClipTiming& c : view.clips) {
    if (c.deck == window.deck) deck_clips.push_back(c);
  }
  // Copies the ticked set into a vector for generate_cues_from_clips.
  const std::vector<std::uint32_t> ticked(window.ticked.begin(), window.ticked.end());
  const std::vector<arena::GeneratedCue> generated =
      arena::generate_cues_from_clips(deck_clips, ticked, arena::CueGenOptions{view.fps, window.whole_column});
  std::string deck_name;
  for (const arena::ArenaDeck& d : app.arena_decks) {
    if (d.number == window.deck) {
      deck_name = d.name;
      break;
    }
  }
  const std::uint8_t colour = batch_colour(list);
  std::uint64_t number = first_generated_number(list);
  for (const arena::GeneratedCue& entry : generated) {
    Cue cue = cue_from_generated(entry, number, view.fps, window.deck, deck_name, colour);
    // With clear_at_end, end times come from the chosen deck's clips only.
    if (window.clear_at_end) cue.ends = deck_cue_timecodes(deck_clips, cue, view.fps);
    const bool duplicate = is_duplicate_cue(list, cue);
    preview.duplicates += duplicate ? 1 : 0;
    // The duplicate flags line up by index with preview.cues.
    preview.duplicate.push_back(duplicate);
    preview.cues.push_back(std::move(cue));
  }

  // The clips shown by deck and column, in list order: a cue's end times come
  // from the clips of its column alone.
  std::unordered_map<std::uint64_t, std::vector<arena::ClipTiming>> by_column;
  for (const arena::ClipTiming& c : view.clips) {
    by_column[(static_cast<std::uint64_t>(c.deck) << 32) | c.column].push_back(c);
  }
  for (const Cue& cue : list) {
    // Only unlocked column and clip cues get end-time fills.
    if ((cue.action != Action::Column && cue.action != Action::Clip) || cue.locked) continue;
    std::uint32_t deck = cue.deck;
    const std::string_view name = trim_unicode(cue.deckName);
    // A trimmed deck name that matches an Arena deck overrides the cue's stored deck number;
    // otherwise the number stands.
    if (!name.empty()) {
      for (const arena::ArenaDeck& d : app.arena_decks) {
        if (d.name == name) {
          deck = d.number;
          break;
        }
      }
    }
    const auto column = by_column.find((static_cast<std::uint64_t>(deck) << 32) | cue.column);
    if (column == by_column.end()) continue;
    std::vector<LayerEnd> ends = deck_cue_timecodes(column->second, cue, view.fps);
    // Proposed only when there are end times and they differ from the cue's current ones, so an
    // unchanged cue adds nothing to fill.
    if (!ends.empty() && ends != cue.ends) preview.fill.emplace_back(cue.id, std::move(ends));
  }
  return preview;
}

}  // namespace orvane
