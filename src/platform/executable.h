#pragma once

#include <filesystem>

#include "util/result.h"

namespace orvane {

// The full path of the running executable; the system's text when it cannot
// be found.
Result<std::filesystem::path> running_executable();

}  // namespace orvane
