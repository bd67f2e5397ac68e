#pragma once

// What the system layer reports (an error kind, the system's own text),
// worded in the UI language for the program's messages.

#include <string>

#include "platform/file_io.h"
#include "platform/files.h"

namespace orvane {

// Why a file was not read, as the {e} of a message in the UI language: the
// system's text, "Not a regular file", or the size against the limit.
std::string regular_file_error_text(const RegularFileError& error);

// Why a file was not written, as the {e} of a message in the UI language:
// the system's text, or "File is read-only".
std::string file_write_error_text(const FileWriteError& error);

}  // namespace orvane
