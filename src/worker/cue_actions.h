#pragma once

// Turns cues into OSC messages for Arena: deck selects and their wait, column
// and clip connects, layer and composition clears, and the transition
// durations that make fades. Nothing is sent here; every message is queued in
// the pass context with its delay, and one log line is written per cue.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "show/cue.h"
#include "worker/engine.h"

namespace orvane {

// Layer, column, deck and slot numbers of 0 count as 1.
inline std::uint32_t or_one(std::uint32_t v) { return v == 0 ? 1 : v; }

// "/composition/layers/{layer}" followed by `tail`.
std::string layer_address(std::uint32_t layer, std::string_view tail);

// Queues `address` with one integer argument.
void queue_int(PassContext& context, std::string address, std::int32_t value, std::uint32_t delay_ms);

// Queues the transition duration of a layer, without noting anything.
void queue_transition(PassContext& context, std::uint32_t layer, float value, std::uint32_t delay_ms);

// Fires a batch of cues that are due together: the optional clear before a
// column switch, then each cue by action priority (clear all, play column,
// play clip and clear layer), each deck change followed by the deck wait.
// `why` is "LTC" for the engine's steps, the translated "Manual" by hand.
// Notes until when the selected deck must stay as it is for the batch.
void fire_cues(CueEngine& engine, std::vector<Cue> batch, std::string_view why, PassContext& context);

// How long cues fired before still connect on the deck they selected, in
// milliseconds from the pass time: what comes after them waits as long.
std::uint32_t wait_for_fired(const CueEngine& engine, const PassContext& context);

// What was queued goes out until `delay_ms` after the pass time: what comes
// after waits for it.
void hold_deck_until(CueEngine& engine, const PassContext& context, std::uint32_t delay_ms);

// Stable sort by action priority: Clear all, Play column, then Play clip and
// Clear layer together.
void order_cues_for_firing(std::vector<Cue>& batch);

// The deck a cue plays on and the deck text for the log line: empty without a
// deck name, the name in corner brackets when Arena has it, followed by "?"
// when it does not (then the cue's number is used and a warning is logged).
struct DeckChoice {
  std::uint32_t deck = 1;
  std::string text;
};
DeckChoice resolve_deck(const CueEngine& engine, const Cue& cue, PassContext& context);

// Queues the transition duration of a layer for a fade of `fade` seconds
// (0 = cut) and notes when it must go back to 0. Does nothing for a layer no
// cue fades while Arena's own transitions are kept.
void set_layer_fade(CueEngine& engine, std::uint32_t layer, float fade, std::uint32_t delay_ms,
                    PassContext& context);

// A button press: 0 and 1 at `delay_ms`, 0 again 30 ms later.
void send_trigger_pulse(std::string address, std::uint32_t delay_ms, PassContext& context);

// Sends an operator-written OSC command at once and logs "label → message";
// logs the label alone and sends nothing when the text is not a command.
void send_custom_osc(std::string_view text, std::string_view label, PassContext& context);

}  // namespace orvane
