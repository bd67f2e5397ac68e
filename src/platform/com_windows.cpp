/*
 * Calls CoUninitialize only when CoInitializeEx succeeded, while a thread already in the other
 * model still counts as usable.
 */
#include "platform/com_windows.h"

#include <windows.h>
#include <objbase.h>

namespace orvane {

ComScope::ComScope(unsigned long flags) : result_(::CoInitializeEx(nullptr, flags)) {}

ComScope::~ComScope() {
  if (SUCCEEDED(result_)) ::CoUninitialize();
}

bool ComScope::usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

}  // namespace orvane
