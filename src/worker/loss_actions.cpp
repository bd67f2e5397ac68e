#include "worker/loss_actions.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "i18n/messages.h"
#include "i18n/tr.h"
#include "worker/cue_actions.h"

namespace orvane {

bool apply_loss_action(CueEngine& engine, PassContext& context) {
  if (engine.lost) return false;
  engine.lost = true;
  const Options& options = engine.options;
  const std::string_view label = tr("LTC 中斷", "LTC lost");
  const LossAction action = effective_loss_action(options);
  if (!options.armed && action != LossAction::Nothing) {
    push_engine_line(context, tr("LTC 中斷（自動觸發關閉，什麼都沒送出）", "LTC lost (Auto trigger is off: nothing sent)"));
    return false;
  }
  switch (action) {
    case LossAction::Nothing:
      push_engine_line(context, label);
      return false;
    case LossAction::ClearAll:
      push_engine_line(context, tr("LTC 中斷 → 清除全部", "LTC lost → clear all"));
      send_trigger_pulse(options.clearAddress, 0, context);
      return true;
    case LossAction::Backup: {
      const std::uint32_t layer = or_one(options.backupLayer);
      const std::uint32_t slot = or_one(options.backupColumn);
      push_engine_line(context, tr_format_ltc_lost_backup_clip(layer, slot));
      send_trigger_pulse(options.clearAddress, 0, context);
      queue_int(context, layer_address(layer, "/clips/" + std::to_string(slot) + "/connect"), 1, 40);
      engine.backup_shown = true;
      return true;
    }
    case LossAction::Custom:
      send_custom_osc(options.onLossOsc, label, context);
      return false;
    case LossAction::FreePlay:
      // The worker starts the keep-playing thread; the engine only logs.
      push_engine_line(context, tr("LTC 中斷 → 繼續播放", "LTC lost → keep playing"));
      return false;
  }
  return false;
}

namespace {

// Takes the backup clip away when a loss put it on and it is still there.
void clear_backup_clip(CueEngine& engine, PassContext& context) {
  const bool backup_shown = std::exchange(engine.backup_shown, false);
  const Options& options = engine.options;
  if (backup_shown && effective_loss_action(options) == LossAction::Backup) {
    send_trigger_pulse(layer_address(or_one(options.backupLayer), "/clear"), 0, context);
  }
}

}  // namespace

void apply_recover_action(CueEngine& engine, PassContext& context) {
  engine.lost = false;
  const Options& options = engine.options;
  const std::string_view label = tr("LTC 恢復", "LTC restored");
  const RecoverAction action = effective_recover_action(options);
  if (!options.armed && action != RecoverAction::Nothing) {
    // Nothing is re-fired or forgotten: what was fired stays the engine's
    // picture, compared with the time once Auto trigger is on again (when
    // this loss cleared Arena, what it took away is sent again then).
    push_engine_line(context,
                     tr("LTC 恢復（自動觸發關閉，恢復動作沒有送出）",
                        "LTC restored (Auto trigger is off: recovery action not sent)"));
    return;
  }
  switch (action) {
    case RecoverAction::Nothing:
      push_engine_line(context, label);
      break;
    case RecoverAction::Refire:
      push_engine_line(context, tr("LTC 恢復 → 重新觸發目前這個 cue", "LTC restored → re-fire the current cue"));
      // The backup layer is cleared only when this loss put the backup clip on.
      clear_backup_clip(engine, context);
      reset_playback(engine);
      break;
    case RecoverAction::Custom:
      send_custom_osc(options.onRecoverOsc, label, context);
      break;
  }
}

void refire_what_loss_cleared(CueEngine& engine, PassContext& context) {
  engine.refire_cleared = false;
  push_engine_line(context, tr("自動觸發開啟 → 重新觸發 LTC 中斷時清掉的畫面",
                               "Auto trigger on → re-fire what the LTC loss cleared"));
  clear_backup_clip(engine, context);
  if (!engine.shown_since_clear) return;
  const std::set<std::string> shown = std::move(*engine.shown_since_clear);
  engine.shown_since_clear.reset();
  const bool scene_shown = std::all_of(engine.scene_fired.begin(), engine.scene_fired.end(),
                                       [&shown](const FiredCue& fired) { return shown.contains(fired.id); });
  if (!scene_shown) {
    engine.current_scene.reset();
    engine.scene_fired.clear();
  }
  std::erase_if(engine.playing, [&shown](const auto& entry) { return !shown.contains(entry.second.id); });
}

}  // namespace orvane
