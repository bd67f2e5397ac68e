/*
 * Matches exactly the ALSA names that lead to the sound server.
 */
#include "platform/sound_server.h"

namespace orvane {

bool is_sound_server_device(std::string_view alsa_name) {
  return alsa_name == "default" || alsa_name == "pulse" || alsa_name == "pipewire";
}

}  // namespace orvane
