#pragma once

// Arena's saved compositions (.avc): finding the save of the open
// composition and scanning a save for its SMPTE-driven clips. The scan is a
// plain forward substring search over the text for a handful of element and
// attribute patterns, not an XML parser; whatever does not fit is skipped.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "arena/clip_timing.h"
#include "util/result.h"

namespace orvane::arena {

// The save named after the composition ("{name}.avc") in
// Documents/Resolume Arena/Compositions when it is an existing regular file
// (a symbolic link does not count). None when there is no home folder, no
// such file, or the name is not one plain file-name component: it comes from
// Arena over the network, so a name that is empty, "." or "..", or holds
// "/", "\" or a NUL never becomes a path.
std::optional<std::filesystem::path> default_compositions_folder(std::string_view composition_name);

// Saves larger than this are not read: Arena's saves of real shows are a few
// megabytes, and reading and scanning a huge file costs time and about twice
// its size in memory.
inline constexpr std::uint64_t kMaxSaveBytes = 64ull * 1024 * 1024;

// Reads the whole file and scans it (invalid UTF-8 replaced by U+FFFD). Only a
// regular file is read (nothing else is waited for), and only up to
// kMaxSaveBytes. The error is "Cannot read {path}: {e}" in the UI language,
// or the message that the save is too large.
Result<std::vector<ClipTiming>> read_avc(const std::filesystem::path& path);

// The SMPTE clips of every deck of a save, sorted by deck, column and layer
// (file order among equal keys). Never fails; an unnamed clip is called
// "(no name)" in the language current at scan time.
std::vector<ClipTiming> scan_avc(std::string_view text);

// The raw value of ` name="…"` in an element's text: the first match, up to
// the next double quote. None without a match or a closing quote.
std::optional<std::string_view> xml_attr(std::string_view element, std::string_view name);

// The first element "<tag …>" (through its ">") whose `name` attribute is
// exactly `required_name`, or the first one at all when none is required.
std::optional<std::string_view> find_xml_tag(std::string_view text, std::string_view tag,
                                             std::optional<std::string_view> required_name);

// Replaces &quot; &apos; &lt; &gt; and then &amp;, in that order, each over
// the whole text; nothing else is decoded (so "&amp;lt;" gives "&lt;").
std::string xml_unescape(std::string_view text);

}  // namespace orvane::arena
