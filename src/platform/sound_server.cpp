#include "platform/sound_server.h"

namespace orvane {

bool is_sound_server_device(std::string_view alsa_name) {
  return alsa_name == "default" || alsa_name == "pulse" || alsa_name == "pipewire";
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

std::string unshared_client_config(const std::vector<std::filesystem::path>& user_files) {
  std::string out =
      "# Orvane's connections to the sound server: the user's client settings,\n"
      "# then no memory shared with the server.\n";
  for (const std::filesystem::path& file : user_files) {
    const std::string path = file.string();
    // One line holds the path whole; the library strips spaces around it.
    if (path.empty() || path.find_first_of("\r\n") != std::string::npos || is_blank(path.front()) ||
        is_blank(path.back())) {
      continue;
    }
    out += ".include " + path + "\n";
  }
  out += "enable-shm = no\n";
  return out;
}

}  // namespace orvane
