#include "worker/loss_actions.h"

#include <string>

#include "i18n/messages.h"
#include "i18n/tr.h"
#include "worker/cue_actions.h"

namespace orvane {

void apply_loss_action(CueEngine& engine, PassContext& context) {
  if (engine.lost) return;
  engine.lost = true;
  const Options& options = engine.options;
  const std::string_view label = tr("LTC 中斷", "LTC lost");
  switch (effective_loss_action(options)) {
    case LossAction::Nothing:
      push_engine_line(context, label);
      break;
    case LossAction::ClearAll:
      push_engine_line(context, tr("LTC 中斷 → 清除全部", "LTC lost → clear all"));
      send_trigger_pulse(options.clearAddress, 0, context);
      break;
    case LossAction::Backup: {
      const std::uint32_t layer = or_one(options.backupLayer);
      const std::uint32_t slot = or_one(options.backupColumn);
      push_engine_line(context, tr_format_ltc_lost_backup_clip(layer, slot));
      send_trigger_pulse(options.clearAddress, 0, context);
      queue_int(context, layer_address(layer, "/clips/" + std::to_string(slot) + "/connect"), 1, 40);
      break;
    }
    case LossAction::Custom:
      send_custom_osc(options.onLossOsc, label, context);
      break;
    case LossAction::FreePlay:
      // The worker starts the keep-playing thread; the engine only logs.
      push_engine_line(context, tr("LTC 中斷 → 繼續播放", "LTC lost → keep playing"));
      break;
  }
}

void apply_recover_action(CueEngine& engine, PassContext& context) {
  engine.lost = false;
  const Options& options = engine.options;
  const std::string_view label = tr("LTC 恢復", "LTC restored");
  switch (effective_recover_action(options)) {
    case RecoverAction::Nothing:
      push_engine_line(context, label);
      break;
    case RecoverAction::Refire:
      push_engine_line(context, tr("LTC 恢復 → 重新觸發目前這個 cue", "LTC restored → re-fire the current cue"));
      if (effective_loss_action(options) == LossAction::Backup) {
        send_trigger_pulse(layer_address(or_one(options.backupLayer), "/clear"), 0, context);
      }
      reset_playback(engine);
      break;
    case RecoverAction::Custom:
      send_custom_osc(options.onRecoverOsc, label, context);
      break;
  }
}

}  // namespace orvane
