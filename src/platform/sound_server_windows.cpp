#include "platform/sound_server.h"

namespace orvane {

// Capture devices on Windows report their own format; no sound server sits
// between them and the program.
Result<SourceFormat, SoundServerFault> sound_server_default_source(std::chrono::milliseconds) {
  return fail(SoundServerFault::NotRunning);
}

}  // namespace orvane
