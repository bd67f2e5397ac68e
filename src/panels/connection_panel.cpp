#include "panels/connection_panel.h"

#include "panels/placeholder.h"

namespace orvane {

void connection_row(AppState&, bool) { panel_placeholder("connection", ImVec2(ImGui::GetContentRegionAvail().x, 30.0f)); }
void auto_trigger_switch(AppState&) { panel_placeholder("auto-trigger", ImVec2(240.0f, 40.0f)); }
void extra_targets_editor(std::vector<Target>&, bool&) {}

}  // namespace orvane
