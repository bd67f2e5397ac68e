#include "platform/loaded_modules.h"

namespace orvane {

void keep_modules_loaded(std::string_view) {}

}  // namespace orvane
