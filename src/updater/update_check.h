#pragma once

#include <sodium.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "updater/manifest.h"
#include "updater/update_status.h"
#include "util/result.h"

namespace orvane {

// The version of this program.
inline constexpr std::string_view kRunningVersion = ORVANE_VERSION;

// Largest manifest body accepted (10 MiB).
inline constexpr std::size_t kMaxManifestBytes = 10u * 1024 * 1024;
// Bytes between two progress reports of a download.
inline constexpr std::uint64_t kProgressStep = 262144;

// "Orvane/<version> (<platform>)".
std::string user_agent();

// The updater's configuration. Every field has its built-in default; the
// public key in particular is never read from the settings file.
struct UpdateConfig {
  std::string public_key = std::string(kUpdatePublicKey);
  std::string ca_file;  // a CA bundle to trust instead of the system's (empty: the system's)
  std::chrono::seconds connect_timeout{10};
  std::chrono::seconds read_timeout{30};
};

// The latest verified manifest, shared between the update thread and the GUI.
struct ManifestCell {
  std::mutex mutex;
  std::optional<Manifest> manifest;
};

using ProgressSink = std::function<void(UpdateStatus)>;
using RepaintCallback = std::function<void()>;

// One update check: fetches and verifies the manifest at `manifest_address`,
// publishes it in `cell`, and when its version is newer than this program's
// makes sure a verified installer lies in the update cache, downloading it
// when needed. Runs on the update thread; blocks on the network.
UpdateOutcome check_and_download(const std::string& manifest_address, ManifestCell& cell,
                                 const ProgressSink& progress, const RepaintCallback& repaint,
                                 const UpdateConfig& config = {});

// True when `candidate` is a strictly higher dotted version than `current`.
bool is_newer_version(std::string_view candidate, std::string_view current);
// The number made of the ASCII digits at the start of one dotted part (0 when
// there are none or they do not fit in 64 bits).
std::uint64_t parse_version_part(std::string_view part);

// The folder the installer is downloaded to, under the user's cache folder.
std::optional<std::filesystem::path> updates_folder();

// The manifest address up to and including its last "/", followed by `file`.
std::string download_address(std::string_view manifest_address, std::string_view file);

// True when the file can be read and has the asset's size and SHA-256.
bool cached_installer_ok(const std::filesystem::path& path, const Asset& asset);
// The SHA-256 of the whole file as 64 lowercase hexadecimal digits.
Result<std::string> sha256_file_hex(const std::filesystem::path& path);

std::string hex_lower(std::string_view bytes);
std::string ascii_lowercase(std::string_view text);
// Position of the last "/", if any.
std::optional<std::size_t> find_last_slash(std::string_view text);

// Streaming SHA-256.
void sha256_update(crypto_hash_sha256_state& state, std::string_view bytes);
std::string sha256_finish(crypto_hash_sha256_state& state);  // the digest as lowercase hex

}  // namespace orvane
