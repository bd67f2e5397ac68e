/*
 * Reads, checks and signs update manifests of the form base64url(JSON) "." base64url(Ed25519
 * signature). The signature covers the base64url text of the payload, not the decoded JSON.
 * verify_manifest splits the text at its first dot and parses the payload with read_manifest and
 * read_asset. It then checks the key id, the public key and the signature, and only after that the
 * format version and each asset. sign_manifest_payload builds the same form that verify_manifest
 * reads.
 */
#include "updater/manifest.h"

#include <sodium.h>

#include <functional>

#include "json/reader.h"
#include "util/utf8.h"

namespace orvane {

namespace {

constexpr const char* kBadFormat = "更新清單格式不對";
constexpr const char* kUnknownKey = "更新清單的金鑰不認得";
constexpr const char* kBadPublicKey = "公鑰壞了";
constexpr const char* kBadSignatureFormat = "更新清單簽章格式不對";
constexpr const char* kBadSignature = "更新清單簽章不符";
constexpr const char* kUnsupportedFormat = "更新清單版本不支援，請到官網下載新版";
constexpr const char* kBadContent = "更新清單內容不對";

void ensure_sodium() {
  // As a function-local static, sodium_init runs on the first call only, and C++ makes concurrent
  // first calls wait for it.
  static const bool ready = sodium_init() >= 0;
  (void)ready;
}

Asset read_asset(json::Reader& r) {
  Asset a;
  json::SeenFields seen;
  r.read_object("struct Asset", [&](std::string_view key) {
    if (key == "file") {
      seen.mark(r, 0, key);
      a.file = r.read_string();
    } else if (key == "size") {
      seen.mark(r, 1, key);
      a.size = r.read_u64();
    } else if (key == "sha256") {
      seen.mark(r, 2, key);
      a.sha256 = r.read_string();
    } else {
      r.skip();
    }
  });
  // Unknown keys were skipped above; each of these three fields must have appeared.
  if (!seen.has(0)) r.fail("missing field `file`");
  if (!seen.has(1)) r.fail("missing field `size`");
  if (!seen.has(2)) r.fail("missing field `sha256`");
  return a;
}

std::optional<Asset> read_optional_asset(json::Reader& r) {
  // A JSON null means no asset for that platform; any other value must be an asset object.
  if (r.read_null()) return std::nullopt;
  return read_asset(r);
}

Manifest read_manifest(json::Reader& r) {
  Manifest m;
  json::SeenFields seen;
  enum : unsigned { kV, kKid, kVersion, kNotes, kMac, kWindows };
  r.read_object("struct Manifest", [&](std::string_view key) {
    if (key == "v") {
      seen.mark(r, kV, key);
      m.v = r.read_u32();
    } else if (key == "kid") {
      seen.mark(r, kKid, key);
      m.kid = r.read_string();
    } else if (key == "version") {
      seen.mark(r, kVersion, key);
      m.version = r.read_string();
    } else if (key == "notes") {
      seen.mark(r, kNotes, key);
      m.notes.clear();
      r.read_object("a map", [&](std::string_view code) { m.notes[std::string(code)] = r.read_string(); });
    } else if (key == "mac") {
      seen.mark(r, kMac, key);
      m.mac = read_optional_asset(r);
    } else if (key == "windows") {
      seen.mark(r, kWindows, key);
      m.windows = read_optional_asset(r);
    } else {
      r.skip();
    }
  });
  if (!seen.has(kV)) r.fail("missing field `v`");
  if (!seen.has(kKid)) r.fail("missing field `kid`");
  if (!seen.has(kVersion)) r.fail("missing field `version`");
  return m;
}

bool asset_valid(const Asset& a) {
  // The name may hold only ASCII letters, digits, '.', '_' and '-', and may not start with '.'. So
  // it carries no folder separator and cannot be "." or "..". The hash must be 64 hex digits and
  // the size non-zero.
  if (a.file.empty() || a.file.front() == '.' || has_bad_file_name_char(a.file)) return false;
  if (a.sha256.size() != 64 || has_non_hex_char(a.sha256)) return false;
  return a.size != 0;
}

}  // namespace

bool has_bad_file_name_char(std::string_view name) {
  for (const char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                    c == '_' || c == '-';
    if (!ok) return true;
  }
  return false;
}

bool has_non_hex_char(std::string_view text) {
  for (const char c : text) {
    const bool ok = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!ok) return true;
  }
  return false;
}

