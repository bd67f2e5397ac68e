#include "panels/arena_save_window.h"

namespace orvane {

void arena_save_window(ArenaSaveWindow&, AppState&) {}

}  // namespace orvane
