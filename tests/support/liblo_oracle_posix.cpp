/*
 * Builds and reads OSC packets with liblo. make_message and make_bundle turn the test's structs
 * into liblo objects, and the public functions serialise these into a byte string through take.
 * liblo_read_message deserialises bytes back into a LibloMessage and reads each argument through
 * read_as.
 */
#include <lo/lo.h>
#include <lo/lo_lowlevel.h>

#include <cstdlib>
#include <cstring>

#include "support/liblo_oracle.h"

namespace orvane::test {

namespace {

lo_message make_message(const LibloMessage& wanted) {
  lo_message m = lo_message_new();
  std::size_t next = 0;
  // Yields the next value, or nullptr once the values run out; a missing value becomes 0 or an
  // empty string below.
  const auto value = [&]() -> const OscValue* { return next < wanted.values.size() ? &wanted.values[next++] : nullptr; };
  for (const char type : wanted.types) {
    const OscValue* v = (type == 'i' || type == 'f' || type == 'h' || type == 'd' || type == 's') ? value() : nullptr;
    switch (type) {
      // std::get throws std::bad_variant_access when the value's type does not match its tag.
      case 'i': lo_message_add_int32(m, v ? std::get<std::int32_t>(*v) : 0); break;
      case 'f': lo_message_add_float(m, v ? std::get<float>(*v) : 0.0f); break;
      case 'h': lo_message_add_int64(m, v ? std::get<std::int64_t>(*v) : 0); break;
      case 'd': lo_message_add_double(m, v ? std::get<double>(*v) : 0.0); break;
      case 's': lo_message_add_string(m, v ? std::get<std::string>(*v).c_str() : ""); break;
      case 'T': lo_message_add_true(m); break;
      case 'F': lo_message_add_false(m); break;
      case 'N': lo_message_add_nil(m); break;
      case 'I': lo_message_add_infinitum(m); break;
      // Unknown tags add no argument.
      default: break;
    }
  }
  return m;
}

lo_bundle make_bundle(const LibloBundle& wanted) {
  lo_bundle b = lo_bundle_new(lo_timetag{wanted.seconds, wanted.fraction});
  // Messages go in before nested bundles, in the struct's order.
  for (const LibloMessage& m : wanted.messages) lo_bundle_add_message(b, m.address.c_str(), make_message(m));
  for (const LibloBundle& inner : wanted.bundles) lo_bundle_add_bundle(b, make_bundle(inner));
  return b;
}

// Copies liblo's serialised buffer into a string and releases it with std::free, so callers hold
// only the string.
std::string take(void* data, std::size_t size) {
  std::string out(static_cast<const char*>(data), size);
  std::free(data);
  return out;
}

// liblo's argument pointers are only 4-byte aligned: read through memcpy.
template <class T>
T read_as(const lo_arg* arg) {
  T v;
  std::memcpy(&v, arg, sizeof v);
  return v;
}

}  // namespace

std::string liblo_message_bytes(const LibloMessage& message) {
  lo_message m = make_message(message);
  std::size_t size = 0;
  // With a null buffer liblo allocates one itself and writes its length to `size`.
  void* data = lo_message_serialise(m, message.address.c_str(), nullptr, &size);
  lo_message_free(m);
  return take(data, size);
}

std::string liblo_bundle_bytes(const LibloBundle& bundle) {
  lo_bundle b = make_bundle(bundle);
  std::size_t size = 0;
  void* data = lo_bundle_serialise(b, nullptr, &size);
  // Frees the bundle together with the messages and bundles added to it by make_bundle.
  lo_bundle_free_recursive(b);
  return take(data, size);
}

std::optional<LibloMessage> liblo_read_message(std::string_view bytes, int* error) {
  // Copied because liblo wants a writable buffer.
  std::string copy(bytes);  // liblo wants a writable buffer
  int err = 0;
  lo_message m = lo_message_deserialise(copy.data(), copy.size(), &err);
  // Written whether or not liblo accepts the bytes.
  if (error) *error = err;
  if (m == nullptr) return std::nullopt;
  LibloMessage out;
  // The address is read from the raw packet, not from the lo_message.
  out.address = lo_get_path(copy.data(), static_cast<ssize_t>(copy.size()));
  const char* types = lo_message_get_types(m);
  lo_arg** argv = lo_message_get_argv(m);
  const int argc = lo_message_get_argc(m);
  for (int i = 0; i < argc; ++i) {
    out.types.push_back(types[i]);
    switch (types[i]) {
      case 'i': out.values.emplace_back(read_as<std::int32_t>(argv[i])); break;
      case 'f': out.values.emplace_back(read_as<float>(argv[i])); break;
      case 'h': out.values.emplace_back(read_as<std::int64_t>(argv[i])); break;
      case 'd': out.values.emplace_back(read_as<double>(argv[i])); break;
      // A string argument points at its NUL-terminated text inside the message, so it is copied
      // before lo_message_free.
      case 's': out.values.emplace_back(std::string(reinterpret_cast<const char*>(argv[i]))); break;
      // Other tags are kept in `types` only.
      default: break;
    }
  }
  lo_message_free(m);
  return out;
}

}  // namespace orvane::test
