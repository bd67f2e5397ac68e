/*
 * Turns file errors from the system layer into text in the UI language. Fixed reasons go through
 * tr, a size error goes through the file-too-large formatter, and a plain system error uses the
 * system's own text.
 */
#include "i18n/system_texts.h"

#include <cstdint>

#include "i18n/messages.h"
#include "i18n/tr.h"

namespace orvane {

std::string regular_file_error_text(const RegularFileError& error) {
  switch (error.kind) {
    case RegularFileError::Kind::NotRegular:
      return std::string(tr("不是一般檔案", "Not a regular file"));
    case RegularFileError::Kind::TooLarge: {
      constexpr std::uint64_t kMegabyte = 1024 * 1024;
      // The size rounds up and the limit rounds down to whole MiB. A size of 1048577 bytes shows
      // 2, and a 1.5 MiB limit shows 1.
      return tr_format_file_too_large(static_cast<std::int64_t>((error.size + kMegabyte - 1) / kMegabyte),
                                      static_cast<std::int64_t>(error.limit / kMegabyte));
    }
    case RegularFileError::Kind::System:
      break;
  }
  return system_error_text(error.err);
}

std::string file_write_error_text(const FileWriteError& error) {
  if (error.kind == FileWriteError::Kind::ReadOnly) return std::string(tr("檔案是唯讀的", "File is read-only"));
  return error.text;
}

}  // namespace orvane
