#pragma once

// The cue engine: one per timecode input, owned by the worker thread. On every
// frame it works out from the cue list alone what Arena should be showing at
// that time (the latest scene of column and clear-all cues, the cue that holds
// each layer, the layers whose end times have come) and fires only what
// differs from what it fired before. Nothing here blocks or fails; every OSC
// message goes into the worker's queue through the pass context.

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "osc/osc.h"
#include "show/cue.h"
#include "show/options.h"
#include "show/timecode.h"

namespace orvane {

using EngineClock = std::chrono::steady_clock;

// One queued OSC message of the worker, due at `deadline`.
struct DelayedOsc {
  EngineClock::time_point deadline;
  OscMessage message;
};

// What the worker hands every engine operation of one pass.
struct PassContext {
  std::string_view prefix;             // "" for LTC 1, "LTC 2 · " for LTC 2
  std::vector<DelayedOsc>& delayed;    // the worker's queue
  std::vector<std::string>& lines;     // the pass's engine lines (never errors)
  EngineClock::time_point pass_time;   // origin of every delay
};

// Queues `message` at the pass time plus `delay_ms`.
void schedule_delayed(PassContext& context, OscMessage message, std::uint32_t delay_ms);
// Appends the context's prefix followed by `text` to the pass's lines.
void push_engine_line(PassContext& context, std::string_view text);

// A deck selected ahead of the next cue.
struct EarlySwitch {
  std::uint64_t time_value = 0;  // time value of the cue the select was made for
  std::uint32_t deck = 0;        // the deck selected
  std::uint32_t lead_ms = 0;     // how long before that cue's time it was queued

  bool operator==(const EarlySwitch&) const = default;
};

// The layer cue that last set a layer.
struct PlayingEntry {
  std::string id;
  bool hold = false;

  bool operator==(const PlayingEntry&) const = default;
};

// What a cue acts on in Arena, and when: its time, its action and its
// target. Numbers of 0 count as 1; the deck name is trimmed. Two cues of one
// key tell Arena the same thing at the same time, whatever their ids (a cue
// list read from a file gives every cue a new one).
struct CueKey {
  std::uint64_t time_value = 0;
  Action action = Action::Column;
  std::uint32_t deck = 0;     // Play column and Play clip
  std::string deck_name;      // Play column and Play clip
  std::uint32_t layer = 0;    // Play clip and Clear layer
  std::uint32_t column = 0;   // the column of Play column, the slot of Play clip

  bool operator==(const CueKey&) const = default;
};

// Whether two keys act on the same thing, whenever.
bool same_target(const CueKey& a, const CueKey& b);

// What one cue told Arena. The id follows the cue through the list's
// changes (by id, or else by its time and target), and so does the time;
// the target stays what was sent.
struct SentCue {
  std::string id;
  CueKey sent;
  std::string label;         // its label when sent
  std::uint64_t order = 0;   // when it was sent, among every cue sent by either input
  bool hold = false;         // a clip that holds its layer against later columns
  bool wiped = false;        // a loss action cleared Arena since
  bool stale = false;        // forgotten by a playback reset: sent again when due
  // A clip a scene replaced: a column sent since may or may not have a clip
  // on its layer, so it may still show; it is taken off when it leaves.
  bool under_scene = false;
};

// The clip a loss action put on Arena.
struct BackupClip {
  std::uint32_t layer = 1;
  std::uint32_t slot = 1;

  bool operator==(const BackupClip&) const = default;
};

// How the cue list handed to the engine came about.
enum class ListChange : std::uint8_t {
  None,       // no new list since the last armed step
  Edit,       // the show's own list changed (an edit, undo, redo, an import)
  OtherShow,  // another show took its place (a project opened)
  NewShow,    // a new, empty show took its place (a new project)
};

// One end time of an engine cue; layer 0 is stored as 1.
struct EngineEnd {
  std::uint32_t layer = 1;
  std::uint64_t time_value = 0;
};

// The engine's form of one cue.
struct EngineCue {
  Cue cue;                      // unchanged copy
  std::vector<EngineEnd> ends;  // the ends that apply to the cue's action
  std::uint64_t time_value = 0;
};

// Lookup tables derived from `CueEngine::cues` by set_engine_cues, so that a
// step costs a few binary searches per layer whatever the length of the show.
struct EngineCueIndex {
  struct LayerCues {
    std::uint32_t layer = 1;
    std::vector<std::uint32_t> all;   // positions of its Play clip and Clear layer cues
    std::vector<std::uint32_t> held;  // those of them with `hold` set
  };
  std::vector<std::uint64_t> time_values;   // of every cue, ascending
  std::vector<std::uint32_t> scene_before{0};  // [i]: 1 + position of the last scene cue before i, 0 for none
  std::vector<std::uint32_t> clear_before{0};  // the same for Clear all cues
  std::vector<std::uint32_t> first_same_id;  // [i]: first position whose cue has cue i's id
  std::unordered_map<std::string, std::uint32_t> first_of_id;  // id -> its first position
  std::vector<LayerCues> layers;            // ascending layer
};

// Why a step sends again what a loss cleared from Arena.
enum class RefireCause : std::uint8_t {
  None,
  AutoTriggerOn,   // Auto trigger came back on after the loss, which no return re-fired
  OtherInputBack,  // LTC 1 came back and re-fired: what its loss cleared of this input goes too
};

// The cue engine of one timecode input. It keeps two records side by side:
// - the picture of its last armed step (current_scene, playing, the fading
//   and ended layers): what the list said Arena shows at that time, from
//   which the next step fires what a new time brings;
// - what Arena was told (told_scene, told_layers, told_backup): the cues
//   as sent, followed through every change of the list, which each change
//   of the list or the settings is compared with, so that Arena ends on
//   what the list says whatever became of the cues that told it.
struct CueEngine {
  std::optional<std::uint64_t> current_scene;  // scene time last fired
  // The scene cues Arena was told for the scene it shows, in the order sent.
  std::vector<SentCue> told_scene;
  // Per layer, the Play clip or Clear layer cue Arena was told last; kept
  // when its cue leaves the list, so that the layer can be given back.
  std::map<std::uint32_t, SentCue> told_layers;
  std::optional<BackupClip> told_backup;       // put on by a loss, not yet taken away
  ListChange list_change = ListChange::None;   // the strongest since the last armed step, NewShow as OtherShow
  bool new_show = false;                       // the list is a new, empty show: Arena keeps what it shows
  std::optional<std::uint64_t> last_step;      // time value of the last armed step
  std::optional<EarlySwitch> early_switch;
  Options options;                             // the engine's own copy
  std::vector<EngineCue> cues;                 // sorted by time value, stable
  std::optional<std::uint32_t> current_deck;   // deck last selected in Arena
  // Until then cues already fired still connect on the deck they selected.
  std::optional<EngineClock::time_point> deck_busy_until;
  std::unordered_map<std::string, std::uint32_t> deck_names;  // empty: not read yet
  std::map<std::uint32_t, PlayingEntry> playing;
  std::set<std::uint32_t> fade_started_layers;
  std::set<std::uint32_t> faded_layers;  // layers of cues with a fade
  std::set<std::uint32_t> show_layers;   // layers of every cue
  std::set<std::uint32_t> ended_layers;
  std::uint64_t now_ms = 0;                    // worker clock at the last tick
  std::map<std::uint32_t, std::uint64_t> fade_ends;  // layer -> when its transition goes back to 0
  std::uint32_t fps = 30;                      // 0 counts as 1
  bool lost = false;                           // loss action ran, recovery pending
  // What a loss cleared is to be sent again by the next armed step, and why.
  RefireCause refire_cleared = RefireCause::None;
  // Listening started again since the last armed step: the backup clip a
  // loss put on is taken away by the next one, as by a return.
  bool listening_restarted = false;

