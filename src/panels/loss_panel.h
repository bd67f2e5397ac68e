#pragma once

// What happens when timecode is lost and when it comes back.

#include <string>

#include "show/options.h"

namespace orvane {

// The loss row and what belongs under it; `width` is the panel's base width;
// any edit sets `changed`; `custom_hover` is the hover text of the custom
// address field.
void loss_action_editor(Options& options, float width, bool& changed, const std::string& custom_hover);
void recover_action_editor(Options& options, float width, bool& changed, const std::string& custom_hover);

}  // namespace orvane
