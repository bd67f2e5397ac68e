#pragma once

// Translated message builders: one per message site. Each builder formats the
// Traditional Chinese message from its own template (which is also the key of
// the translation tables) and returns the text for the current UI language:
//   Traditional Chinese: that message;
//   English: the builder's English text;
//   Simplified Chinese, Japanese, Korean, Vietnamese: the table's translation
//   of the template, filled with the texts each placeholder produced in the
//   Chinese message; without a usable translation Simplified Chinese falls
//   back to the Chinese message, the other three to the English text.
// Parameters are the message's values in the order their placeholders stand
// in the Chinese template. Builders never fail and may be called from any
// thread; each reads the language byte once.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace orvane {

// ---- English formatting functions used by three builders

// Input prefix (empty for LTC 1, "LTC 2 · " for LTC 2), "Timecode in: ", then
// the timecode as the caller wrote it (two digits per field and ";" before the
// frames when drop-frame).
std::string format_timecode_in_en(int input, std::string_view timecode);
// "✓ deck {} is live from Arena ({} SMPTE clips, {})" with the read time as
// local "%H:%M:%S".
std::string format_deck_live_en(std::int64_t deck, std::int64_t smpte_clips,
                                std::chrono::system_clock::time_point read_at);
// "Backups of “{}”, newest first"; a missing name reads tr("未命名", "Untitled").
std::string format_backups_title_en(std::optional<std::string_view> folder_name);

// The prefix of timecode input `input` in log lines: "" for LTC 1, "LTC 2 · "
// for LTC 2 (the same in every language).
std::string_view input_prefix(int input);

// ---- Worker and cue engines

std::string tr_format_log_clear_all(std::string_view why, std::string_view label);
std::string tr_format_log_clear_layer(std::string_view why, std::string_view label, std::int64_t layer);
// Fade seconds are written in the shortest form that reads back as the same
// float ("2", "1.5").
std::string tr_format_fade_in_note(float fade_in_seconds);
std::string tr_format_fade_out_note(float fade_out_seconds);
std::string tr_format_deck_list_not_loaded(std::string_view name, std::int64_t n);
std::string tr_format_deck_name_unknown(std::string_view name, std::int64_t n);
// deck_name: the deck number followed by its deck text (2「Intro」); next_label:
// the next cue's label.
std::string tr_format_early_deck_switch(std::int64_t left_ms, std::string_view deck_name,
                                        std::string_view next_label);
std::string tr_format_ltc_lost_backup_clip(std::int64_t layer, std::int64_t clip);
// After listening started again, the backup clip a loss put on was taken away.
std::string tr_format_backup_clip_taken_off(std::int64_t layer);
std::string tr_format_ltc_restored_clips(std::int64_t n);
// input: 1 or 2 (gives the input prefix); f: the fixed rate, g: the detected rate.
std::string tr_format_fps_mismatch(int input, std::int64_t f, std::int64_t g);
// timecode: the timecode's text, as format_timecode writes it.
std::string tr_format_timecode_in(int input, std::string_view timecode);
std::string tr_format_address_not_found(std::string_view host, std::int64_t port);
std::string tr_format_clips_back_to_smpte(std::int64_t n);
std::string tr_format_osc_send_failed(std::string_view e);
// The log-file line of a message that did not reach every target: osc its
// display text, e the failure.
std::string tr_format_osc_not_delivered(std::string_view osc, std::string_view e);
// The status line of an enabled extra target whose host is no IP address,
// said when the target list is made.
std::string tr_format_extra_target_not_address(std::string_view host);
// The input number gives both the prefix and {input}.
std::string tr_format_keep_playing_switched(int input, std::int64_t n);
std::string tr_format_keep_playing_read_failed(int input, std::string_view e);

// ---- Audio and WAV inputs

