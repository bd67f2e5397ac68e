/*
 * Stores an operator's loss or recovery pick only when it differs from the action in force, and
 * reports whether the options changed.
 */
#include "app/loss_choice.h"

namespace orvane {

bool choose_loss_action(Options& options, LossAction picked) {
  if (picked == effective_loss_action(options)) return false;
  options.lossAction = picked;
  return true;
}

bool choose_recover_action(Options& options, RecoverAction picked) {
  if (picked == effective_recover_action(options)) return false;
  options.recoverAction = picked;
  return true;
}

}  // namespace orvane
