#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "util/result.h"

namespace orvane {

// The only signing-key id a manifest may name.
inline constexpr std::string_view kUpdateKeyId = "orvane-update-1";

// The Ed25519 public key that release manifests are signed with, as 43
// base64url characters without padding. It is the default of the updater's
// configuration and is never read from the settings file.
inline constexpr std::string_view kUpdatePublicKey = "Y1C30LaB9Be_VmF_lcDbB-U9WhNMaFEYJLZ3BEoVDQc";

// One downloadable installer.
struct Asset {
  std::string file;    // plain file name
  std::uint64_t size = 0;
  std::string sha256;  // 64 hexadecimal digits, either case

  bool operator==(const Asset&) const = default;
};

// The signed description of the newest release.
struct Manifest {
  std::uint32_t v = 0;
  std::string kid;
  std::string version;
  std::map<std::string, std::string> notes;  // UI language code -> release notes
  std::optional<Asset> mac;
  std::optional<Asset> windows;

  bool operator==(const Manifest&) const = default;
};

// Turns a fetched manifest text ("payload.signature", both base64url without
// padding, the signature made over the payload characters) into a trusted
// Manifest, or into the one error text that explains the first failed check.
Result<Manifest> verify_manifest(std::string_view text, std::string_view public_key = kUpdatePublicKey);

// The release notes for a UI language code, falling back to "en".
std::optional<std::string> release_notes_for(const Manifest& manifest, std::string_view code);

// A full value copy of the manifest.
Manifest clone_manifest(const Manifest& manifest);

// True when the name holds a character other than ASCII letters, digits, ".", "_" and "-".
bool has_bad_file_name_char(std::string_view name);
// True when the text holds a character that is no hexadecimal digit.
bool has_non_hex_char(std::string_view text);

// Strict base64url (URL-safe alphabet, no padding, canonical trailing bits).
std::optional<std::string> base64url_decode(std::string_view text);
std::string base64url_encode(std::string_view bytes);

// Makes a manifest text from a JSON payload and a 64-byte Ed25519 secret key
// (the signing side of verify_manifest; used by the signing tool).
std::string sign_manifest_payload(std::string_view payload_json, std::string_view secret_key);

}  // namespace orvane
