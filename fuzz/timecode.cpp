// parse_timecode on any text, and the frame arithmetic on any fields: no
// crash, and the closed-form frame adding agrees with single steps.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "show/timecode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto tc = orvane::parse_timecode(text)) {
    if (tc->hours > 23 || tc->minutes > 59 || tc->seconds > 59 || tc->frames > 29) std::abort();
    auto again = orvane::parse_timecode(orvane::format_timecode(*tc, size % 2));
    if (!again || !(*again == *tc)) std::abort();
  }
  if (size >= 24) {
    std::uint32_t f[6];
    std::memcpy(f, data, sizeof f);
    const orvane::Timecode t{f[0] % 64, f[1] % 128, f[2] % 128, f[3] % 64};
    const std::uint32_t rate = f[4] % 40;
    const bool df = f[4] & 0x100;
    const std::int32_t n = static_cast<std::int32_t>(f[5] % 4001) - 2000;
    orvane::Timecode step = t;
    for (std::int32_t i = 0; i < n; ++i) step = orvane::tc_next_frame(step, rate, df);
    for (std::int32_t i = 0; i > n; --i) step = orvane::tc_prev_frame(step, rate, df);
    if (!(orvane::tc_add_frames(t, n, rate, df) == step)) std::abort();
    // Any fields and any count: must return at once.
    const orvane::Timecode wild{f[0], f[1], f[2], f[3]};
    (void)orvane::tc_add_frames(wild, static_cast<std::int32_t>(f[5]), f[4], df);
  }
  return 0;
}
