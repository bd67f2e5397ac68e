#pragma once

// The User guide window's contents.

#include <cstddef>

namespace orvane {

// A click on a section writes its index into `page`.
void guide_window_content(std::size_t& page);

}  // namespace orvane
