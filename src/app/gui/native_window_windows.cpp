#include "app/gui/native_window.h"

#include <windows.h>

#include <initializer_list>

#include <GLFW/glfw3.h>
#define GLFW_EXPOSE_NATIVE_WIN32
#include <GLFW/glfw3native.h>

namespace orvane {

void* native_window(GLFWwindow* window) { return glfwGetWin32Window(window); }

void keep_controller_libraries_loaded() {
  // The libraries GLFW tries for the controllers; only those it loaded are
  // found, and pinned: no FreeLibrary unloads them after this.
  for (const wchar_t* name : {L"xinput1_4.dll", L"xinput1_3.dll", L"xinput9_1_0.dll", L"xinput1_2.dll",
                              L"xinput1_1.dll", L"dinput8.dll"}) {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN, name, &module);
  }
}

}  // namespace orvane
