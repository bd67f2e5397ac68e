#pragma once

// The GLFW window as the window system names it, for the platform layer
// (the owner of the file dialogs): an HWND on Windows; none elsewhere.

struct GLFWwindow;

namespace orvane {

void* native_window(GLFWwindow* window);

// Keeps the system's game-controller libraries that GLFW loaded as it
// started (on Windows: XInput and DirectInput) in the process until it ends,
// so that GLFW's end does not unload them. XInput may keep a thread of its
// own polling the controllers; unloaded under it, that thread runs into
// freed code and the process faults as it ends (seen under wine). Nothing
// elsewhere. Call after glfwInit.
void keep_controller_libraries_loaded();

}  // namespace orvane