// Why open_audio_input refused, each a part of a sentence that begins in
// lower case in the languages that have case ("Could not open audio: {e}").
std::string tr_format_input_device_not_found(std::string_view name);
std::string tr_format_device_list_unreadable(std::string_view e);
std::string tr_format_device_config_unreadable(std::string_view e);
std::string tr_format_cannot_open_audio_input(std::string_view e);
std::string tr_format_cannot_start_audio_input(std::string_view e);
// f: the sample format's short name ("I8", "U16", "F64", ...).
std::string tr_format_unsupported_sample_format(std::string_view f);
// f: the WAV file name (name of the WAV source).
std::string tr_format_file_source(std::string_view f);
std::string tr_format_unsupported_wav_format(std::int64_t format, std::int64_t bits);
// rate in Hz, channels the channel count of a WAV header outside what a
// capture device gives.
std::string tr_format_unsupported_wav_rate(std::int64_t rate);
std::string tr_format_unsupported_wav_channels(std::int64_t channels);
// A WAV file whose data chunk claims more than the file holds: the seconds
// of sound it holds and those its header claims.
std::string tr_format_wav_shorter_than_header(double have_seconds, double claimed_seconds);

// ---- Files, settings and projects

std::string tr_format_cannot_read_file(std::string_view path, std::string_view e);
// size and max in megabytes: an Arena save over the limit of what is read.
std::string tr_format_save_too_large(std::int64_t size, std::int64_t max);
// size and max in megabytes: a show, settings or cue-list file over the limit
// of what is read.
std::string tr_format_file_too_large(std::int64_t size, std::int64_t max);
std::string tr_format_cannot_write_file(std::string_view path, std::string_view e);
// A project file whose name the settings cannot keep as text (not UTF-8 on
// Linux, a lone surrogate on Windows), refused where it would enter them.
std::string tr_format_name_not_storable(std::string_view path);
std::string tr_format_unreadable_project_file(std::string_view e);
std::string tr_format_not_json(std::string_view e);
std::string tr_format_unreadable_entry(std::string_view e);
std::string tr_format_settings_unreadable_defaults(std::string_view e);
std::string tr_format_imported_old_settings(std::int64_t n);
std::string tr_format_settings_backed_up_bad(std::string_view e);
// An unusable settings file was copied beside itself (path: the copy) before
// the defaults were used.
std::string tr_format_settings_unreadable_backed_up_as(std::string_view path, std::string_view e);
// An unusable settings file could not be copied (copy_error: why), so it is
// kept and not saved over.
std::string tr_format_settings_unreadable_not_backed_up(std::string_view copy_error, std::string_view e);
// A settings file that was not read at all (not a regular file, or too
// large), so neither copied nor saved over.
std::string tr_format_settings_not_read(std::string_view e);

// ---- Arena link

std::string tr_format_arena_not_json(std::string_view e);
std::string tr_format_cannot_resolve_host_error(std::string_view host, std::string_view e);
std::string tr_format_cannot_resolve_host(std::string_view host);
std::string tr_format_arena_webserver_unreachable(std::string_view host, std::int64_t port, std::string_view e);
std::string tr_format_request_send_failed(std::string_view e);
std::string tr_format_response_read_failed(std::string_view e);
// status: the whole first line of the answer as received.
std::string tr_format_arena_responded(std::string_view status);
std::string tr_format_reply_port_in_use(std::int64_t reply_port, std::string_view e);
std::string tr_format_arena_no_osc_reply(std::int64_t reply_port);
std::string tr_format_whole_column_label(std::int64_t first);
std::string tr_format_clear_when_ended_label(std::string_view label);

// ---- Application shell: start-up and listening

// The start-up summary line. fixed_fps: none for automatic (written as
// tr("自動偵測", "Auto detect")), else 24, 25 or 30; channel_index and
// ltc2_channel_index are indexes from 0 and are shown plus one; the LTC 2 part
// is written only when ltc2_channel_index is set.
std::string tr_format_startup_summary(std::string_view project, std::int64_t cues, std::string_view host,
                                      std::int64_t port, std::optional<std::uint32_t> fixed_fps,
                                      std::int64_t channel_index, std::optional<std::int64_t> ltc2_channel_index,
                                      std::int64_t deck_wait_ms, std::int64_t lookahead_frames);
