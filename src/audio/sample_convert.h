#pragma once

// Conversions of integer audio samples to 32-bit float, as the capture
// streams and the WAV reader deliver them to the decoders.

#include <cstddef>
#include <cstdint>

namespace orvane {

// x / 32768: -32768 gives -1.0, 32767 gives 32767/32768.
constexpr float sample_from_i16(std::int16_t x) { return static_cast<float>(x) * (1.0f / 32768.0f); }

// A signed 24-bit value (already sign-extended) / 8388608.
constexpr float sample_from_i24(std::int32_t x) { return static_cast<float>(x) * (1.0f / 8388608.0f); }

// x rounded to a 32-bit float, then × 2^-31.
constexpr float sample_from_i32(std::int32_t x) { return static_cast<float>(x) * (1.0f / 2147483648.0f); }

// Three little-endian bytes of a signed 24-bit sample.
constexpr std::int32_t i24_from_bytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2) {
  const std::uint32_t u = static_cast<std::uint32_t>(b0) | (static_cast<std::uint32_t>(b1) << 8) |
                          (static_cast<std::uint32_t>(b2) << 16);
  return static_cast<std::int32_t>(u ^ 0x800000u) - 0x800000;
}

inline void convert_i16(const std::int16_t* in, std::size_t n, float* out) {
  for (std::size_t i = 0; i < n; ++i) out[i] = sample_from_i16(in[i]);
}

inline void convert_i32(const std::int32_t* in, std::size_t n, float* out) {
  for (std::size_t i = 0; i < n; ++i) out[i] = sample_from_i32(in[i]);
}

}  // namespace orvane
