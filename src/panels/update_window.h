#pragma once

// The Software Update window's contents: the running version, what the
// updater is doing or found, the release notes of a downloaded update, and
// the controls to install it, to check again, to open the download page and
// to switch automatic updates on or off. Drawn inside the window container;
// what the controls ask for is carried out after the contents are drawn.

#include "app/app_state.h"

namespace orvane {

void update_window(AppState& app);

// A spinner followed by "Checking for updates…".
void update_checking_row();

// The "Check now" button and the download link in one row.
void update_actions_row(bool busy, const UpdateStatus& status, bool& check_request, bool& website_request);

}  // namespace orvane
