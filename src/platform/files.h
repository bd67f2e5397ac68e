#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "util/result.h"

namespace orvane {

// Replaces `target` with `bytes` so that a crash or power cut at any moment
// leaves either the old file or the new one, whole: the bytes go to `temp`
// (created or truncated), which is flushed to disk and then renamed over
// `target`; the folder is flushed after the rename. Errors are the system's
// text. After a failed write or rename the temporary file stays.
Status<std::string> replace_file_durably(const std::filesystem::path& target, const std::filesystem::path& temp,
                                         std::string_view bytes);

// The whole file as bytes, or the errno value of the failure (ENOENT when it
// does not exist).
Result<std::string, int> read_whole_file(const std::filesystem::path& path);

// The system's text for an errno value.
std::string system_error_text(int err);

}  // namespace orvane
