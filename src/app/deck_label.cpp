/*
 * Builds the one-line deck name status from the app state, checking in order: a read the operator
 * started, the last read's error, the number of decks read, or not read yet.
 */
#include "app/deck_label.h"

#include "i18n/messages.h"
#include "i18n/tr.h"
#include "util/utf8.h"

namespace orvane {

bool cues_use_deck_names(const std::vector<Cue>& cues) {
  for (const Cue& cue : cues) {
    if (!trim_unicode(cue.deckName).empty()) return true;
  }
  return false;
}

DeckPanelLabel deck_panel_label(const AppState& app) {
  // A background read falls through to the last result instead.
  if (app.deck_list_job && app.deck_list_verbose) {
    return {std::string(tr("正在讀取 Arena 的 deck 清單…", "Reading the deck list from Arena…")), false};
  }
  if (app.deck_list_error) {
    const std::string& e = *app.deck_list_error;
    // Any error that mentions Webserver becomes one short hint; other errors are shown in full.
    const std::string short_text =
        e.find("Webserver") != std::string::npos
            ? std::string(tr("連不到 Arena 的 Webserver（REST API 沒開？）", "Can't reach Arena's Webserver (REST API off?)"))
            : e;
    // Red only when some cue depends on deck names.
    return {tr_format_deck_names_hint(short_text), cues_use_deck_names(app.settings.cues)};
  }
  if (!app.arena_decks.empty()) {
    return {tr_format_deck_names_read_hint(static_cast<std::int64_t>(app.arena_decks.size())), false};
  }
  return {std::string(tr("Deck 名稱：還沒讀取", "Deck names: not read yet")), false};
}

bool deck_read_button_enabled(const AppState& app) { return !(app.deck_list_job && app.deck_list_verbose); }

}  // namespace orvane
