#pragma once

// How a failed check prints the updater's status: in words, with a failure's
// text, rather than the bytes of the value.

#include <ostream>

#include "platform/utf8_path.h"
#include "updater/update_status.h"

namespace orvane {

inline void PrintTo(const UpdateIdle&, std::ostream* os) { *os << "idle"; }
inline void PrintTo(const UpdateChecking&, std::ostream* os) { *os << "checking"; }
inline void PrintTo(const UpdateUpToDate&, std::ostream* os) { *os << "up to date"; }
inline void PrintTo(const UpdateDownloading& d, std::ostream* os) {
  *os << "downloading " << d.version << ": " << d.done << " of " << d.total;
}
inline void PrintTo(const UpdateReady& r, std::ostream* os) {
  *os << "ready " << r.version << ": " << utf8_of(r.installer);
}
inline void PrintTo(const UpdateFailed& f, std::ostream* os) { *os << "failed: " << f.text; }

}  // namespace orvane
