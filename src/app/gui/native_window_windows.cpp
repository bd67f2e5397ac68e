/*
 * Gives the Win32 window handle of a GLFW window, through GLFW's native access.
 */
#include "app/gui/native_window.h"

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>

namespace orvane {

void* native_window(GLFWwindow* window) { return glfwGetWin32Window(window); }

}  // namespace orvane
