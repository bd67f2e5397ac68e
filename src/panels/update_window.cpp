#include "panels/update_window.h"

namespace orvane {

void update_window(AppState&) {}

}  // namespace orvane
