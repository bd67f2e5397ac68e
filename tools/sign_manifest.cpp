// Makes signed update manifests.
//
//   sign_manifest keygen SECRET_FILE
//       Generates a new Ed25519 key pair, writes the secret key (base64url) to
//       SECRET_FILE (created, readable by its owner only, never overwritten)
//       and prints the 43-character public key to build into the updater.
//   sign_manifest sign SECRET_FILE [PAYLOAD_FILE]
//       Reads the manifest JSON from PAYLOAD_FILE (or standard input) and
//       prints the manifest text: base64url payload "." base64url signature.
#include <sodium.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/files.h"
#include "updater/manifest.h"
#include "util/utf8.h"

namespace {

// A path given on the command line, in the system's own encoding of
// arguments, which is how a path reads a plain char text.
// check-sources: allow narrow arguments are in the code page a narrow path is read in
std::filesystem::path argument_path(const char* argument) { return std::filesystem::path(argument); }

int usage() {
  std::cerr << "usage: sign_manifest keygen SECRET_FILE\n"
               "       sign_manifest sign SECRET_FILE [PAYLOAD_FILE]\n";
  return 2;
}

bool read_all(const char* path, std::string& out) {
  if (!path) {
    out.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    return !std::cin.bad();
  }
  std::ifstream in(argument_path(path), std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

int keygen(const char* secret_path) {
  unsigned char pk[crypto_sign_PUBLICKEYBYTES];
  unsigned char sk[crypto_sign_SECRETKEYBYTES];
  crypto_sign_keypair(pk, sk);
  const std::string secret =
      orvane::base64url_encode(std::string_view(reinterpret_cast<const char*>(sk), sizeof sk)) + "\n";
  sodium_memzero(sk, sizeof sk);
  const auto written = orvane::create_private_file(argument_path(secret_path), secret);
  if (!written) {
    std::cerr << "sign_manifest: " << secret_path << ": " << written.error() << "\n";
    return 1;
  }
  std::cout << orvane::base64url_encode(std::string_view(reinterpret_cast<const char*>(pk), sizeof pk)) << "\n";
  return 0;
}

int sign(const char* secret_path, const char* payload_path) {
  std::string secret_text;
  if (!read_all(secret_path, secret_text)) {
    std::cerr << "sign_manifest: cannot read " << secret_path << "\n";
    return 1;
  }
  const auto secret = orvane::base64url_decode(orvane::trim_unicode(secret_text));
  if (!secret || secret->size() != crypto_sign_SECRETKEYBYTES) {
    std::cerr << "sign_manifest: " << secret_path << " holds no Ed25519 secret key\n";
    return 1;
  }
  std::string payload;
  if (!read_all(payload_path, payload)) {
    std::cerr << "sign_manifest: cannot read " << (payload_path ? payload_path : "standard input") << "\n";
    return 1;
  }
  std::cout << orvane::sign_manifest_payload(payload, *secret) << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (sodium_init() < 0) return 1;
  // The payload is signed byte for byte, and the manifest printed as it is.
  orvane::use_binary_standard_streams();
  if (argc == 3 && std::strcmp(argv[1], "keygen") == 0) return keygen(argv[2]);
  if ((argc == 3 || argc == 4) && std::strcmp(argv[1], "sign") == 0) return sign(argv[2], argc == 4 ? argv[3] : nullptr);
  return usage();
}
