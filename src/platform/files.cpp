#include "platform/files.h"

#include <system_error>

namespace orvane {

std::string system_error_text(int err) { return std::generic_category().message(err); }

}  // namespace orvane
