/*
 * Takes the results of the device-list and deck-list jobs, each polled once per frame, and starts
 * the timed deck-list reads. A poll that finds nothing keeps its job, so the next frame polls it
 * again. A poll that finds a value or a dead job drops it. A deck-list result goes to
 * deck_list_read on success and to deck_list_failed otherwise.
 */
#include "app/job_results.h"

#include <chrono>

#include "app/app_state.h"
#include "i18n/messages.h"
#include "util/utf8.h"

namespace orvane {
namespace {

bool any_cue_names_a_deck(const AppState& app) {
  for (const Cue& cue : app.settings.cues) {
    if (!trim_unicode(cue.deckName).empty()) return true;
  }
  return false;
}

// The live deck is the first selected one and takes the clip list with it; with none selected it
// stays reset. The arena revision is raised on every successful read.
void deck_list_read(AppState& app, arena::DeckList list, bool verbose) {
  app.composition_name = std::move(list.composition_name);
  app.arena_live_deck.reset();
  for (const arena::ArenaDeck& deck : list.decks) {
    if (!deck.selected) continue;
    app.arena_live_deck.emplace(deck.number, std::move(list.smpte_clips));
    break;
  }
  auto [names, duplicates] = arena::duplicate_names(list.decks);
  send_to_worker(app, WorkerCommand::DeckNames{std::move(names)});
  // Decks differ in count, or by number, selected mark or name at a position.
  if (verbose || list.decks != app.arena_decks) {
    std::vector<std::string> entries;
    entries.reserve(list.decks.size());
    for (const arena::ArenaDeck& deck : list.decks) entries.push_back(std::to_string(deck.number) + " " + deck.name);
    log_status(app, tr_format_decks_read(static_cast<std::int64_t>(list.decks.size()), entries), false);
  }
  if (!duplicates.empty()) log_status(app, tr_format_duplicate_deck_names(duplicates), true);
  app.arena_decks = std::move(list.decks);
  app.deck_list_error.reset();
  ++app.arena_revision;
}

// Only a verbose read, or a change of error while some cue names a deck, is logged, so the same
// failure repeated each 30 s is reported once.
void deck_list_failed(AppState& app, std::string error, bool verbose) {
  if (verbose || (any_cue_names_a_deck(app) && app.deck_list_error != error)) {
    log_status(app, tr_format_deck_list_read_failed(error), true);
  }
  app.deck_list_error = std::move(error);
}

}  // namespace

void poll_device_list(AppState& app) {
  if (!app.device_list_job) return;
  std::vector<InputDevice> devices;
  const RecvStatus status = app.device_list_job->try_recv(devices);
  if (status == RecvStatus::Value) {
    app.input_devices = std::move(devices);
    app.device_list_job.reset();
  } else if (status == RecvStatus::Disconnected) {
    app.device_list_job.reset();
  }
}

void poll_deck_list(AppState& app) {
  if (!app.deck_list_job) return;
  const bool verbose = app.deck_list_verbose;
  arena::JobMessage<arena::DeckList> message;
  const RecvStatus status = app.deck_list_job->try_recv(message);
  // The job and its verbose flag are dropped before the outcome is handled, so a failure too ends
  // the read.
  if (status == RecvStatus::Empty || status == RecvStatus::Timeout) return;
  app.deck_list_job.reset();
  app.deck_list_verbose = false;
  // A job that ended without sending a message counts as a stopped reader thread.
  if (status == RecvStatus::Disconnected || !message) {
    deck_list_failed(app, std::string(tr("讀取 deck 清單的執行緒中斷了", "The deck-list reader thread stopped")),
                     verbose);
    return;
  }
  if (message->ok()) {
    deck_list_read(app, std::move(**message), verbose);
  } else {
    deck_list_failed(app, std::move(*message).error(), verbose);
  }
}

void periodic_deck_list_read(AppState& app) {
  if (!is_listening(app)) return;
  // With no request yet, a read starts at once.
  if (app.deck_list_requested_at && app.now() - *app.deck_list_requested_at <= std::chrono::seconds(30)) return;
  start_deck_list_read(app, false);
}

}  // namespace orvane
