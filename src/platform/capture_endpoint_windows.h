#pragma once

// Windows only: the system's default capture endpoint for the console role
// (the one its sound settings call the default device), for the audio layer
// to find the device it is among its own.

#include <cstddef>
#include <optional>
#include <string>

namespace orvane {

struct ConsoleCaptureEndpoint {
  // The system has a capture endpoint at all; the rest holds only then.
  bool exists = false;
  // Its friendly name in UTF-8, as audio libraries name its device; empty
  // when it cannot be read.
  std::string name;
  // Its place in the system's enumeration of the active endpoints of every
  // data flow, and how many those are; none when that cannot be read or it
  // is not among them.
  std::optional<std::size_t> place;
  std::size_t endpoint_count = 0;
};

// None when the system cannot be asked.
std::optional<ConsoleCaptureEndpoint> console_capture_endpoint();

}  // namespace orvane
