#pragma once

#include <string>
#include <sys/types.h>

namespace orvane::test {

// A private X server for tests that open windows: Xvfb started on a display
// number it picks itself (-displayfd), stopped by its pid, with one screen of
// the given size.
class Xvfb {
 public:
  explicit Xvfb(int width = 1400, int height = 1000);
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  bool running() const { return pid_ > 0; }
  // The DISPLAY value, such as ":12"; empty when Xvfb did not start.
  const std::string& display() const { return display_; }
  // Why it did not start.
  const std::string& error() const { return error_; }

  // Replaces the server's resource database (what xrdb loads, such as
  // "Xft.dpi:\t192\n"), which clients read when they connect.
  bool set_resources(const std::string& resources) const;

 private:
  pid_t pid_ = -1;
  std::string display_;
  std::string error_;
};

}  // namespace orvane::test
