#include "panels/advanced_window.h"

namespace orvane {

void advanced_settings_window(bool, AppState&, bool&) {}

}  // namespace orvane
