#include "app/arena_save.h"

#include "app/app_state.h"

namespace orvane {

void open_arena_save_window(AppState& app) {
  if (!app.arena_save) app.arena_save.emplace();
}

void arena_save_after_window(AppState&) {}

}  // namespace orvane
