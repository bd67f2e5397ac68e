#include "panels/guide_window.h"

namespace orvane {

void guide_window_content(std::size_t&) {}

}  // namespace orvane
