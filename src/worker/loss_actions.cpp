/*
 * Carries out the loss and recovery actions an engine's options choose, and undoes what a loss
 * cleared when cues are to go out again. apply_loss_action sets engine.lost so that it runs once
 * per loss, and apply_recover_action clears it on the first frame back. The clear-all and backup
 * paths first wait for cues still going out (wait_for_fired), send the clear pulse at that start
 * and hold the deck past it, so nothing queued earlier lands after the clear. The backup path
 * records its clip in told_backup, which take_backup_clip_away later uses to clear that layer.
 * refire_what_loss_cleared reads the wiped marks on what the engine told Arena to decide what to
 * forget.
 */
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
  // A second call during the same loss returns false without logging or sending anything.
  if (engine.lost) return false;
  engine.lost = true;
  const Options& options = engine.options;
  const std::string_view label = tr("LTC 中斷", "LTC lost");
  const LossAction action = effective_loss_action(options);
  // Nothing logs its plain line whether armed or not; every sending action is replaced by one
  // line, and lost stays set, so it is not retried in this loss.
  if (!options.armed && action != LossAction::Nothing) {
    push_engine_line(context, tr("LTC 中斷（自動觸發關閉，什麼都沒送出）", "LTC lost (Auto trigger is off: nothing sent)"));
    return false;
  }
  switch (action) {
    case LossAction::Nothing:
      push_engine_line(context, label);
      return false;
    case LossAction::ClearAll: {
      push_engine_line(context, tr("LTC 中斷 → 清除全部", "LTC lost → clear all"));
      // After the cues still going out, or they would come back after the clear.
      const std::uint32_t start = wait_for_fired(engine, context);
      send_trigger_pulse(options.clearAddress, start, context);
      hold_deck_until(engine, context, start);
      // The clear removes any backup clip too, so a later return has no backup layer to clear.
      engine.told_backup.reset();
      return true;
    }
    case LossAction::Backup: {
      const std::uint32_t layer = or_one(options.backupLayer);
      const std::uint32_t slot = or_one(options.backupColumn);
      push_engine_line(context, tr_format_ltc_lost_backup_clip(layer, slot));
      const std::uint32_t start = wait_for_fired(engine, context);
      send_trigger_pulse(options.clearAddress, start, context);
      // The connect is queued 40 after the clear's start: a start of 120 puts it at 160, and the
      // deck is held to 160 as well.
      queue_int(context, layer_address(layer, "/clips/" + std::to_string(slot) + "/connect"), 1, start + 40);
      // A return, or a cue, right after it comes after the backup clip.
      hold_deck_until(engine, context, start + 40);
      engine.told_backup = BackupClip{layer, slot};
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
  // Reached only for a value outside the enumeration: treated as clearing nothing.
  return false;
}

bool take_backup_clip_away(CueEngine& engine, PassContext& context) {
  // No backup clip recorded: nothing is sent and told_backup stays empty.
  if (!engine.told_backup) return false;
  // The layer stored at loss time is cleared, not the current backupLayer option, and only after
  // cues still going out.
  send_trigger_pulse(layer_address(engine.told_backup->layer, "/clear"), wait_for_fired(engine, context), context);
  engine.told_backup.reset();
  return true;
}

bool apply_recover_action(CueEngine& engine, PassContext& context) {
  // Cleared even when not armed, so the next loss runs its action again.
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
    return false;
  }
  switch (action) {
    case RecoverAction::Nothing:
      push_engine_line(context, label);
      break;
    case RecoverAction::Refire:
      push_engine_line(context, tr("LTC 恢復 → 重新觸發目前這個 cue", "LTC restored → re-fire the current cue"));
      // The backup layer is cleared only when a loss put the backup clip on.
      take_backup_clip_away(engine, context);
      reset_playback(engine);
      return true;
    case RecoverAction::Custom:
      send_custom_osc(options.onRecoverOsc, label, context);
      break;
  }
  return false;
}

RefireCleared refire_what_loss_cleared(CueEngine& engine, PassContext& context) {
  RefireCleared done;
  // The cause is taken and reset to None, so a second call reports None.
  done.cause = std::exchange(engine.refire_cleared, RefireCause::None);
  const auto drop_scene = [&engine] {
    engine.told_scene.clear();
    engine.current_scene.reset();
  };
  if (take_backup_clip_away(engine, context)) {
    done.backup_cleared = true;
    drop_scene();
  }
  // A scene is forgotten as a whole once any of its cues was wiped; drop_scene running twice is
  // harmless.
  if (std::any_of(engine.told_scene.begin(), engine.told_scene.end(), [](const SentCue& told) { return told.wiped; })) {
    done.dropped = true;
    drop_scene();
  }
  // Only wiped layers are forgotten, from both told_layers and playing; erase returns the next
  // element, so no entry is skipped.
  for (auto it = engine.told_layers.begin(); it != engine.told_layers.end();) {
    if (!it->second.wiped) {
      ++it;
      continue;
    }
    done.dropped = true;
    engine.playing.erase(it->first);
    it = engine.told_layers.erase(it);
  }
  return done;
}

void push_refire_line(PassContext& context, RefireCause cause) {
  // Any other cause, None included, gets the Auto trigger line.
  if (cause == RefireCause::OtherInputBack) {
    push_engine_line(context, tr("LTC 1 恢復 → 重新觸發 LTC 1 中斷時清掉的畫面",
                                 "LTC 1 restored → re-fire what its loss cleared"));
    return;
  }
  push_engine_line(context, tr("自動觸發開啟 → 重新觸發 LTC 中斷時清掉的畫面",
                               "Auto trigger on → re-fire what the LTC loss cleared"));
}

}  // namespace orvane
