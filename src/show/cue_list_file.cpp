/*
 * Turns a cue list into the file's JSON text and reads such text back into cues. Import parses the
 * whole text into a value tree first, then reads each element as a cue. It replaces the cue's id
 * and turns a zero deck, layer or column into 1, and sorts the list by time at the end. The first
 * unreadable element ends the import with a translated message.
 */
#include "show/cue_list_file.h"

#include "i18n/messages.h"
#include "i18n/tr.h"
#include "json/reader.h"
#include "json/value.h"
#include "json/writer.h"

namespace orvane {

std::string export_cues_json(const std::vector<Cue>& cues) {
  json::Writer w(true);
  write_json(w, cues);
  return w.take();
}

Result<std::vector<Cue>> import_cue_array(std::string_view text) {
  auto parsed = json::parse(text);
  if (!parsed.ok()) return fail(tr_format_not_json(parsed.error().text()));
  if (!parsed->is_array()) {
    return fail(std::string(tr("格式不對：最外層要是陣列", "Wrong format: top level must be an array")));
  }
  std::vector<Cue> cues;
  cues.reserve(parsed->as_array().size());
  for (const json::Value& element : parsed->as_array()) {
    auto cue = json::read_from_value<Cue>(element, read_cue);
    if (!cue.ok()) return fail(tr_format_unreadable_entry(cue.error().text()));
    Cue c = std::move(*cue);
    // Ids from the file are always replaced, so importing the same file twice cannot create
    // duplicate ids.
    c.id = new_cue_id();
    if (c.deck == 0) c.deck = 1;
    if (c.layer == 0) c.layer = 1;
    if (c.column == 0) c.column = 1;
    cues.push_back(std::move(c));
  }
  // The file's order survives only among cues with equal time values.
  sort_cues(cues);
  return cues;
}

}  // namespace orvane
