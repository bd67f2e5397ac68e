#pragma once

#include <string>

#include "util/result.h"

namespace orvane {

// Opens `address` in the default web browser ("xdg-open" with the address as
// its one argument, never through a shell); does not wait for it. An error
// is the system's text when the opener cannot be started.
Status<std::string> open_web_page(const std::string& address);

}  // namespace orvane
