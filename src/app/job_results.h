#pragma once

// What the frame loop does with the results of the background jobs it polls
// once per frame, and the periodic reads it starts.

namespace orvane {

struct AppState;

// The input-device listing: its list replaces the known devices.
void poll_device_list(AppState& app);

// The deck-list read from Arena: hands the names to the worker, notes the
// composition and its selected deck, and reports what changed or failed.
void poll_deck_list(AppState& app);

// While listening, reads the deck list again when the last request is more
// than 30 s old.
void periodic_deck_list_read(AppState& app);

}  // namespace orvane
