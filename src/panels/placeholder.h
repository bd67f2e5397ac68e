#pragma once

// The place of a panel that is not built yet: an empty frame of the size it
// will take, never a stand-in with made-up content.

#include <imgui.h>

namespace orvane {

void panel_placeholder(const char* id, ImVec2 size);

}  // namespace orvane
