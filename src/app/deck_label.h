#pragma once

// The one-line state of Arena's deck names under the cue table.

#include <string>
#include <vector>

#include "app/app_state.h"

namespace orvane {

struct DeckPanelLabel {
  std::string text;
  // Drawn in red: the last read failed and some cue names its deck.
  bool alarm = false;
};

DeckPanelLabel deck_panel_label(const AppState& app);

// The operator's read button: disabled only while a read the operator asked
// for runs (a background read does not block it).
bool deck_read_button_enabled(const AppState& app);

// Some cue names its deck (deckName not blank after trimming).
bool cues_use_deck_names(const std::vector<Cue>& cues);

}  // namespace orvane