// channel: the channel number as shown (index plus one).
std::string tr_format_ltc2_channel_suffix(std::int64_t channel);
std::string tr_format_log_file_open_failed(std::string_view e);
std::string tr_format_test_mode_file(std::string_view path);
std::string tr_format_project_file_missing(std::string_view path);
// The project path of the settings names a folder or a special file.
std::string tr_format_project_not_a_file(std::string_view path);
std::string tr_format_listening(std::string_view source, std::int64_t sample_rate, std::int64_t channels,
                                std::int64_t ch);
std::string tr_format_listening_ltc2(std::string_view device, std::int64_t ch2);
std::string tr_format_ltc2_channel(std::int64_t ch2);
std::string tr_format_audio_open_failed(std::string_view e);
std::string tr_format_ltc2_audio_failed(std::string_view e);
// A capture stream that delivered nothing for `seconds`: the reason of
// tr_format_audio_input_stopped.
std::string tr_format_no_audio_for(std::int64_t seconds);
// A source that stopped while listening, and the same source opened again.
// input: 2 for LTC 2 on its own device (the "LTC 2 · " prefix), 1 otherwise;
// name: the source's name; e: why it stopped.
std::string tr_format_audio_input_stopped(int input, std::string_view name, std::string_view e);
std::string tr_format_audio_input_back(int input, std::string_view name);
// A change made while an input was stopped: the new choice cannot be opened
// yet, and is opened by itself once it can be (`input` as above).
std::string tr_format_audio_input_not_yet(int input, std::string_view name, std::string_view e);
// The audio service kept a start or change waiting longer than `seconds`
// (the reason of tr_format_audio_open_failed).
std::string tr_format_audio_service_silent(std::int64_t seconds);
// A stream of source `name` that the audio service did not let go within
// `seconds` is left to it (input as above); listening_goes_on: while the
// program listens on (to this source, opened anew, or another choice).
std::string tr_format_audio_left(int input, std::string_view name, std::int64_t seconds, bool listening_goes_on);

// ---- Application shell: files, backups and imports

std::string tr_format_settings_save_failed(std::string_view e);
std::string tr_format_auto_backup_failed(std::string_view e);
std::string tr_format_saved(std::string_view path);
std::string tr_format_save_failed(std::string_view e);
std::string tr_format_open_failed(std::string_view e);
std::string tr_format_opened_project(std::string_view path, std::int64_t cues);
std::string tr_format_unsaved_changes(std::string_view name);
std::string tr_format_write_failed(std::string_view e);
std::string tr_format_read_file_failed(std::string_view e);
// The question before a save replaces another file of that name.
std::string tr_format_replace_file(std::string_view name);
std::string tr_format_exported_to(std::string_view path);
// n: the cues of a list just read whose id an earlier cue already had.
std::string tr_format_duplicate_cue_ids(std::int64_t n);
std::string tr_format_imported_cues(std::int64_t n);
std::string tr_format_import_failed(std::string_view e);
std::string tr_format_filled_end_times(std::int64_t n);
std::string tr_format_added_cues_from_save(std::int64_t n);
// folder_name: the project's backup folder name, none without a project
// (written as tr("未命名", "Untitled")).
std::string tr_format_backups_title(std::optional<std::string_view> folder_name);
std::string tr_format_cue_count(std::int64_t cues);
// label: the backup's display label (backup_label), the same in every language.
std::string tr_format_restored_backup(std::string_view label);
std::string tr_format_restore_failed(std::string_view e);
std::string tr_format_deck_list_read_failed(std::string_view e);
// The names are joined with "、" in every language.
std::string tr_format_decks_read(std::int64_t count, std::span<const std::string> names);
std::string tr_format_duplicate_deck_names(std::span<const std::string> names);

