/*
 * Shows the deck-name status line, in red when it signals an alarm, beside a button that starts
 * reading Arena's decks; the button is enabled only when deck_read_button_enabled allows it.
 */
#include "panels/deck_panel.h"

#include <string>

#include "app/deck_label.h"
#include "i18n/tr.h"
#include "panels/panel_parts.h"
#include "theme/ui.h"

namespace orvane {

void deck_list_panel(AppState& app) {
  // The ID scope keeps this button's ID apart from other widgets in the same window.
  ImGui::PushID("deck-names");
  const DeckPanelLabel label = deck_panel_label(app);
  panel::slot_text(label.text, label.alarm ? rgb(0xFF0000) : palette::text_dim, kTextSmall, kInteractHeight);
  ImGui::SameLine();
  const std::string button = std::string(tr("讀取 Arena deck", "Read Arena decks")) + "##read-decks";
  if (ui::button(button.c_str(), deck_read_button_enabled(app)).clicked) start_deck_list_read(app, true);
  ImGui::PopID();
}

}  // namespace orvane
