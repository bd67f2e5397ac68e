#pragma once

// The window that builds cues from an Arena save: its state, opening it,
// loading a save, what its content shows (the clips, the difference between
// Arena and the save, the proposed cues and end times), and the work the
// frame loop does for it after drawing it (reloading the save when it
// changes, Arena's deck list every 3 s, the live reads, and applying what the
// content handed back).
//
// Opening, the reading jobs and the work after drawing are in arena_save.cpp;
// what the content shows and the cues it proposes in arena_save_view.cpp;
// applying them to the cue list in arena_save_apply.cpp.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "arena/clip_read.h"
#include "arena/clip_timing.h"
#include "arena/jobs.h"
#include "i18n/tr.h"
#include "show/cue.h"
#include "util/channel.h"
#include "util/result.h"

namespace orvane {

struct AppState;
struct WorkerStatus;
struct ArenaSaveFrame;

// The last live read of the deck Arena has selected.
struct LiveClipRead {
  arena::ClipReadResult result;
  std::chrono::steady_clock::time_point at;   // when its result arrived
  std::chrono::system_clock::time_point shown_at;  // the same moment on the wall clock, for display
};

// (cue id, its new end times), one entry per listed cue whose end times change.
using EndTimesFill = std::vector<std::pair<std::string, std::vector<LayerEnd>>>;

// Why the save is being read on its job thread.
enum class SaveReadKind : std::uint8_t {
  Load,    // the window opened on the composition's save
  Chosen,  // a file chosen with Choose…
  Reload,  // the Reload button
  Check,   // the check once a second: read only when the file is newer
};

// What a save-reading job reports.
struct SaveRead {
  std::filesystem::path path;
  // A check found the file as it was loaded (or could not see its time):
  // nothing was read.
  bool unchanged = false;
  // The file's modification time, taken before its content (a save written
  // meanwhile then shows as newer at the next check), in 100-ns units; none
  // when it cannot be read.
  std::optional<std::int64_t> modified;
  Result<std::vector<arena::ClipTiming>> clips = std::vector<arena::ClipTiming>{};
};

// The part of the window's content that derives from its state and the show:
// kept between frames and made again only when something it comes from
// changed, so that a frame's work does not grow with the clips of the save.
struct ColumnTick {
  std::uint32_t column = 0;
  std::string label;  // "Column 3   00:00:10:00 – 00:00:40:00   L1 Verse A、L2 Verse B"
};

// Open while AppState holds one. Everything the operator chose here (deck,
// ticks, options) lives only as long as the window.
struct ArenaSaveWindow {
  std::optional<arena::LiveReadReceiver> live_job;  // the running live read
  std::vector<arena::ClipTiming> clips;             // the save's SMPTE clips, sorted by deck, column, layer
  std::optional<std::filesystem::path> path;        // the save file
  std::optional<std::string> error;                 // why the save is unreadable
  std::optional<std::string> saved_at_text;         // its modification time, local "%Y-%m-%d %H:%M:%S"
  std::optional<LiveClipRead> live_result;
  std::optional<std::string> live_error;
  std::optional<std::chrono::steady_clock::time_point> file_polled_at;  // last load or check of the file
  std::optional<std::chrono::steady_clock::time_point> notice_at;       // when the last reload notice started
  bool notice_manual = false;  // the last reload was the operator's (else automatic)
  std::optional<std::chrono::steady_clock::time_point> live_started_at;
  std::set<std::uint32_t> ticked;          // ticked columns
  std::optional<std::int64_t> saved_mtime;  // the file's modification time at its last load, 100-ns units
  std::uint32_t deck = 0;                   // the chosen deck; 0 = none yet
  bool read_live = true;
  bool whole_column = false;
  bool clear_at_end = false;

  // The save is read and scanned on a job thread, so a big, slow or stalled
  // file never holds up the window: the running read and why it runs.
  std::optional<Receiver<SaveRead>> read_job;
  SaveReadKind read_kind = SaveReadKind::Load;
  // Count the changes of `clips` and of `live_result`.
  std::uint64_t clips_revision = 0;
  std::uint64_t live_revision = 0;
  // The clip names last handed to the fonts, by those revisions.
  std::optional<std::pair<std::uint64_t, std::uint64_t>> texts_noted;

