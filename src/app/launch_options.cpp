/*
 * Turns the arguments into launch options, with no value checks. A bad command line leads to the
 * usage text on standard error and exit status 2.
 */
#include "app/launch_options.h"

#include <cstdlib>

#include "platform/error_output.h"
#include "platform/utf8_path.h"

namespace orvane {

std::string_view usage_text() {
  return "用法:tessmar [--wav 檔案.wav] [--settings 設定.json] [--listen]\n"
         "  --wav       用 wav 檔當 LTC 輸入(排練/測試,不碰音訊裝置)\n"
         "  --settings  設定檔換位置(測試用)\n"
         "  --listen    一開就開始監聽\n";
}

std::optional<LaunchOptions> parse_command_line(std::span<const std::string> args) {
  LaunchOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--settings" || arg == "--wav") {
      if (i + 1 >= args.size()) return std::nullopt;
      // The ternary picks the field to fill, so a repeated option overwrites the earlier value.
      std::filesystem::path value = path_from_utf8(args[++i]);
      (arg == "--settings" ? options.settings_file : options.wav_path) = std::move(value);
    } else if (arg == "--listen") {
      options.listen = true;
    } else {
      return std::nullopt;
    }
  }
  return options;
}

void print_usage() {
  write_error_text(usage_text());
  std::exit(2);
}

}  // namespace orvane
