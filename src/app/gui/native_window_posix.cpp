#include "app/gui/native_window.h"

namespace orvane {

// zenity's dialogs are separate programs and take no owner.
void* native_window(GLFWwindow*) { return nullptr; }

// GLFW on X11 loads no library that keeps a thread of its own.
void keep_controller_libraries_loaded() {}

}  // namespace orvane
