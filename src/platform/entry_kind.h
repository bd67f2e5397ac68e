#pragma once

#include <filesystem>

#include "util/result.h"

namespace orvane {

// What stands at a path itself.
enum class EntryKind {
  Missing,
  File,
  Folder,
  // A name that stands for another: a symbolic link, and on Windows every
  // reparse point marked as a name surrogate (junctions and mount points
  // too). Cloud placeholders and other reparse points that are the file or
  // folder itself count as File or Folder.
  Link,
  Other,  // a device, a pipe, a socket
};

// What is at `path`, without following a link there: the one answer to "is
// this a link" (MinGW's std::filesystem follows links and junctions where it
// should not). The errno value when the entry cannot be looked at; a path
// whose folder is missing is Missing.
Result<EntryKind, int> entry_kind(const std::filesystem::path& path);

}  // namespace orvane
