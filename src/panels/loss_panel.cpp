#include "panels/loss_panel.h"

namespace orvane {

void loss_action_editor(Options&, float, bool&, const std::string&) {}
void recover_action_editor(Options&, float, bool&, const std::string&) {}

}  // namespace orvane
