#pragma once

// What an engine does when its timecode stops and when it comes back, as the
// show's options choose: the loss action runs once per loss, the recovery
// action on the first frame after it (from the engine's step). While Auto
// trigger is off (the engine not armed) neither sends anything: the operator
// runs Arena by hand, and the lines say that nothing was sent.

#include "worker/engine.h"

namespace orvane {

// Runs the loss action in force, unless it already ran for this loss. True
// when it cleared Arena (clear all, or the backup clip after a clear all).
bool apply_loss_action(CueEngine& engine, PassContext& context);

// Clears the pending loss and runs the recovery action in force. Called by
// the engine's step when a frame arrives after a loss. True when it
// re-fired (the engine then sends everything that applies).
bool apply_recover_action(CueEngine& engine, PassContext& context);

// Takes away the backup clip a loss put on, where it put it, whatever the
// settings say by now. True when it was on.
bool take_backup_clip_away(CueEngine& engine, PassContext& context);

// What sending again what a loss cleared did at once.
struct RefireCleared {
  RefireCause cause = RefireCause::None;
  bool backup_cleared = false;  // the backup clip was taken away
  bool dropped = false;         // something Arena was told and lost goes out again
};

// What a loss cleared is to be sent again (note_rearmed,
// note_other_input_refired): takes the backup clip away where the loss put
// it, as a re-firing return does, and makes the engine forget what Arena has
// not been told since the clear, so that this step sends it again (the scene
// too, when the backup clip's layer may be one of its columns').
RefireCleared refire_what_loss_cleared(CueEngine& engine, PassContext& context);

// The line of a step that sends again what a loss cleared, naming why.
void push_refire_line(PassContext& context, RefireCause cause);

}  // namespace orvane
