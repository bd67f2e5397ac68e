// The program's entry point: the command line, the window and the GUI loop.

#include <string>
#include <vector>

#include "app/gui/app_window.h"
#include "app/gui/gui_host.h"
#include "app/launch_options.h"
#include "platform/error_output.h"
#include "platform/paths.h"
#include "platform/sound_server.h"

int main(int argc, char** argv) {
  using namespace orvane;
  // Before anything is written: on Windows the program is a windowed one,
  // with no standard error until it takes the console it was started from.
  set_up_error_output();
  // Before any thread: it sets the environment the sound server's client
  // library reads.
  sound_server_without_shared_memory();
  const std::vector<std::string> args = program_arguments(argc, argv);
  std::optional<LaunchOptions> launch = parse_command_line(args);
  if (!launch) print_usage();

  WindowOptions window;
  window.title = "Orvane";
  window.width = 1240;
  window.height = 840;
  window.min_width = 870;
  window.min_height = 480;
  window.icon = decode_window_icon();

  Status<std::string> result =
      run_gui(window, [&launch](WindowHost& host) { return create_app(host, std::move(*launch)); });
  if (!result) {
    write_error_text("Error: " + result.error() + "\n");
    return 1;
  }
  return 0;
}
