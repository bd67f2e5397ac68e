#pragma once

// The GLFW window as the window system names it, for the platform layer
// (the owner of the file dialogs): an HWND on Windows; none elsewhere.

struct GLFWwindow;

namespace orvane {

void* native_window(GLFWwindow* window);

}  // namespace orvane
