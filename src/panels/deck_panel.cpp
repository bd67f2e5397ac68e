#include "panels/deck_panel.h"

namespace orvane {

void deck_list_panel(AppState&) {}

}  // namespace orvane
