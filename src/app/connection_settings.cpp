/*
 * Applies edits of the connection settings. Each one updates AppState, sends the matching worker
 * command and stamps the settings. It also formats the summary of the extra Arena targets.
 */
#include "app/connection_settings.h"

#include "app/ip_literal.h"
#include "util/utf8.h"

namespace orvane {

void set_frame_rate(AppState& app, FpsMode fps) {
  app.settings.fps = fps;
  send_to_worker(app, WorkerCommand::FrameRate{fixed_frame_rate(fps)});
  mark_settings_changed(app);
  // The decoders take their nominal rate from the setting.
  restart_listening(app);
}

void arena_host_edited(AppState& app) { mark_settings_changed(app); }

void arena_host_left(AppState& app) {
  // Sends the stored host with the current port; the host text is not trimmed here.
  send_to_worker(app, WorkerCommand::ArenaTarget{app.settings.host, app.settings.port});
  start_deck_list_read(app, false);
}

void set_arena_port(AppState& app, std::uint16_t port) {
  app.settings.port = port;
  send_to_worker(app, WorkerCommand::ArenaTarget{app.settings.host, app.settings.port});
  mark_settings_changed(app);
}

void set_auto_trigger(AppState& app, bool armed) {
  app.settings.opts.armed = armed;
  push_options(app);
}

bool target_needs_ip(const Target& target) {
  return !trim_unicode(target.host).empty() && !is_ip_literal(target.host);
}

// A disabled target, or one whose host is a name rather than an IP literal, is left out of sending
// and out of the summary.
bool target_in_use(const Target& target) { return target.enabled && is_ip_literal(target.host); }

std::string target_line(const Target& target) {
  const std::string_view name = trim_unicode(target.name);
  const std::string port = std::to_string(target.port);
  // The named form trims the host, while the nameless form uses it as stored.
  if (!name.empty()) return std::string(name) + "  " + std::string(trim_unicode(target.host)) + ":" + port;
  return target.host + ":" + port;
}

std::vector<std::string> targets_in_use(const std::vector<Target>& targets) {
  std::vector<std::string> lines;
  for (const Target& t : targets) {
    if (target_in_use(t)) lines.push_back(target_line(t));
  }
  return lines;
}

Target new_extra_target() { return Target{true, "", 7000, ""}; }

}  // namespace orvane
