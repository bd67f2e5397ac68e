/*
 * Holds the dialogs' owner window in an atomic pointer, written and read from any thread.
 */
#include "platform/file_dialog.h"

#include <atomic>

namespace orvane {

namespace {
std::atomic<void*> g_owner{nullptr};
}  // namespace

void set_file_dialog_owner(void* window) { g_owner = window; }

void* file_dialog_owner() { return g_owner; }

}  // namespace orvane
