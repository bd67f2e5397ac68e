#include "platform/sound_server.h"

namespace orvane {

// Capture devices on Windows report their own format; no sound server sits
// between them and the program.
Result<SourceFormat, SoundServerFault> sound_server_default_source(std::chrono::milliseconds) {
  return fail(SoundServerFault::NotRunning);
}

// No sound server's client library reads the program's audio on Windows.
void sound_server_without_shared_memory() {}
std::vector<std::filesystem::path> sound_server_client_files() { return {}; }

}  // namespace orvane
