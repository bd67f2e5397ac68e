#pragma once

// The User guide window's contents, and the scroll area the Advanced settings
// window's contents sit in.

#include <cstddef>
#include <functional>

namespace orvane {

// The section list on the left and the chosen section's page on the right. A
// click on a section writes its index into `page`; an index past the last
// section shows the last one. Each section keeps its own scroll position.
void guide_window_content(std::size_t& page);

// Puts `contents` into a vertical scroll area that shrinks to them and is at
// most max(display height − 140, 240) points high. The area follows its
// contents one frame late: true when it changed size, so that the caller asks
// for the next frame.
bool advanced_window_content(const std::function<void()>& contents);

}  // namespace orvane
