#include "app/gui/native_window.h"

namespace orvane {

// zenity's dialogs are separate programs and take no owner.
void* native_window(GLFWwindow*) { return nullptr; }

}  // namespace orvane
