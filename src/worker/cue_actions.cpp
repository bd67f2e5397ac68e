/*
 * Turns cues fired together into timed OSC messages for Arena, logging a line per cue through
 * push_engine_line and queueing each message with schedule_delayed at a delay in milliseconds.
 * fire_cues drives the rest: it starts after the previous batch's deck switches, may clear before
 * a column switch, orders the batch, then for each cue selects the deck, sets layer transitions
 * and connects. The CueEngine fields it changes, fade_ends, current_deck, early_switch and
 * deck_busy_until, carry timing from one batch to the next.
 */
#include "worker/cue_actions.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "i18n/messages.h"
#include "i18n/tr.h"
#include "util/utf8.h"

namespace orvane {

namespace {

// Clears go first, columns next, clips and layer clears last; the stable sort keeps table order
// within each rank. Any value outside these four also ranks last.
int firing_priority(Action a) {
  switch (a) {
    case Action::Clear:
      return 0;
    case Action::Column:
      return 1;
    case Action::Clip:
    case Action::ClearLayer:
      return 2;
  }
  return 2;
}

// Delays only grow; a sum past the 32-bit range stays at its end rather than
// wrapping round to an earlier instant.
std::uint32_t later(std::uint32_t delay_ms, std::uint64_t extra_ms) {
  // Example: 0xFFFFFFF0 plus 30 ms stays at 0xFFFFFFFF.
  const std::uint64_t sum = std::uint64_t{delay_ms} + extra_ms;
  return sum > std::numeric_limits<std::uint32_t>::max() ? std::numeric_limits<std::uint32_t>::max()
                                                          : static_cast<std::uint32_t>(sum);
}

// The layers whose transitions a clear resets: those some cue fades while
// Arena keeps its own transitions, otherwise every layer of the show.
const std::set<std::uint32_t>& transition_layers(const CueEngine& engine) {
  return engine.options.keepArenaTransition ? engine.faded_layers : engine.show_layers;
}

// Trimmed so that an empty time or label leaves no stray space at either end.
std::string log_label(const Cue& cue) { return std::string(trim_unicode(cue.time + " " + cue.label)); }

}  // namespace

// Layer 3 with "/clear" gives "/composition/layers/3/clear".
std::string layer_address(std::uint32_t layer, std::string_view tail) {
  return "/composition/layers/" + std::to_string(layer) + std::string(tail);
}

void queue_int(PassContext& context, std::string address, std::int32_t value, std::uint32_t delay_ms) {
  schedule_delayed(context, OscMessage{std::move(address), {OscArg::Int(value)}}, delay_ms);
}

void queue_transition(PassContext& context, std::uint32_t layer, float value, std::uint32_t delay_ms) {
  schedule_delayed(context, OscMessage{layer_address(layer, "/transition/duration"), {OscArg::Float(value)}},
                   delay_ms);
}

void order_cues_for_firing(std::vector<Cue>& batch) {
  std::stable_sort(batch.begin(), batch.end(),
                   [](const Cue& a, const Cue& b) { return firing_priority(a.action) < firing_priority(b.action); });
}

DeckChoice resolve_deck(const CueEngine& engine, const Cue& cue, PassContext& context) {
  const std::string name(trim_unicode(cue.deckName));
  // Only a blank name uses the cue's deck number directly; a name found in Arena's list wins over
  // that number. When the list is not loaded or lacks the name, the number is used, a line is
  // logged, and "?" after the bracketed name marks the guess in the cue's log line.
  if (name.empty()) return DeckChoice{or_one(cue.deck), std::string()};
  const std::string bracketed = "「" + name + "」";
  if (engine.deck_names.empty()) {
    const std::uint32_t deck = or_one(cue.deck);
    push_engine_line(context, tr_format_deck_list_not_loaded(name, deck));
    return DeckChoice{deck, bracketed + "?"};
  }
  if (auto it = engine.deck_names.find(name); it != engine.deck_names.end()) {
    return DeckChoice{it->second, bracketed};
  }
  const std::uint32_t deck = or_one(cue.deck);
  push_engine_line(context, tr_format_deck_name_unknown(name, deck));
  return DeckChoice{deck, bracketed + "?"};
}

void set_layer_fade(CueEngine& engine, std::uint32_t layer, float fade, std::uint32_t delay_ms,
                    PassContext& context) {
  // Under keepArenaTransition, layers no cue has faded keep Arena's own transition and get
  // nothing.
  if (engine.options.keepArenaTransition && !engine.faded_layers.contains(layer)) return;
  float value = 0.0f;
  if (fade > 0) {
    // The fade is in seconds, capped at 10, and the duration sent is its share of 10: a 2.5 fade
    // at delay 40 gives fade_ms 2500, a fade end of now_ms + 3540 with one spare second, and 0.25.
    const auto fade_ms = static_cast<std::uint64_t>(std::min(fade, 10.0f) * 1000.0f);
    engine.fade_ends[layer] = engine.now_ms + delay_ms + fade_ms + 1000;
    value = std::min(1.0f, fade / 10.0f);
  } else {
    engine.fade_ends.erase(layer);
  }
  queue_transition(context, layer, value, delay_ms);
}

void send_trigger_pulse(std::string address, std::uint32_t delay_ms, PassContext& context) {
  // Sends 0 then 1 at `delay_ms` and 0 again 30 ms later; later keeps that last delay from
  // wrapping.
  queue_int(context, address, 0, delay_ms);
  queue_int(context, address, 1, delay_ms);
  queue_int(context, std::move(address), 0, later(delay_ms, 30));
}

void send_custom_osc(std::string_view text, std::string_view label, PassContext& context) {
  // Text that does not parse logs the label alone and sends nothing. A parsed message is queued
  // with no delay, not after the deck wait that fire_cues keeps.
  std::optional<OscMessage> message = parse_osc_command(text);
  if (!message) {
    push_engine_line(context, label);
    return;
  }
  std::string line(label);
  line += " → ";
  line += osc_display_text(*message);
  push_engine_line(context, line);
  schedule_delayed(context, std::move(*message), 0);
}

void hold_deck_until(CueEngine& engine, const PassContext& context, std::uint32_t delay_ms) {
  const EngineClock::time_point done = context.pass_time + std::chrono::milliseconds(delay_ms);
  // Only ever moves the time later, so a short batch cannot cut short the wait a longer one set.
  if (!engine.deck_busy_until || *engine.deck_busy_until < done) engine.deck_busy_until = done;
}

std::uint32_t wait_for_fired(const CueEngine& engine, const PassContext& context) {
  if (!engine.deck_busy_until || *engine.deck_busy_until <= context.pass_time) return 0;
  // Rounded up: a part of a millisecond cut off would let what follows go
  // out just before the last of them.
  const auto left =
      std::chrono::ceil<std::chrono::milliseconds>(*engine.deck_busy_until - context.pass_time).count();
  // Example: with 2.3 ms left, ceil gives 3; later caps the count at the 32-bit range.
  return later(0, static_cast<std::uint64_t>(left));
}

void fire_cues(CueEngine& engine, std::vector<Cue> batch, std::string_view why, PassContext& context) {
  const Options& options = engine.options;
  // A batch never overtakes the one before it: a clear would come before
  // its clips, a deck select before its connects.
  const std::uint32_t start = wait_for_fired(engine, context);
  const bool has_column =
      std::any_of(batch.begin(), batch.end(), [](const Cue& c) { return c.action == Action::Column; });
  // The clear pulse goes out at `start`, before any of the batch's deck delays, with each
  // transition layer's fade reset to 0 at that same delay.
  if (has_column && options.clearBeforeSwitch) {
    for (std::uint32_t layer : transition_layers(engine)) set_layer_fade(engine, layer, 0.0f, start, context);
    // Held layers come back on top after the clear.
    for (const auto& [layer, entry] : engine.playing) {
      // A held layer already fading out, or whose cue is in the batch, is not fired again; the
      // copy that is fired again is appended and placed by the sort below.
      if (!entry.hold || engine.fade_started_layers.contains(layer)) continue;
      const std::string& id = entry.id;
      const bool in_batch = std::any_of(batch.begin(), batch.end(), [&](const Cue& c) { return c.id == id; });
      if (in_batch) continue;
      auto it = std::find_if(engine.cues.begin(), engine.cues.end(), [&](const EngineCue& c) { return c.cue.id == id; });
      if (it != engine.cues.end()) batch.push_back(it->cue);
    }
    push_engine_line(context, tr("換 column 前先清除", "Clear before column switch"));
    send_trigger_pulse(options.clearAddress, start, context);
  }
  if (batch.size() >= 2) order_cues_for_firing(batch);

  // `delay` grows through the batch: each deck switch pushes its own cue and every cue after it
  // later.
  std::uint32_t delay = start;
  for (const Cue& cue : batch) {
    const std::string label = log_label(cue);
    switch (cue.action) {
      case Action::ClearLayer: {
        const std::uint32_t layer = or_one(cue.layer);
        // The layer's transition is set to the cue's fade-out before its clear pulse, both at the
        // current delay.
        set_layer_fade(engine, layer, cue.fadeOut, delay, context);
        push_engine_line(context, tr_format_log_clear_layer(why, label, layer));
        send_trigger_pulse(layer_address(layer, "/clear"), delay, context);
        break;
      }
      case Action::Clear: {
        // These resets skip set_layer_fade, but transition_layers already limits them to faded
        // layers under keepArenaTransition.
        for (std::uint32_t layer : transition_layers(engine)) {
          engine.fade_ends.erase(layer);
          queue_transition(context, layer, 0.0f, delay);
        }
        push_engine_line(context, tr_format_log_clear_all(why, label));
        send_trigger_pulse(options.clearAddress, delay, context);
        break;
      }
      case Action::Column:
      case Action::Clip: {
        const DeckChoice choice = resolve_deck(engine, cue, context);
        queue_int(context, "/composition/decks/" + std::to_string(choice.deck) + "/select", 1, delay);
        // On the deck already current, an early switch recorded for it has used part of the deck
        // delay: with deckDelayMs 100 and lead_ms 60, 40 ms are added; without one, nothing. The
        // early switch is taken on each same-deck cue, whichever deck it named.
        if (engine.current_deck == choice.deck) {
          const std::optional<EarlySwitch> early = std::exchange(engine.early_switch, std::nullopt);
          if (early && early->deck == choice.deck && early->lead_ms < options.deckDelayMs) {
            delay = later(delay, options.deckDelayMs - early->lead_ms);
          }
        } else {
          // Another deck waits the full deckDelayMs after its select before the connect.
          delay = later(delay, options.deckDelayMs);
        }
        engine.current_deck = choice.deck;
        const std::uint32_t column = or_one(cue.column);
        // Fade-in transitions go out at the connect's delay, after the deck select.
        for (std::uint32_t layer : cue_layers(cue)) set_layer_fade(engine, layer, cue.fadeIn, delay, context);
        const std::string note = cue.fadeIn > 0 ? tr_format_fade_in_note(cue.fadeIn) : std::string();
        const std::string head = "[" + std::string(why) + "] " + label + note + " → deck " +
                                 std::to_string(choice.deck) + choice.text;
        if (cue.action == Action::Clip) {
          const std::uint32_t layer = or_one(cue.layer);
          push_engine_line(context, head + " / layer " + std::to_string(layer) + " clip " + std::to_string(column));
          queue_int(context, layer_address(layer, "/clips/" + std::to_string(column) + "/connect"), 1, delay);
        } else {
          push_engine_line(context, head + " / column " + std::to_string(column));
          queue_int(context, "/composition/columns/" + std::to_string(column) + "/connect", 1, delay);
        }
        break;
      }
    }
  }
  // Its connects go to the deck selected when they leave.
  hold_deck_until(engine, context, delay);
}

}  // namespace orvane
