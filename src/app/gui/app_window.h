#pragma once

#include <memory>

#include "app/gui/gui_host.h"
#include "app/launch_options.h"

namespace orvane {

// Builds the application object the GUI host drives (before the first frame).
std::unique_ptr<GuiApp> create_app(WindowHost& host, LaunchOptions launch);

}  // namespace orvane
