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
// the engine's step when a frame arrives after a loss.
void apply_recover_action(CueEngine& engine, PassContext& context);

// Auto trigger is on again after a loss cleared Arena and no return re-fired
// it (note_rearmed): takes the backup clip away as a re-firing return does,
// and makes the engine forget what it fired and Arena has not been told
// since the clear, so that this step sends it again.
void refire_what_loss_cleared(CueEngine& engine, PassContext& context);

}  // namespace orvane
