#pragma once

// sox, an independent audio-file writer, converting one file into another.
// On Windows it runs in the Linux peers (support/peers.h).

#include <filesystem>
#include <string>
#include <vector>

namespace orvane::test {

// Runs `sox -D in <output options> out`; its exit status, or -1 when it did
// not run.
int sox_convert(const std::filesystem::path& in, const std::vector<std::string>& output_options,
                const std::filesystem::path& out);

}  // namespace orvane::test