  // What the content handed back in this frame; arena_save_after_window acts
  // on it and clears it.
  bool choose_requested = false;
  bool reload_requested = false;
  std::optional<std::vector<Cue>> add_request;
  std::optional<EndTimesFill> fill_request;

  // What the content shows (arena_save_frame), kept between frames.
  std::shared_ptr<ArenaSaveFrame> frame;
};

// True while the save is being read for the operator (not for the check in
// the background): the window says it is reading.
bool save_reading(const ArenaSaveWindow& window);

// One clip that Arena and the save disagree on.
struct SmpteDifferenceClip {
  std::string name;
  std::uint32_t layer = 0;
  std::uint32_t column = 0;

  bool operator==(const SmpteDifferenceClip&) const = default;
};

// The SMPTE clips of Arena's live deck that differ from the save.
struct SmpteDifference {
  std::uint32_t deck = 0;
  std::vector<SmpteDifferenceClip> added;    // SMPTE in Arena, not in the save
  std::vector<SmpteDifferenceClip> removed;  // SMPTE in the save, no longer in Arena

  bool operator==(const SmpteDifference&) const = default;
};

// What the content shows in one frame, derived from the window and the
// application state.
struct ArenaSaveView {
  std::vector<arena::ClipTiming> clips;       // the live deck's clips in place of the save's, sorted
  std::optional<SmpteDifference> difference;  // only when there is one
  std::uint32_t fps = 30;                     // the preview's frame rate
};

// The cues the window proposes and the end times it would fill in.
struct ArenaSavePreview {
  std::vector<Cue> cues;       // the new cues, duplicates included
  std::vector<bool> duplicate; // per new cue: already in the cue list
  std::size_t duplicates = 0;
  EndTimesFill fill;
};

// Everything the content draws that takes work over the clips or the cue
// list, with what it was made from.
struct ArenaSaveFrame {
  ArenaSaveView view;
  std::vector<std::uint32_t> decks;     // the decks of the clips, ascending
  std::vector<ColumnTick> columns;      // the chosen deck's columns, ascending
  std::optional<std::string> difference_text;
  ArenaSavePreview preview;

  // Left to the drawing: the label widths at a font size, and the rows they
  // wrap into at a width (the index of each row's first column).
  std::vector<float> tick_widths;
  float tick_font = 0.0f;
  std::vector<std::size_t> tick_rows;
  float tick_rows_width = -1.0f;

