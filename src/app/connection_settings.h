#pragma once

// Where the show is sent: the frame-rate setting, the main Arena machine's
// address and OSC port, the auto-trigger switch, and the extra Arena
// machines.

#include <string>
#include <vector>

#include "app/app_state.h"
#include "show/options.h"

namespace orvane {

// A new frame-rate setting: the worker is told (no fixed rate for automatic
// detection), the settings are stamped and listening restarts.
void set_frame_rate(AppState& app, FpsMode fps);

// The Arena address text was edited: only the settings are stamped; sending
// follows the new address once the field is left.
void arena_host_edited(AppState& app);
// The Arena address field was left: the worker sends to the address from now
// on and the deck list is read from it.
void arena_host_left(AppState& app);
// A new OSC port of the main Arena machine, in force at once.
void set_arena_port(AppState& app, std::uint16_t port);

// Switches the automatic triggering on or off and tells the worker.
void set_auto_trigger(AppState& app, bool armed);

// The extra target's host is not blank and is no IP literal.
bool target_needs_ip(const Target& target);
// Enabled, with an IP literal for a host: the worker sends to it.
bool target_in_use(const Target& target);
// One line of the summary's hover text: "name  host:port", or "host:port"
// without a name.
std::string target_line(const Target& target);
// The summary's lines, one per target in use, in list order.
std::vector<std::string> targets_in_use(const std::vector<Target>& targets);

// A new extra target: enabled, no host, port 7000, no name.
Target new_extra_target();

}  // namespace orvane
