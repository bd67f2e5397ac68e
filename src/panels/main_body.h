#pragma once

// The main window's body, top to bottom: the menu row (the File, Settings and
// Help menus, the project title with its save state, and the top bar), the
// transport with the big timecode readouts and the auto-trigger switch, the
// input card or a level meter, the cue area and the status log.

#include <imgui.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "theme/fonts.h"
#include "theme/theme.h"
#include "worker/commands.h"

namespace orvane {

void main_body(AppState& app, const WorkerStatus& status, bool listening);

// The big timecode texts of the transport, laid out in the timecode font.
struct TimecodeText {
  std::string text;
  Rgba colour;
  FontId font;
  ImVec2 size;
};
std::vector<TimecodeText> timecode_texts(const WorkerStatus& status, std::size_t count, bool shown, float size);

// The menu row; hands the show lock and the rest on to the top bar.
void menu_bar(AppState& app, bool locked, const WorkerStatus& status, bool listening);

// The menus' contents; they only push menu commands.
void file_menu(bool locked, const std::vector<std::filesystem::path>& recent);
void recent_menu(const std::vector<std::filesystem::path>& recent);
void settings_menu();
void help_menu();

// The framed area that hosts the cue table, `height` points high.
void cue_area(AppState& app, const WorkerStatus& status, float height);

}  // namespace orvane
