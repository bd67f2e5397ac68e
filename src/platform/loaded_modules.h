#pragma once

// Shared libraries that the process has loaded, kept loaded.

#include <string_view>

namespace orvane {

// Marks every shared library loaded in this process whose file name starts
// with `prefix` (and what it links) never to be unloaded, so that a library
// that loads it again and again loads it once. Libraries marked before are
// passed over. Not thread-safe: callers hold a lock of their own. Does
// nothing where the system unloads nothing the program did not ask it to
// (Windows).
void keep_modules_loaded(std::string_view prefix);

}  // namespace orvane