std::optional<std::string> base64url_decode(std::string_view text) {
  ensure_sodium();
  // This leaves room for every decoded byte: n characters give at most n/4*3 + 2 bytes. For
  // example, 43 characters give 32 bytes, in a buffer of 33.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  std::size_t len = 0;
  // With no end pointer libsodium fails unless every character was consumed;
  // it also rejects "=", a length of 4n+1 and non-zero unused trailing bits.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), nullptr,
                        &len, nullptr, sodium_base64_VARIANT_URLSAFE_NO_PADDING) != 0) {
    return std::nullopt;
  }
  out.resize(len);
  return out;
}

std::string base64url_encode(std::string_view bytes) {
  ensure_sodium();
  std::string out(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_URLSAFE_NO_PADDING), '\0');
  sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                    sodium_base64_VARIANT_URLSAFE_NO_PADDING);
  // ENCODED_LEN counts that zero. For 32 bytes it gives 44: the 43 characters plus the zero.
  out.resize(out.size() - 1);  // the terminating zero
  return out;
}

std::string sign_manifest_payload(std::string_view payload_json, std::string_view secret_key) {
  ensure_sodium();
  const std::string payload = base64url_encode(payload_json);
  unsigned char sig[crypto_sign_BYTES];
  // A key of any other length gives an empty string, which verify_manifest rejects because it has
  // no dot.
  if (secret_key.size() != crypto_sign_SECRETKEYBYTES) return {};
  crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(payload.data()), payload.size(),
                       reinterpret_cast<const unsigned char*>(secret_key.data()));
  return payload + "." + base64url_encode(std::string_view(reinterpret_cast<const char*>(sig), sizeof sig));
}

Result<Manifest> verify_manifest(std::string_view text, std::string_view public_key) {
  ensure_sodium();
  const std::string_view trimmed = trim_unicode(text);
  // Only the first dot splits the text. Any further dot lands in the signature part, and decoding
  // then fails because '.' is not a base64url character.
  const std::size_t dot = trimmed.find('.');
  if (dot == std::string_view::npos) return fail(kBadFormat);
  const std::string_view payload_part = trimmed.substr(0, dot);
  const std::string_view signature_part = trimmed.substr(dot + 1);

  const std::optional<std::string> payload = base64url_decode(payload_part);
  if (!payload) return fail(kBadFormat);

  // The JSON is parsed before the signature is checked, so a malformed payload reports a format
  // error. Its version and assets are judged only after the check below.
  auto read = json::read_from_text<Manifest>(*payload, read_manifest);
  if (!read.ok()) return fail(std::string(kBadFormat) + ":" + read.error().text());
  Manifest manifest = std::move(read).value();

  // A manifest for any other key id stops here, before the key or the signature is decoded.
  if (manifest.kid != kUpdateKeyId) return fail(kUnknownKey);

  const std::optional<std::string> key = base64url_decode(public_key);
  if (!key || key->size() != crypto_sign_PUBLICKEYBYTES) return fail(kBadPublicKey);
  const std::optional<std::string> signature = base64url_decode(signature_part);
  if (!signature || signature->size() != crypto_sign_BYTES) return fail(kBadSignatureFormat);

  const auto* key_bytes = reinterpret_cast<const unsigned char*>(key->data());
  // A string that decodes to 32 bytes may still not be a point on the curve. Such a key is refused
  // as a bad public key rather than as a bad signature.
  if (crypto_core_ed25519_is_valid_point(key_bytes) != 1) return fail(kBadPublicKey);

  // libsodium verifies strictly: small-order keys and R points and a
  // non-canonical S are all refused.
  if (crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature->data()),
                                  reinterpret_cast<const unsigned char*>(payload_part.data()), payload_part.size(),
                                  key_bytes) != 0) {
    return fail(kBadSignature);
  }

  // Only format 1 is read, and a later format is refused only once its signature has passed.
  if (manifest.v != 1) return fail(kUnsupportedFormat);
  if (manifest.mac && !asset_valid(*manifest.mac)) return fail(kBadContent);
  if (manifest.windows && !asset_valid(*manifest.windows)) return fail(kBadContent);
  return manifest;
}

// An exact match for the code comes first, then "en". With notes for "en" and "zh-TW", both "fr"
// and "zh" give the English text, since codes are not shortened. No notes, or no match for either,
// gives nothing.
std::optional<std::string> release_notes_for(const Manifest& manifest, std::string_view code) {
  if (manifest.notes.empty()) return std::nullopt;
  if (auto it = manifest.notes.find(std::string(code)); it != manifest.notes.end()) return it->second;
  if (auto it = manifest.notes.find("en"); it != manifest.notes.end()) return it->second;
  return std::nullopt;
}

Manifest clone_manifest(const Manifest& manifest) { return manifest; }

}  // namespace orvane
