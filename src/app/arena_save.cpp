#include "app/arena_save.h"

#include "app/app_state.h"

namespace orvane {

void arena_save_after_window(AppState&) {}

}  // namespace orvane
