#pragma once

// Shared libraries that the process has loaded, kept loaded.

#include <string_view>

namespace orvane {

// Marks every shared library loaded in this process whose file name starts
// with `prefix` (on Windows in any case of letters; and what it links) never
// to be unloaded: a library that loads it again and again loads it once, and
// a library whose own threads may still run after whoever loaded it lets go
// (wine's XInput polls the controllers on one) is never unloaded under them.
// Libraries marked before are passed over. Safe from any thread.
void keep_modules_loaded(std::string_view prefix);

}  // namespace orvane
