#pragma once

#include <string>

#include "util/result.h"

namespace orvane {

// Opens `address` in the default web browser, never through a shell: on
// Windows the system opens it as the "open" verb of the address; on Linux
// "xdg-open" gets it as its one argument. Does not wait for the browser. An
// error is the system's text when the address cannot be handed over.
Status<std::string> open_web_page(const std::string& address);

}  // namespace orvane
