#include "panels/audio_input_panel.h"

#include "panels/placeholder.h"

namespace orvane {

void audio_input_row(AppState&, bool) { panel_placeholder("ltc1-row", ImVec2(ImGui::GetContentRegionAvail().x, 30.0f)); }
void input_settings(AppState&) { panel_placeholder("ltc2-row", ImVec2(ImGui::GetContentRegionAvail().x, 30.0f)); }
void listen_button(AppState&, bool) { panel_placeholder("listen", ImVec2(96.0f, 30.0f)); }

}  // namespace orvane
