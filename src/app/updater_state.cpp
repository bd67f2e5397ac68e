#include "app/updater_state.h"

#include "app/app_state.h"

namespace orvane {

void update_check_step(AppState&) {}

}  // namespace orvane
