#include "app/updater_state.h"

#include "app/app_state.h"

namespace orvane {

void update_check_step(AppState&) {}

void start_update_check(AppState&) {}

std::optional<std::string> ready_update_version(const AppState&) { return std::nullopt; }

}  // namespace orvane