// ---- Cue table, status and settings panels

std::string tr_format_edit_hint(std::string_view hint);
std::string tr_format_layers_clear_each(std::int64_t count);
std::string tr_format_layer_ends(std::int64_t layer, std::string_view end_time);
std::string tr_format_number_only(std::int64_t deck);
std::string tr_format_deck_name_missing_in_arena(std::string_view name, std::int64_t deck);
std::string tr_format_deck_by_name_hint(std::string_view name);
std::string tr_format_undo_tooltip(std::string_view shortcut);
std::string tr_format_redo_tooltip(std::string_view shortcut);
std::string tr_format_no_timecode_for(std::int64_t ms);
std::string tr_format_ltc2_no_timecode(std::int64_t ms);
std::string tr_format_fps_set_receiving(std::int64_t f, std::int64_t g);
std::string tr_format_frames_beyond_fps(std::int64_t bad, std::int64_t f);
std::string tr_format_frames_early(std::int64_t n);
std::string tr_format_frames_late(std::int64_t n);
std::string tr_format_channel(std::int64_t channel);
std::string tr_format_channel_missing(std::int64_t channel);
// The two sites of the WAV file label: the audio input section ("檔案：{name}")
// and the second input ("檔案：{f}"). Each finds its own key's translation.
enum class FileLabelKey : std::uint8_t { Name, F };
std::string tr_format_file_label(FileLabelKey key, std::string_view file_name);
std::string tr_format_not_connected_suffix(std::string_view device);
std::string tr_format_system_default_named(std::string_view device);
std::string tr_format_device_channels(std::string_view device, std::int64_t channels);
std::string tr_format_more_targets(std::int64_t extra);
// The names are joined with a line break in every language.
std::string tr_format_also_sending_to(std::span<const std::string> names);
std::string tr_format_log_files_hint(std::int64_t kept);
std::string tr_format_deck_names_hint(std::string_view short_text);
std::string tr_format_deck_names_read_hint(std::int64_t count);

// ---- Cues from an Arena save

// read_at is written as local "%H:%M:%S" in every language.
std::string tr_format_deck_live_from_arena(std::int64_t deck, std::int64_t smpte_clips,
                                           std::chrono::system_clock::time_point read_at);
std::string tr_format_save_suffix(std::string_view base);
std::string tr_format_live_suffix(std::string_view base);
std::string tr_format_add_to_cue_list(std::int64_t n);
std::string tr_format_fill_end_times_button(std::int64_t n);
std::string tr_format_save_time_live_deck(std::string_view t, std::int64_t d);
std::string tr_format_save_time_saved_only(std::string_view t);
std::string tr_format_arena_other_composition(std::string_view name);
std::string tr_format_live_read_failed(std::string_view e);
// The Chinese message joins the clips with "、", the English text with ", ".
std::string tr_format_skipped_no_length(std::span<const std::string> clips);
std::string tr_format_unsaved_smpte_changes(std::int64_t deck);
std::string tr_format_smpte_added_in_arena(std::int64_t column, std::int64_t layer, std::string_view clip);
std::string tr_format_smpte_removed_in_arena(std::int64_t column, std::int64_t layer, std::string_view clip);
std::string tr_format_preview_count(std::int64_t n, std::int64_t fps);
std::string tr_format_ends_at(std::string_view t);
std::string tr_format_layer_slot(std::int64_t layer, std::int64_t slot);
std::string tr_format_already_in_list(std::string_view label);

// ---- Software update

std::string tr_format_update_button(std::string_view version);
std::string tr_format_current_version(std::string_view cur);
std::string tr_format_downloading_version(std::string_view version);
std::string tr_format_version_ready(std::string_view version);
std::string tr_format_installing_version(std::string_view version);
std::string tr_format_update_failed(std::string_view d);
std::string tr_format_no_write_permission(std::string_view dir);

}  // namespace orvane
