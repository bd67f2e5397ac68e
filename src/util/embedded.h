#pragma once

#include <string_view>

namespace orvane {

// Returns the data file embedded at build time under `name` (a path relative
// to data/embed, such as "i18n/ja.json"), or an empty view when there is none.
// The view stays valid for the life of the process.
std::string_view embedded_file(std::string_view name);

}  // namespace orvane
