#pragma once

// The operator's choice of what happens when timecode is lost and when it
// comes back. An action that was never chosen stays unset (the show then
// acts on its custom text, if any) until the operator picks a different one
// from the one in force.

#include "show/options.h"

namespace orvane {

// Stores `picked` when it differs from the loss action in force; true when
// something was stored.
bool choose_loss_action(Options& options, LossAction picked);
// The same for the recovery action.
bool choose_recover_action(Options& options, RecoverAction picked);

}  // namespace orvane
