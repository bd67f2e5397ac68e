/*
 * Opens an address by starting xdg-open detached, with the address as its one argument.
 */
#include "platform/web_page.h"

#include "platform/detached_process.h"

namespace orvane {

Status<std::string> open_web_page(const std::string& address) {
  return start_detached("xdg-open", {address}, true);
}

}  // namespace orvane