  // What each part was made from.
  struct ViewKey {
    std::uint64_t clips_revision = 0, live_revision = 0, arena_revision = 0;
    bool read_live = false;
    Language language = Language::TraditionalChinese;
    bool operator==(const ViewKey&) const = default;
  };
  struct ColumnsKey {
    std::uint64_t view = 0;
    std::uint32_t deck = 0, fps = 0;
    bool operator==(const ColumnsKey&) const = default;
  };
  struct PreviewKey {
    std::uint64_t view = 0, settings_revision = 0, arena_revision = 0;
    std::uint32_t deck = 0, fps = 0;
    std::set<std::uint32_t> ticked;
    bool whole_column = false, clear_at_end = false;
    Language language = Language::TraditionalChinese;
    bool operator==(const PreviewKey&) const = default;
  };
  std::optional<ViewKey> view_key;
  std::uint64_t view_count = 0;  // views made so far
  std::optional<ColumnsKey> columns_key;
  std::optional<PreviewKey> preview_key;
};

// ---- opening and loading

// Opens the window (nothing when it is open): starts loading the save named
// after the composition Arena has open when one lies in the default
// compositions folder, and chooses the deck Arena has selected.
void open_arena_save_window(AppState& app);

// Starts reading the save on a job thread, in place of a read still running
// (whose result is then not heard). A save other than the one shown takes
// its place at once, without clips until they are read; a reload keeps the
// clips shown until the new ones are in.
void start_save_read(AppState& app, ArenaSaveWindow& window, const std::filesystem::path& path, SaveReadKind kind);

// Puts what a read reported into the window. An unreadable save empties the
// clips and sets the error. With no deck chosen yet, both generation options
// go on. The live result, the ticks and the deck stay. A reload starts its
// notice. Reads of another file than the window's are dropped.
void apply_save_read(ArenaSaveWindow& window, SaveRead read, SaveReadKind kind,
                     std::chrono::steady_clock::time_point now);

// A save file chosen in the dialog: read into the open window, whose ticks
// are cleared. When the window has been closed meanwhile, only a status line
// says that the save chosen was not read.
void arena_save_file_chosen(AppState& app, const std::filesystem::path& path);

// Stable sort by deck, then column, then layer.
void sort_smpte_clips(std::vector<arena::ClipTiming>& clips);

// ---- what the content shows

// The preview's frame rate: the show's fixed rate, else LTC 1's (fixed or
// detected), else 30.
std::uint32_t preview_frame_rate(const AppState& app, const WorkerStatus& status);

ArenaSaveView arena_save_view(const ArenaSaveWindow& window, const AppState& app, const WorkerStatus& status);

// The content of this frame: the view, the decks (the chosen deck becomes
// the first of them when it is not among them), the chosen deck's column
// ticks, the difference text and the preview, each made again only when
// what it comes from changed.
ArenaSaveFrame& arena_save_frame(ArenaSaveWindow& window, const AppState& app, const WorkerStatus& status);

// The check boxes of the deck's columns: per column its earliest start and
// latest end as timecode and its clips as "L{layer} {name}" joined by "、".
std::vector<ColumnTick> column_ticks(const std::vector<arena::ClipTiming>& clips, std::uint32_t deck,
                                     std::uint32_t fps);

// The warning text of a difference between Arena and the save.
std::string smpte_difference_text(const SmpteDifference& difference);

// The distinct decks of the clips, ascending; the chosen deck becomes the
// first of them when it is not among them.
std::vector<std::uint32_t> choose_save_deck(ArenaSaveWindow& window, const std::vector<arena::ClipTiming>& clips);

// The distinct columns of a deck's clips, ascending.
std::vector<std::uint32_t> deck_columns(const std::vector<arena::ClipTiming>& clips, std::uint32_t deck);

// "3 · Intro" (or "Deck 3" without a name), with " (live)" for the live
// read's deck or " (save)" for the others while the live read is on and has
// a result.
std::string deck_label(const ArenaSaveWindow& window, const AppState& app, std::uint32_t deck);

// The save is named after another composition than the one Arena has open.
bool save_is_other_composition(const ArenaSaveWindow& window, const AppState& app);

// Hands every text the window may show that the fonts cannot know ahead to
// `note`: the clips' names, the file name, the errors, and the window's own
// joiners and monospace cells.
// The clips' names are handed over again only after they changed.
void arena_save_texts(AppState& app, const std::function<void(std::string_view)>& note);

// ---- proposed cues and end times

// The first group colour (1 to 8) no cue uses; 1 when all are in use.
std::uint8_t batch_colour(const std::vector<Cue>& cues);

// One above the largest cue number that reads as an unsigned 32-bit decimal
// (trimmed, optional "+"); 1 when none does. 64-bit, so 4294967295 gives
// 4294967296.
std::uint64_t first_generated_number(const std::vector<Cue>& cues);

// A listed cue has the same time text, action, column and deck, and, unless
// it plays a column, the same layer.
bool is_duplicate_cue(const std::vector<Cue>& list, const Cue& cue);

ArenaSavePreview arena_save_preview(const ArenaSaveWindow& window, const AppState& app, const ArenaSaveView& view);

// ---- applying what the window hands back

// Appends the cues as one undo step ("gen"), sorts, sends the list and logs
// the count; refused under the show lock.
void add_generated_cues(AppState& app, std::vector<Cue> cues);

// Replaces the end times of the listed cues as one undo step ("fill-ends");
// entries whose cue is gone are dropped. Refused under the show lock.
void fill_end_times(AppState& app, const EndTimesFill& entries);

// After the window is drawn in a frame (with its state back in AppState):
// acts on what the content handed back, takes the result of a save read,
// checks once a second (on a job thread) whether the save's file changed and
// reloads it then, keeps Arena's deck list and the live read fresh, and
// schedules the redraws that keep this going while the operator is idle.
void arena_save_after_window(AppState& app);

}  // namespace orvane
