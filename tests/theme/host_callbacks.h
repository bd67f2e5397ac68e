#pragma once

// The program's GUI host's own window callbacks, through which a test
// reports input as the window system reports it: taken from the window
// whose context is current (the host's, while it builds the application or
// a frame).

#include <GLFW/glfw3.h>

namespace orvane::test {

class HostCallbacks {
 public:
  HostCallbacks() : window_(glfwGetCurrentContext()) {
    key_ = glfwSetKeyCallback(window_, nullptr);
    glfwSetKeyCallback(window_, key_);
    char_ = glfwSetCharCallback(window_, nullptr);
    glfwSetCharCallback(window_, char_);
    button_ = glfwSetMouseButtonCallback(window_, nullptr);
    glfwSetMouseButtonCallback(window_, button_);
    move_ = glfwSetCursorPosCallback(window_, nullptr);
    glfwSetCursorPosCallback(window_, move_);
  }

  GLFWwindow* window() const { return window_; }
  // A GLFW key pressed or released.
  void key(int key, bool down) const { key_(window_, key, 0, down ? GLFW_PRESS : GLFW_RELEASE, 0); }
  // A character typed (a Unicode code point).
  void character(unsigned int c) const { char_(window_, c); }
  // A mouse button (0 the left) pressed or released.
  void button(int button, bool down) const { button_(window_, button, down ? GLFW_PRESS : GLFW_RELEASE, 0); }
  // The pointer moved to (x, y) of the window, in window units.
  void move(double x, double y) const { move_(window_, x, y); }

 private:
  GLFWwindow* window_;
  GLFWkeyfun key_ = nullptr;
  GLFWcharfun char_ = nullptr;
  GLFWmousebuttonfun button_ = nullptr;
  GLFWcursorposfun move_ = nullptr;
};

}  // namespace orvane::test