  EngineCueIndex index;  // derived from `cues`; rebuilt by set_engine_cues only
};

CueEngine new_cue_engine(Options options);

// Installs a cue list (in the show's order). Skipped cues and cues whose time
// does not parse are left out. What Arena was told follows its cues to their
// new place (by id, or else by time and target) and is kept for the cues that
// are gone; the next armed step compares it with what the list now says and
// sends the difference. Another show's scene goes out whole unless it is
// exactly the scene Arena was told; after an edit, a scene that only gained
// cues at its end of the list sends those.
void set_engine_cues(CueEngine& engine, std::vector<Cue> cues, ListChange change = ListChange::Edit);

// Ids of the cues the engine counts as playing: the current scene's cues that
// still show something, then the playing layer cues whose layer has not ended.
std::vector<std::string> playing_cue_ids(const CueEngine& engine);

// One step for a received frame, lookahead already added: the pending
// recovery action, then (when armed) firing what differs at that time, the
// layer ends and the early deck select of the next cue. True when the
// step's recovery action re-fired after a loss.
bool engine_on_timecode(CueEngine& engine, const Timecode& timecode, PassContext& context);

// The worker's step time for a received frame: the frame after it (a frame is
// decoded once the next one has begun) plus the lookahead, at the input's rate.
Timecode engine_step_time(const Timecode& received, std::int32_t lookahead_frames, std::uint32_t rate,
                          bool drop_frame);

// Stores the worker clock and sets the transition of every layer whose fade has
// ended back to 0.
void engine_tick(CueEngine& engine, std::uint64_t now_ms, PassContext& context);

// Fires one cue at once, armed or not, whatever its skip flag or time.
void fire_manual_cue(CueEngine& engine, const Cue& cue, std::string_view why, PassContext& context);

// Forgets what the engine fired, so that the next armed step fires
// everything that applies (what Arena was told stays on record, so that what
// no longer applies is taken away); also drops a pending recovery action.
void reset_playback(CueEngine& engine);

// Listening started again (after a playback reset): the next armed step
// takes away the backup clip a loss put on, as a return would.
void note_listening_restarted(CueEngine& engine);

// Arena was cleared behind the engine's back (a loss action): nothing it was
// told counts as playing for the window until it is sent again.
void note_arena_cleared(CueEngine& engine);

// Auto trigger was turned on again. When a loss cleared Arena or put the
// backup clip on, and its return has come and gone without re-firing, the
// next armed step takes the backup clip away (as a re-firing return would)
// and sends again what the clear took away and no cue has sent since.
void note_rearmed(CueEngine& engine);

// LTC 1 came back and re-fired after a loss that cleared Arena: this
// (other) input's next armed step sends again what the clear took away of
// its own and no cue has sent since.
void note_other_input_refired(CueEngine& engine);

// A layer cue moved from one input to the other between two cue lists:
// where it is still due on the input it moved to, what Arena was told of it
// on its layer goes with it, so that neither input sends it again; where
// that input has told the layer something since, the input it left forgets
// it. Call before the new lists are installed.
void hand_over_told_layers(CueEngine& from, CueEngine& to, const std::vector<Cue>& from_list,
                           const std::vector<Cue>& to_list);

// The key of an engine cue.
CueKey cue_key(const EngineCue& cue);

// Time value at which a layer's fade-out starts, for an end at `end_value`
// with a fade-out of `fade_out` seconds at `fps` frames per second.
std::uint64_t fade_out_start(std::uint64_t end_value, float fade_out, std::uint32_t fps);

}  // namespace orvane
