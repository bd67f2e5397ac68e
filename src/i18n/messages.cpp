/*
 * Builds the program's user-facing messages in the current language from a table of sites, each
 * pairing a Traditional Chinese template (also the translation-table key) with an English one. A
 * builder first turns its numbers into text. build then reads current_language() once and hands
 * choose the Chinese fill and a lambda that makes the English fill. choose returns the Chinese
 * text, the English text, or a translation retargeted from the key. When no translation fits, it
 * falls back to Chinese or English. message_catalogue exposes the same sites, copied once in
 * kCatalogue order.
 */
#include "i18n/messages.h"

#include <charconv>
#include <initializer_list>
#include <utility>
#include <vector>

#include "i18n/catalogue.h"
#include "i18n/retarget.h"
#include "i18n/tr.h"
#include "platform/local_time.h"

namespace orvane {

namespace {

using Site = MessageSite;

// ---- The message sites: builder, Traditional Chinese key, English template.
// The keys are the keys of the translation tables, byte for byte.

constexpr Site kLogClearAll{"tr_format_log_clear_all", "[{why}] {label} → 清除",
                           "[{why}] {label} → clear"};
// Builder arguments follow the key's placeholders in order: here why, label, then the layer as
// text from num. For example, why "x", label "Intro" and layer 3 give "[x] Intro → clear layer 3"
// in English.
constexpr Site kLogClearLayer{"tr_format_log_clear_layer", "[{why}] {label} → 清除 layer {layer}",
                             "[{why}] {label} → clear layer {layer}"};
constexpr Site kFadeInNote{"tr_format_fade_in_note", "（淡入 {}s）",
                          " (fade in {}s)"};
constexpr Site kFadeOutNote{"tr_format_fade_out_note", "淡出 {fade_out}s",
                           "fade out {fade_out}s"};
// The key puts {name} before {n} and the English template puts {n} first. format_english places
// named values by name, so the single argument order {name, n} fills both. For example, "Main" and
// 2 give "Arena deck list not loaded yet; using deck 2 for "Main"".
constexpr Site kDeckListNotLoaded{"tr_format_deck_list_not_loaded", "還沒讀到 Arena 的 deck 清單，「{name}」先用編號 {n}",
                                 "Arena deck list not loaded yet; using deck {n} for \"{name}\""};
constexpr Site kDeckNameUnknown{"tr_format_deck_name_unknown", "Arena 裡找不到名為「{name}」的 deck，改用編號 {n}",
                               "No deck named \"{name}\" in Arena; using deck {n}"};
// Named {left} and {deck_name} are mixed with a positional {} that takes the next cue's label. The
// builder passes them as {left, deck_name, next_label}, the key's own order.
constexpr Site kEarlyDeckSwitch{"tr_format_early_deck_switch", "[LTC] 提早 {left}ms 切到 deck {deck_name}（下一個 cue {}）",
                               "[LTC] deck {deck_name} selected {left}ms early (next: {})"};
constexpr Site kLtcLostBackupClip{"tr_format_ltc_lost_backup_clip", "LTC 中斷 → 清除全部，改播備用畫面 layer {l} 第 {c} 格",
                                 "LTC lost → clear all, backup clip layer {l} slot {c}"};
constexpr Site kBackupClipTakenOff{"tr_format_backup_clip_taken_off", "重新監聽 → 拿掉 layer {l} 的備用畫面",
                                  "Listening again → backup clip taken off layer {l}"};
constexpr Site kLtcRestoredClips{"tr_format_ltc_restored_clips", "LTC 恢復 → {n} 個 clip 切回 SMPTE",
                                "LTC restored → {n} clip(s) back to SMPTE"};
// The leading {} takes input_prefix(input): empty for every input but 2, and "LTC 2 · " for input
// 2, which is the same literal in every language. The fps values fill {f} and {g}.
constexpr Site kFpsMismatch{"tr_format_fps_mismatch", "{}影格率不符：設定 {f} fps，收到的 LTC 是 {g} fps（cue 會在錯的時間觸發）",
                           "{}Frame rate mismatch: set to {f} fps, incoming LTC is {g} fps (cues will fire at the wrong time)"};
// The English text of this site is written by format_timecode_in_en rather than filled from this
// template. The template records what that function writes, so a change to one needs the same
// change in the other.
constexpr Site kTimecodeIn{"tr_format_timecode_in", "{}收到時間碼 {}",
                          "{}Timecode in: {}"};
constexpr Site kAddressNotFound{"tr_format_address_not_found", "找不到位址 {host}:{port}",
                               "Address not found: {host}:{port}"};
constexpr Site kClipsBackToSmpte{"tr_format_clips_back_to_smpte", "{n} 個 clip 切回 SMPTE",
                                "{n} clip(s) back to SMPTE"};
constexpr Site kOscSendFailed{"tr_format_osc_send_failed", "OSC 送出失敗：{e}",
                             "OSC send failed: {e}"};
constexpr Site kOscNotDelivered{"tr_format_osc_not_delivered", "OSC 沒送到：{osc}（{e}）",
                               "OSC not delivered: {osc} ({e})"};
constexpr Site kExtraTargetNotAddress{"tr_format_extra_target_not_address",
                                     "其他 Arena「{host}」不是 IP 位址，不會送任何東西給它",
                                     "Other Arena \"{host}\" is not an IP address: nothing is sent to it"};
// {input} gets the input number as digits, and the leading {} gets its prefix. For example, input
// 2 with n 4 gives "LTC 2 · Keep playing: 4 SMPTE 2 clip(s) switched to Timeline".
constexpr Site kKeepPlayingSwitched{"tr_format_keep_playing_switched", "{}繼續播放：{n} 個 SMPTE {input} clip 改用 Timeline",
                                   "{}Keep playing: {n} SMPTE {input} clip(s) switched to Timeline"};
constexpr Site kKeepPlayingReadFailed{"tr_format_keep_playing_read_failed", "{}繼續播放：讀不到 Arena 目前在播的 clip（{e}）",
                                     "{}Keep playing: can't read Arena's playing clips ({e})"};
constexpr Site kInputDeviceNotFound{"tr_format_input_device_not_found", "找不到輸入裝置「{name}」（拔掉了？）",
                                   "input device \"{name}\" not found (unplugged?)"};
constexpr Site kDeviceConfigUnreadable{"tr_format_device_config_unreadable", "讀不到裝置設定：{e}",
                                      "cannot read device config: {e}"};
constexpr Site kCannotOpenAudioInput{"tr_format_cannot_open_audio_input", "開不了音訊輸入：{e}",
                                    "cannot open audio input: {e}"};
constexpr Site kCannotStartAudioInput{"tr_format_cannot_start_audio_input", "音訊輸入無法開始：{e}",
                                     "cannot start audio input: {e}"};
constexpr Site kDeviceListUnreadable{"tr_format_device_list_unreadable", "讀不到裝置清單：{e}",
                                    "cannot read the device list: {e}"};
constexpr Site kUnsupportedSampleFormat{"tr_format_unsupported_sample_format", "不支援的取樣格式：{f:?}",
                                       "unsupported sample format: {f:?}"};
constexpr Site kFileSource{"tr_format_file_source", "檔案：{f}",
                          "File: {f}"};
constexpr Site kUnsupportedWavFormat{"tr_format_unsupported_wav_format", "不支援的 wav 格式（format {format}，{bits} bit）",
                                    "Unsupported wav format (format {format}, {bits} bit)"};
constexpr Site kUnsupportedWavRate{"tr_format_unsupported_wav_rate", "不支援的 wav 取樣率（{rate} Hz）",
                                  "Unsupported wav sample rate ({rate} Hz)"};
constexpr Site kUnsupportedWavChannels{"tr_format_unsupported_wav_channels", "不支援的 wav 聲道數（{channels}）",
                                      "Unsupported wav channel count ({channels})"};
constexpr Site kWavShorterThanHeader{"tr_format_wav_shorter_than_header", "wav 檔比標頭寫的短（只有 {have} 秒，標頭寫 {claimed} 秒），只播放檔案裡有的部分",
                                    "The wav file is shorter than its header says ({have} s of {claimed} s); playing what is there"};
// This has the "Cannot read {path}: {e}" wording that read_avc's error is described with. The path
// fills the positional {} and the error text fills {e}.
constexpr Site kCannotReadFile{"tr_format_cannot_read_file", "讀不到 {}：{e}",
                              "Cannot read {}: {e}"};
// Neither builder of the two size sites converts units: size and max go through num as given. The
// caller must therefore pass megabytes for the "MB" in the text to hold.
constexpr Site kFileTooLarge{"tr_format_file_too_large", "檔案太大（{size} MB），超過 {max} MB 的檔案不讀",
                            "The file is too large ({size} MB); files over {max} MB are not read"};
constexpr Site kSaveTooLarge{"tr_format_save_too_large", "存檔太大（{size} MB），超過 {max} MB 的存檔不讀",
                            "The save is too large ({size} MB); saves over {max} MB are not read"};
constexpr Site kCannotWriteFile{"tr_format_cannot_write_file", "寫不進 {}：{e}",
                               "Cannot write {}: {e}"};
constexpr Site kNameNotStorable{"tr_format_name_not_storable", "{} 的檔名含有無法記進設定的字元，請改個檔名再試",
                               "The name of {} has characters that can't be kept in the settings; rename it and try again"};
constexpr Site kUnreadableProjectFile{"tr_format_unreadable_project_file", "專案檔讀不懂：{e}",
                                     "Unreadable project file: {e}"};
constexpr Site kNotJson{"tr_format_not_json", "不是 JSON：{e}",
                       "Not JSON: {e}"};
constexpr Site kUnreadableEntry{"tr_format_unreadable_entry", "有一個讀不懂：{e}",
                               "Unreadable entry: {e}"};
constexpr Site kSettingsUnreadableDefaults{"tr_format_settings_unreadable_defaults", "設定檔讀不懂，改用預設值：{e}",
                                          "Settings file unreadable, using defaults: {e}"};
constexpr Site kImportedOldSettings{"tr_format_imported_old_settings", "已從舊版（Electron）接過設定與 {n} 個 cue",
                                   "Imported settings and {n} cues from the old (Electron) version"};
constexpr Site kSettingsBackedUpBad{"tr_format_settings_backed_up_bad", "設定檔讀不懂，已備份成 settings-v2.json.bad：{e}",
                                   "Settings file unreadable, backed up as settings-v2.json.bad: {e}"};
// A positional {} for the backup path comes before the named {e}.
// tr_format_settings_unreadable_backed_up_as passes {path, e} in that order.
constexpr Site kSettingsUnreadableBackedUpAs{"tr_format_settings_unreadable_backed_up_as", "設定檔讀不懂，改用預設值，原檔已備份成 {}：{e}",
                                            "Settings file unreadable, using defaults; the file was backed up as {}: {e}"};
constexpr Site kSettingsUnreadableNotBackedUp{"tr_format_settings_unreadable_not_backed_up", "設定檔讀不懂，改用預設值；備份失敗（{}），所以不會覆寫它：{e}",
                                              "Settings file unreadable, using defaults; backing it up failed ({}), so it will not be overwritten: {e}"};
constexpr Site kSettingsNotRead{"tr_format_settings_not_read", "設定檔讀不到，改用預設值，也不會覆寫它：{e}",
                               "Cannot read the settings file, using defaults; it will not be overwritten: {e}"};
constexpr Site kArenaNotJson{"tr_format_arena_not_json", "Arena 回的不是 JSON：{e}",
                            "Arena did not return JSON: {e}"};
constexpr Site kCannotResolveHostError{"tr_format_cannot_resolve_host_error", "找不到 {host}：{e}",
                                      "Cannot resolve {host}: {e}"};
constexpr Site kCannotResolveHost{"tr_format_cannot_resolve_host", "找不到 {host}",
                                 "Cannot resolve {host}"};
constexpr Site kArenaWebserverUnreachable{"tr_format_arena_webserver_unreachable", "連不到 Arena 的 Webserver（{host}:{port}）：{e}。請到 Arena 的 Preferences → Webserver 打開 REST API",
                                         "Cannot reach Arena Webserver ({host}:{port}): {e}. Enable the REST API in Arena Preferences → Webserver"};
constexpr Site kRequestSendFailed{"tr_format_request_send_failed", "送不出請求：{e}",
                                 "Failed to send request: {e}"};
constexpr Site kResponseReadFailed{"tr_format_response_read_failed", "讀回應失敗：{e}",
                                  "Failed to read response: {e}"};
constexpr Site kArenaResponded{"tr_format_arena_responded", "Arena 回應 {status}",
                              "Arena responded {status}"};
constexpr Site kReplyPortInUse{"tr_format_reply_port_in_use", "收不到 Arena 的回覆：埠 {reply_port} 被別的程式占用（{e}）。關掉那個程式，或在進階設定改成 Arena OSC 輸出的埠",
                              "Can't receive Arena's replies: port {reply_port} is in use by another program ({e}). Close it, or set Arena's OSC output port in Advanced settings"};
constexpr Site kArenaNoOscReply{"tr_format_arena_no_osc_reply", "Arena 沒有回覆 OSC 查詢。請到 Arena 的 Preferences → OSC 打開 Output，送到這台電腦的 {reply_port} 埠",
                               "Arena didn't answer the OSC queries. In Arena Preferences → OSC, enable Output and send it to this computer, port {reply_port}"};
constexpr Site kWholeColumnLabel{"tr_format_whole_column_label", "Column {first} 整排",
                                "Column {first} (whole)"};
constexpr Site kClearWhenEndedLabel{"tr_format_clear_when_ended_label", "播完清除 · {}",
                                   "Clear when ended · {}"};
// Nine placeholders, in order: {proj}, cue count, host, port, fps, channel, {ltc2}, deck wait and
// lookahead. tr_format_startup_summary passes exactly nine values in this order. {ltc2} directly
// follows the channel, with no space between them in either template.
constexpr Site kStartupSummary{"tr_format_startup_summary", "專案 {proj} · {} 個 cue · Arena {}:{} · 影格率 {} · 第 {} 軌{ltc2} · 切 deck 後等待 {} ms · 提早 {} 格",
                              "Project {proj} · {} cues · Arena {}:{} · fps {} · ch {}{ltc2} · deck wait {} ms · lookahead {} fr"};
// Both templates start with " · ", so the text can be spliced straight into {ltc2} of
// kStartupSummary. When there is no second input, {ltc2} receives an empty string and the
// separator disappears with it.
constexpr Site kLtc2ChannelSuffix{"tr_format_ltc2_channel_suffix", " · LTC 2 第 {} 軌",
                                 " · LTC 2 ch {}"};
constexpr Site kLogFileOpenFailed{"tr_format_log_file_open_failed", "紀錄檔開不了（不影響觸發）：{e}",
                                 "Cannot open log file (triggering unaffected): {e}"};
constexpr Site kTestModeFile{"tr_format_test_mode_file", "測試模式：輸入改用檔案 {}",
                            "Test mode: input from file {}"};
constexpr Site kProjectFileMissing{"tr_format_project_file_missing", "專案檔 {} 不見了（被移動或刪除？）。內容還在，請用「另存新檔」存一份",
                                  "Project file {} is missing (moved or deleted?). The content is still here; use “Save as” to keep a copy"};
constexpr Site kProjectNotAFile{"tr_format_project_not_a_file", "專案檔 {} 不是檔案（是資料夾或特殊檔案）。內容還在，請用「另存新檔」存一份",
                               "Project file {} is not a file (it is a folder or a special file). The content is still here; use “Save as” to keep a copy"};
// The count of channels and the read channel are separate values. {ch} is last, and
// tr_format_listening passes the channel number exactly as it receives it.
constexpr Site kListening{"tr_format_listening", "開始監聽：{}（{} Hz，{} 軌，讀第 {ch} 軌）",
                         "Listening: {} ({} Hz, {} channels, reading channel {ch})"};
// The kListeningLtc2 and kLtc2Channel templates both begin with "；" or "; ". They are therefore
// tails appended to other text, not whole messages.
constexpr Site kListeningLtc2{"tr_format_listening_ltc2", "；LTC 2：{} 第 {ch2} 軌",
                             "; LTC 2: {} channel {ch2}"};
constexpr Site kLtc2Channel{"tr_format_ltc2_channel", "；LTC 2 讀第 {ch2} 軌",
                           "; LTC 2 on channel {ch2}"};
constexpr Site kAudioOpenFailed{"tr_format_audio_open_failed", "開啟音訊失敗：{e}",
                               "Could not open audio: {e}"};
constexpr Site kLtc2AudioFailed{"tr_format_ltc2_audio_failed", "LTC 2 開啟音訊失敗：{e}",
                               "LTC 2: could not open audio: {e}"};
constexpr Site kNoAudioFor{"tr_format_no_audio_for", "超過 {} 秒沒有收到音訊",
                          "no audio for over {} s"};
// The adjacent string literals below are joined at compile time into one English template; the
// split only keeps the source lines short.
constexpr Site kAudioInputStopped{"tr_format_audio_input_stopped",
                                 "{}音訊輸入「{name}」停了：{e}。請檢查裝置、線材和音訊服務；裝置回來就會自動重新開啟",
                                 "{}Audio input \"{name}\" stopped: {e}. Check the device, its cable and the audio "
                                 "service; it is opened again by itself once it is back"};
constexpr Site kAudioInputBack{"tr_format_audio_input_back", "{}音訊輸入「{name}」回來了，繼續監聽",
                              "{}Audio input \"{name}\" is back; listening again"};
constexpr Site kAudioInputNotYet{"tr_format_audio_input_not_yet",
                                "{}音訊輸入「{name}」還開不了：{e}。請檢查裝置、線材和音訊服務，或改選別的輸入；能開的時候會自動開啟",
                                "{}Audio input \"{name}\" cannot be opened yet: {e}. Check the device, its cable and the "
                                "audio service, or choose another input; it is opened by itself once it can be"};
constexpr Site kAudioServiceSilent{"tr_format_audio_service_silent", "音訊服務 {} 秒內沒有回應",
                                  "the audio service did not answer within {} s"};
// This site shares the builder name "tr_format_audio_left" with kAudioLeft, and
// tr_format_audio_left picks between them with its bool. Both take the input prefix, the seconds
// and the name, in that order.
constexpr Site kAudioLeftListening{"tr_format_audio_left",
                                  "{}音訊服務 {} 秒內沒有回應：音訊輸入「{name}」的舊串流留給它處理，監聽繼續",
                                  "{}The audio service did not answer within {} s: the old stream of audio input "
                                  "\"{name}\" is left to it; listening goes on"};
constexpr Site kAudioLeft{"tr_format_audio_left", "{}音訊服務 {} 秒內沒有回應：音訊輸入「{name}」的串流留給它處理",
                         "{}The audio service did not answer within {} s: the stream of audio input \"{name}\" is "
                         "left to it"};
constexpr Site kSettingsSaveFailed{"tr_format_settings_save_failed", "設定存檔失敗：{e}",
                                  "Saving settings failed: {e}"};
constexpr Site kAutoBackupFailed{"tr_format_auto_backup_failed", "自動備份失敗：{e}",
                                "Auto backup failed: {e}"};
constexpr Site kSaved{"tr_format_saved", "已儲存 {}",
                     "Saved {}"};
constexpr Site kSaveFailed{"tr_format_save_failed", "儲存失敗：{e}",
                          "Save failed: {e}"};
constexpr Site kOpenFailed{"tr_format_open_failed", "開啟失敗：{e}",
                          "Open failed: {e}"};
constexpr Site kOpenedProject{"tr_format_opened_project", "已開啟專案 {}（{} 個 cue）",
                             "Opened project {} ({} cues)"};
constexpr Site kUnsavedChanges{"tr_format_unsaved_changes", "「{name}」有未儲存的變更",
                              "“{name}” has unsaved changes"};
constexpr Site kWriteFailed{"tr_format_write_failed", "寫不進去：{e}",
                           "Cannot write: {e}"};
constexpr Site kReadFileFailed{"tr_format_read_file_failed", "讀不到檔案：{e}",
                              "Cannot read file: {e}"};
constexpr Site kReplaceFile{"tr_format_replace_file", "「{}」已經存在，要取代它嗎？",
                           "“{}” already exists. Replace it?"};
constexpr Site kExportedTo{"tr_format_exported_to", "已匯出到 {}",
                          "Exported to {}"};
constexpr Site kDuplicateCueIds{"tr_format_duplicate_cue_ids", "有 {n} 個 cue 的 id 和前面的 cue 重複，已換上新的 id",
                               "{n} cue(s) had the id of an earlier cue and got a new id"};
constexpr Site kImportedCues{"tr_format_imported_cues", "已匯入 {n} 個 cue（可用 Ctrl+Z 復原）",
                            "Imported {n} cues (Ctrl+Z to undo)"};
constexpr Site kImportFailed{"tr_format_import_failed", "匯入失敗：{e}",
                            "Import failed: {e}"};
constexpr Site kFilledEndTimes{"tr_format_filled_end_times", "已幫 {n} 個 cue 補上播完時間（可用 Ctrl+Z 復原）",
                              "Filled in end times for {n} cues (Ctrl+Z to undo)"};
constexpr Site kAddedCuesFromSave{"tr_format_added_cues_from_save", "已從存檔加入 {n} 個 cue（可用 Ctrl+Z 復原）",
                                 "Added {n} cues from the save (Ctrl+Z to undo)"};
constexpr Site kBackupsTitle{"tr_format_backups_title", "「{}」的備份，新的在上面",
                            "Backups of “{}”, newest first"};
constexpr Site kCueCount{"tr_format_cue_count", "{} 個",
                        "{} cues"};
constexpr Site kRestoredBackup{"tr_format_restored_backup", "已還原 {} 的備份（可用 Ctrl+Z 復原 cue 表）",
                              "Restored the backup from {} (Ctrl+Z undoes the cue list)"};
constexpr Site kRestoreFailed{"tr_format_restore_failed", "還原失敗：{e}",
                             "Restore failed: {e}"};
constexpr Site kDeckListReadFailed{"tr_format_deck_list_read_failed", "讀不到 Arena 的 deck 清單：{e}",
                                  "Could not read the deck list from Arena: {e}"};
constexpr Site kDecksRead{"tr_format_decks_read", "從 Arena 讀到 {} 個 deck：{}",
                         "Read {} decks from Arena: {}"};
constexpr Site kDuplicateDeckNames{"tr_format_duplicate_deck_names", "Arena 裡有同名的 deck：{}（用名稱時只會選到第一個，請改成不同名稱）",
                                  "Arena has decks with the same name: {} (by name only the first is used; please rename them)"};
constexpr Site kEditHint{"tr_format_edit_hint", "{hint}。點一下直接輸入，或左右拖曳",
                        "{hint}. Click to type, or drag left/right"};
constexpr Site kLayersClearEach{"tr_format_layers_clear_each", "{} 層各自清除",
                               "{} layers clear"};
constexpr Site kLayerEnds{"tr_format_layer_ends", "Layer {} 播完 {}",
                         "Layer {} ends {}"};
constexpr Site kNumberOnly{"tr_format_number_only", "{} · （只用編號）",
                          "{} · (number only)"};
constexpr Site kDeckNameMissingInArena{"tr_format_deck_name_missing_in_arena", "Arena 裡找不到「{name}」，觸發時會改用編號 {}",
                                      "“{name}” not found in Arena; deck {} will be used when firing"};
constexpr Site kDeckByNameHint{"tr_format_deck_by_name_hint", "用名稱「{name}」：觸發時依名稱找編號，Arena 裡調換順序也不用改",
                              "By name “{name}”: the number is looked up when firing, so reordering decks in Arena is fine"};
constexpr Site kUndoTooltip{"tr_format_undo_tooltip", "復原  {}",
                           "Undo  {}"};
constexpr Site kRedoTooltip{"tr_format_redo_tooltip", "重做  {}",
                           "Redo  {}"};
constexpr Site kNoTimecodeFor{"tr_format_no_timecode_for", "超過 {} ms 沒收到時間碼：來源停了、線鬆了，或換了聲道",
                             "No timecode for over {} ms: source stopped, cable loose, or wrong channel"};
constexpr Site kLtc2NoTimecode{"tr_format_ltc2_no_timecode", "LTC 2 超過 {} ms 沒收到時間碼",
                              "LTC 2: no timecode for over {} ms"};
constexpr Site kFpsSetReceiving{"tr_format_fps_set_receiving", "⚠ 設定 {f} fps，收到 {g}",
                               "⚠ Set {f} fps, receiving {g}"};
constexpr Site kFramesBeyondFps{"tr_format_frames_beyond_fps", "⚠ {bad} 個 cue 格號超過 {f} fps",
                               "⚠ {bad} cue(s) have frames beyond {f} fps"};
constexpr Site kFramesEarly{"tr_format_frames_early", "提早 {n} 格",
                           "{n} fr early"};
constexpr Site kFramesLate{"tr_format_frames_late", "延後 {} 格",
                          "{} fr late"};
constexpr Site kChannel{"tr_format_channel", "第 {} 軌",
                       "Channel {}"};
constexpr Site kChannelMissing{"tr_format_channel_missing", "第 {} 軌（不存在）",
                              "Channel {} (missing)"};
// This site and kFileLabelName have the same builder name and the same wording, but different
// placeholder names. Their keys therefore differ, and each has its own translation-table entry;
// tr_format_file_label picks one by FileLabelKey.
constexpr Site kFileLabelF{"tr_format_file_label", "檔案：{f}",
                          "File: {f}"};
constexpr Site kFileLabelName{"tr_format_file_label", "檔案：{name}",
                             "File: {name}"};
constexpr Site kNotConnectedSuffix{"tr_format_not_connected_suffix", "{}（未連接）",
                                  "{} (not connected)"};
constexpr Site kSystemDefaultNamed{"tr_format_system_default_named", "系統預設（{}）",
                                  "System default ({})"};
constexpr Site kDeviceChannels{"tr_format_device_channels", "{}  ·  {} 軌",
                              "{}  ·  {} ch"};
constexpr Site kMoreTargets{"tr_format_more_targets", "+{extra} 台",
                           "+{extra} more"};
constexpr Site kAlsoSendingTo{"tr_format_also_sending_to", "同時送到：\n{}",
                             "Also sending to:\n{}"};
constexpr Site kLogFilesHint{"tr_format_log_files_hint", "每次開啟存一份（含每一則 OSC），保留最近 {} 份",
                            "One file per launch (every OSC message); keeps the last {}"};
constexpr Site kDeckNamesHint{"tr_format_deck_names_hint", "Deck 名稱：{short}。仍可只用編號",
                             "Deck names: {short}. Numbers still work"};
constexpr Site kDeckNamesReadHint{"tr_format_deck_names_read_hint", "Deck 名稱：已從 Arena 讀到 {} 個，Deck 欄可以直接選",
                                 "Deck names: {} read from Arena; pick them in the Deck column"};
// The English text of this site is made by deck_live_en, which fills this template. The three
// positional values are the deck number, the SMPTE clip count and a local time such as "14:05:09".
constexpr Site kDeckLiveFromArena{"tr_format_deck_live_from_arena", "✓ deck {} 是 Arena 現況（{} 個 SMPTE clip，{}）",
                                 "✓ deck {} is live from Arena ({} SMPTE clips, {})"};
constexpr Site kSaveSuffix{"tr_format_save_suffix", "{base}（存檔）",
                          "{base} (save)"};
constexpr Site kLiveSuffix{"tr_format_live_suffix", "{base}（Arena 現況）",
                          "{base} (live)"};
constexpr Site kAddToCueList{"tr_format_add_to_cue_list", "加入 cue 表（{n} 個）",
                            "Add to cue list ({n})"};
constexpr Site kFillEndTimesButton{"tr_format_fill_end_times_button", "幫表上的 cue 補上播完時間（{} 個）",
                                  "Fill in end times for listed cues ({})"};
constexpr Site kSaveTimeLiveDeck{"tr_format_save_time_live_deck", "存檔時間 {t} —— deck {d} 用 Arena 現況，其他 deck 用存檔（Arena 還沒存的修改要先按 Ctrl+S）",
                                "Saved {t} — deck {d} is live from Arena; other decks come from the save (press Ctrl+S in Arena for unsaved changes)"};
constexpr Site kSaveTimeSavedOnly{"tr_format_save_time_saved_only", "存檔時間 {t} —— 只看得到存檔的內容，Arena 裡還沒存的修改不會算進來（先在 Arena 按 Ctrl+S）",
                                 "Saved {t} — only saved content is visible; unsaved changes in Arena are not included (press Ctrl+S in Arena first)"};
constexpr Site kArenaOtherComposition{"tr_format_arena_other_composition", "注意：Arena 目前開的是「{}」，和這個存檔名稱不同",
                                     "Note: Arena currently has “{}” open, a different name from this save"};
constexpr Site kLiveReadFailed{"tr_format_live_read_failed", "即時讀取失敗，改用存檔：{e}",
                              "Live read failed, using the save: {e}"};
// The single {} gets a list of clip names. tr_format_skipped_no_length joins that list differently
// for the Chinese and English fills.
constexpr Site kSkippedNoLength{"tr_format_skipped_no_length", "略過（讀不到長度或 offset）：{}",
                               "Skipped (no length or offset): {}"};
constexpr Site kUnsavedSmpteChanges{"tr_format_unsaved_smpte_changes", "⚠ Arena 的 deck {deck} 有還沒存進存檔的 SMPTE 修改 —— 在 Arena 按 Ctrl+S，這裡會自動重新讀取：",
                                   "⚠ Arena deck {deck} has SMPTE changes not in the save yet — press Ctrl+S in Arena and this reloads automatically:"};
constexpr Site kSmpteAddedInArena{"tr_format_smpte_added_in_arena", "　＋ Column {} · Layer {} {}（Arena 是 SMPTE，存檔裡不是）",
                                 "　+ Column {} · Layer {} {} (SMPTE in Arena, not in the save)"};
constexpr Site kSmpteRemovedInArena{"tr_format_smpte_removed_in_arena", "　－ Column {} · Layer {} {}（存檔裡是 SMPTE，Arena 已經不是）",
                                   "　− Column {} · Layer {} {} (SMPTE in the save, no longer in Arena)"};
constexpr Site kPreviewCount{"tr_format_preview_count", "預覽：{} 個（時間碼以 {fps} fps 計算）",
                            "Preview: {} cues (timecode at {fps} fps)"};
constexpr Site kEndsAt{"tr_format_ends_at", "播完 {t}",
                      "ends {t}"};
constexpr Site kLayerSlot{"tr_format_layer_slot", "Layer {} · 格 {}",
                         "Layer {} · slot {}"};
constexpr Site kAlreadyInList{"tr_format_already_in_list", "{}（表上已有，略過）",
                             "{} (already in list, skipped)"};
constexpr Site kUpdateButton{"tr_format_update_button", "新版 {version}",
                            "Update {version}"};
constexpr Site kCurrentVersion{"tr_format_current_version", "目前版本 {cur}",
                              "Current version: {cur}"};
constexpr Site kDownloadingVersion{"tr_format_downloading_version", "正在下載新版 {version}…",
                                  "Downloading version {version}…"};
constexpr Site kVersionReady{"tr_format_version_ready", "新版 {version} 已經下載好",
                            "Version {version} is ready to install"};
constexpr Site kInstallingVersion{"tr_format_installing_version", "正在安裝新版 {version}，完成後會自動重新開啟",
                                 "Installing version {version}; Orvane will reopen when done"};
constexpr Site kUpdateFailed{"tr_format_update_failed", "更新失敗：{d}",
                            "Update failed: {d}"};
constexpr Site kNoWritePermission{"tr_format_no_write_permission", "沒有權限寫入 {dir}。請到官網下載新版手動安裝。",
                                 "No permission to write to {dir}. Please download and install the new version from the website."};

// The catalogue order is the order of this array, which does not strictly follow the declarations
// above; kDeviceListUnreadable, for one, comes before kDeviceConfigUnreadable. Builder names can
// repeat here: both file-label sites and both audio-left sites are listed. A site left out of this
// array still builds messages but is absent from message_catalogue.
constexpr const Site* kCatalogue[] = {
    &kLogClearAll, &kLogClearLayer, &kFadeInNote, &kFadeOutNote, &kDeckListNotLoaded, &kDeckNameUnknown,
    &kEarlyDeckSwitch, &kLtcLostBackupClip, &kBackupClipTakenOff, &kLtcRestoredClips, &kFpsMismatch, &kTimecodeIn, &kAddressNotFound,
    &kClipsBackToSmpte, &kOscSendFailed, &kOscNotDelivered, &kExtraTargetNotAddress, &kKeepPlayingSwitched, &kKeepPlayingReadFailed,
    &kInputDeviceNotFound, &kDeviceListUnreadable, &kDeviceConfigUnreadable, &kCannotOpenAudioInput, &kCannotStartAudioInput,
    &kUnsupportedSampleFormat, &kFileSource, &kUnsupportedWavFormat, &kUnsupportedWavRate,
    &kUnsupportedWavChannels, &kWavShorterThanHeader,
    &kCannotReadFile, &kFileTooLarge, &kSaveTooLarge, &kCannotWriteFile, &kNameNotStorable, &kUnreadableProjectFile,
    &kNotJson, &kUnreadableEntry,
    &kSettingsUnreadableDefaults, &kImportedOldSettings, &kSettingsBackedUpBad,
    &kSettingsUnreadableBackedUpAs, &kSettingsUnreadableNotBackedUp, &kSettingsNotRead,
    &kArenaNotJson, &kCannotResolveHostError, &kCannotResolveHost, &kArenaWebserverUnreachable,
    &kRequestSendFailed, &kResponseReadFailed, &kArenaResponded, &kReplyPortInUse, &kArenaNoOscReply,
    &kWholeColumnLabel, &kClearWhenEndedLabel,
    &kStartupSummary, &kLtc2ChannelSuffix, &kLogFileOpenFailed, &kTestModeFile, &kProjectFileMissing, &kProjectNotAFile,
    &kListening, &kListeningLtc2, &kLtc2Channel, &kAudioOpenFailed, &kLtc2AudioFailed,
    &kNoAudioFor, &kAudioInputStopped, &kAudioInputBack, &kAudioInputNotYet, &kAudioServiceSilent, &kAudioLeftListening, &kAudioLeft,
    &kSettingsSaveFailed, &kAutoBackupFailed, &kSaved, &kSaveFailed, &kOpenFailed, &kOpenedProject,
    &kUnsavedChanges, &kWriteFailed, &kReadFileFailed, &kReplaceFile, &kExportedTo, &kDuplicateCueIds,
    &kImportedCues, &kImportFailed,
    &kFilledEndTimes, &kAddedCuesFromSave, &kBackupsTitle, &kCueCount, &kRestoredBackup, &kRestoreFailed,
    &kDeckListReadFailed, &kDecksRead, &kDuplicateDeckNames,
    &kEditHint, &kLayersClearEach, &kLayerEnds, &kNumberOnly, &kDeckNameMissingInArena, &kDeckByNameHint,
    &kUndoTooltip, &kRedoTooltip, &kNoTimecodeFor, &kLtc2NoTimecode, &kFpsSetReceiving, &kFramesBeyondFps,
    &kFramesEarly, &kFramesLate, &kChannel, &kChannelMissing, &kFileLabelF, &kFileLabelName,
    &kNotConnectedSuffix, &kSystemDefaultNamed, &kDeviceChannels, &kMoreTargets,
    &kAlsoSendingTo, &kLogFilesHint, &kDeckNamesHint, &kDeckNamesReadHint,
    &kDeckLiveFromArena, &kSaveSuffix, &kLiveSuffix, &kAddToCueList, &kFillEndTimesButton,
    &kSaveTimeLiveDeck, &kSaveTimeSavedOnly, &kArenaOtherComposition, &kLiveReadFailed, &kSkippedNoLength,
    &kUnsavedSmpteChanges, &kSmpteAddedInArena, &kSmpteRemovedInArena, &kPreviewCount, &kEndsAt,
    &kLayerSlot, &kAlreadyInList,
    &kUpdateButton, &kCurrentVersion, &kDownloadingVersion, &kVersionReady, &kInstallingVersion,
    &kUpdateFailed, &kNoWritePermission,
};

// Copies each pointed-to Site in array order. MessageSite holds only string_views into string
// literals, which have static storage, so the copies stay valid for the whole program.
std::vector<MessageSite> make_catalogue() {
  std::vector<MessageSite> sites;
  sites.reserve(std::size(kCatalogue));
  for (const Site* s : kCatalogue) sites.push_back(*s);
  return sites;
}

// ---- Formatting

using Args = std::initializer_list<std::string_view>;

// Plain decimal with a minus sign where needed and no digit grouping. For example, 7000 gives
// "7000" and -1 gives "-1".
std::string num(std::int64_t v) { return std::to_string(v); }

// Shortest plain decimal that reads back as the same float ("2", "1.5",
// "0.0001", "100000"), never in exponent form.
std::string seconds_text(float seconds) {
  char buf[64];
  // Fixed format without a precision gives the shortest digits that read back as the same float,
  // but never an exponent. For example, 1e5f gives "100000" instead of "1e+05", and 1.5f gives
  // "1.5".
  const auto r = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed);
  return std::string(buf, r.ptr);
}

// Seconds with one decimal ("1.0", "100.5"), never in exponent form.
std::string tenths_text(double seconds) {
  char buf[64];
  // Precision 1 in fixed format rounds to one decimal place. For example, 12.34 gives "12.3" and
  // 60.0 gives "60.0".
  const auto r = std::to_chars(buf, buf + sizeof buf, seconds, std::chars_format::fixed, 1);
  return std::string(buf, r.ptr);
}

// The separator goes only between names: an empty span gives "", and a single name comes back
// alone. For example, {"A", "B"} with "、" gives "A、B".
std::string join(std::span<const std::string> names, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i > 0) out += separator;
    out += names[i];
  }
  return out;
}

// Uses a strftime-style pattern for 24-hour hours, minutes and seconds in local time, such as
// "09:30:05". This text goes into the deck-live message in every language.
std::string local_time_text(std::chrono::system_clock::time_point t) { return format_local_time("%H:%M:%S", t); }

// The Chinese message: the key with its k-th placeholder replaced by args[k].
std::string format_key(std::string_view key, std::span<const std::string_view> args) {
  // Placeholders are filled strictly by position, and their names are ignored here. Extra
  // arguments are dropped, and a placeholder with no argument left is dropped too. For example,
  // "{n} 個 clip 切回 SMPTE" with {"3"} gives "3 個 clip 切回 SMPTE".
  std::string out;
  // The reserve is only a size hint; the text grows past it as needed.
  out.reserve(key.size() + 32);
  std::size_t next = 0;
  for (const TemplateToken& t : tokenize_template(key)) {
    if (t.kind == TemplateToken::Kind::Literal) {
      out += t.text;
    } else if (next < args.size()) {
      out += args[next++];
    }
  }
  return out;
}

// The English text: the English template filled with the values of the key's
// placeholders (named ones by name, positional ones in order).
std::string format_english(const Site& site, std::span<const std::string_view> args) {
  // The key, not the English template, decides which values exist and in what order. This lets one
  // argument list serve both languages even when the English template reorders or repeats named
  // placeholders.
  const std::vector<TemplateToken> tokens = tokenize_template(site.key);
  std::vector<CapturedValue> values;
  std::size_t next = 0;
  for (const TemplateToken& t : tokens) {
    if (t.kind != TemplateToken::Kind::Placeholder) continue;
    // Each value records the placeholder's text, its name and its argument. When the arguments run
    // out, the value is an empty view; next still advances, so later placeholders keep their
    // positions.
    values.push_back({t.text, placeholder_name(t.text), next < args.size() ? args[next] : std::string_view()});
    ++next;
  }
  // fill_template reports failure as an empty optional. Renaming a placeholder in only one of the
  // two templates of a site can cause that failure, and the text then falls back to the Chinese
  // fill.
  if (auto text = fill_template(site.english, values)) return std::move(*text);
  // Every catalogue template fills from its key (checked by the tests); keep
  // a readable text if one ever does not.
  return format_key(site.key, args);
}

// The language choice of one builder call, made from one read of the byte.
template <class EnglishText>
std::string choose(Language lang, std::string_view key, std::string zh, EnglishText&& english) {
  // Traditional Chinese is the language of the keys, so its text needs no lookup. English calls
  // the lambda, which is the only place the English text is made.
  switch (lang) {
    case Language::TraditionalChinese: return zh;
    case Language::English: return english();
    default: break;
  }
  // Every other language looks up the key's translation. retarget_message gets the key, the filled
  // Chinese text and that translation; if either step gives nothing, the fallbacks below apply.
  if (const auto translation = lookup_translation(lang, key)) {
    if (auto text = retarget_message(key, zh, *translation)) return std::move(*text);
  }
  // Simplified Chinese with no usable translation falls back to the Traditional Chinese text, and
  // every other language falls back to English.
  if (lang == Language::SimplifiedChinese) return zh;
  return english();
}

// Takes separate Chinese and English argument lists so that one builder can give each language
// different values. tr_format_skipped_no_length is the builder that passes two different lists.
std::string build_in(Language lang, const Site& site, Args zh_args, Args en_args) {
  // The spans view the arrays behind the initializer lists. Those arrays live until the end of the
  // caller's full expression, so the spans stay valid for the whole call.
  const std::span<const std::string_view> zh(zh_args.begin(), zh_args.size());
  const std::span<const std::string_view> en(en_args.begin(), en_args.size());
  // The Chinese text is always filled, since choose needs it for retargeting and for the
  // Simplified Chinese fallback. The English text is built only if the lambda runs, and its
  // by-reference capture is used only inside choose.
  return choose(lang, site.key, format_key(site.key, zh), [&] { return format_english(site, en); });
}

std::string build_in(Language lang, const Site& site, Args args) { return build_in(lang, site, args, args); }

// current_language() is read once here. The Chinese and English candidates of a call therefore
// always belong to the same language choice.
std::string build(const Site& site, Args args) { return build_in(current_language(), site, args, args); }

// A missing folder name becomes "未命名" or "Untitled" through tr_for for the given language. The
// result is then filled into kBackupsTitle's English template.
std::string backups_title_en(Language lang, std::optional<std::string_view> folder_name) {
  const std::string_view name = folder_name ? *folder_name : tr_for(lang, "未命名", "Untitled");
  return format_english(kBackupsTitle, std::initializer_list<std::string_view>{name});
}

// Deck and clip counts become text here, while the time arrives already formatted. This lets
// tr_format_deck_live_from_arena reuse the time text it made for the Chinese fill.
std::string deck_live_en(std::int64_t deck, std::int64_t smpte_clips, std::string_view time_text) {
  const std::string d = num(deck);
  const std::string n = num(smpte_clips);
  return format_english(kDeckLiveFromArena, std::initializer_list<std::string_view>{d, n, time_text});
}

}  // namespace

// The function-local static is built on the first call, and the language guarantees that this
// happens once even across threads. The returned span views that vector for the rest of the
// program.
std::span<const MessageSite> message_catalogue() {
  static const std::vector<MessageSite> sites = make_catalogue();
  return sites;
}

// Only input 2 gets a prefix, and every other value gives "". The prefix is a literal shared by
// every language, not a translated text.
std::string_view input_prefix(int input) { return input == 2 ? "LTC 2 · " : ""; }

// Writes the English text directly instead of filling kTimecodeIn's template. For example, input 2
// with "01:00:00:00" gives "LTC 2 · Timecode in: 01:00:00:00".
std::string format_timecode_in_en(int input, std::string_view timecode) {
  std::string out(input_prefix(input));
  out += "Timecode in: ";
  out += timecode;
  return out;
}

// Turns read_at into local "HH:MM:SS" text and then builds the English text as deck_live_en does,
// whatever the current language is.
std::string format_deck_live_en(std::int64_t deck, std::int64_t smpte_clips,
                                std::chrono::system_clock::time_point read_at) {
  return deck_live_en(deck, smpte_clips, local_time_text(read_at));
}

// Reads the current language only to pick the fallback name for a missing folder. The title itself
// is always English.
std::string format_backups_title_en(std::optional<std::string_view> folder_name) {
  return backups_title_en(current_language(), folder_name);
}

// ---- Worker and cue engines

std::string tr_format_log_clear_all(std::string_view why, std::string_view label) {
  // why and label go straight in as views. The returned string is newly built, so it does not
  // depend on them after the call.
  return build(kLogClearAll, {why, label});
}

std::string tr_format_log_clear_layer(std::string_view why, std::string_view label, std::int64_t layer) {
  // The number is turned into a named string first. The string_view in the initializer list points
  // into it, so it must live until build returns, which it does as a local of this function.
  const std::string l = num(layer);
  return build(kLogClearLayer, {why, label, l});
}

std::string tr_format_fade_in_note(float fade_in_seconds) {
  // For example, 1.5f gives "1.5", and so "（淡入 1.5s）" in Chinese or " (fade in 1.5s)" in English.
  const std::string s = seconds_text(fade_in_seconds);
  return build(kFadeInNote, {s});
}

std::string tr_format_fade_out_note(float fade_out_seconds) {
  const std::string s = seconds_text(fade_out_seconds);
  return build(kFadeOutNote, {s});
}

std::string tr_format_deck_list_not_loaded(std::string_view name, std::int64_t n) {
  const std::string d = num(n);
  return build(kDeckListNotLoaded, {name, d});
}

std::string tr_format_deck_name_unknown(std::string_view name, std::int64_t n) {
  const std::string d = num(n);
  return build(kDeckNameUnknown, {name, d});
}

std::string tr_format_early_deck_switch(std::int64_t left_ms, std::string_view deck_name,
                                        std::string_view next_label) {
  // For example, 120 ms, deck "B" and a next label "Cue 4" give "[LTC] deck B selected 120ms early
  // (next: Cue 4)" in English.
  const std::string left = num(left_ms);
  return build(kEarlyDeckSwitch, {left, deck_name, next_label});
}

std::string tr_format_ltc_lost_backup_clip(std::int64_t layer, std::int64_t clip) {
  const std::string l = num(layer);
  const std::string c = num(clip);
  return build(kLtcLostBackupClip, {l, c});
}

std::string tr_format_backup_clip_taken_off(std::int64_t layer) {
  const std::string l = num(layer);
  return build(kBackupClipTakenOff, {l});
}

std::string tr_format_ltc_restored_clips(std::int64_t n) {
  const std::string s = num(n);
  return build(kLtcRestoredClips, {s});
}

std::string tr_format_fps_mismatch(int input, std::int64_t f, std::int64_t g) {
  const std::string fs = num(f);
  const std::string gs = num(g);
  // The prefix comes first to match the key's leading {}. For example, input 1, f 25 and g 30 give
  // "Frame rate mismatch: set to 25 fps, incoming LTC is 30 fps (cues will fire at the wrong
  // time)".
  return build(kFpsMismatch, {input_prefix(input), fs, gs});
}

std::string tr_format_timecode_in(int input, std::string_view timecode) {
  // The language is read once and shared by the Chinese fill and the English lambda. The English
  // comes from format_timecode_in_en, so its text equals what kTimecodeIn's English template
  // records.
  const Language lang = current_language();
  const std::string_view args[] = {input_prefix(input), timecode};
  return choose(lang, kTimecodeIn.key, format_key(kTimecodeIn.key, args),
                [&] { return format_timecode_in_en(input, timecode); });
}

std::string tr_format_address_not_found(std::string_view host, std::int64_t port) {
  const std::string p = num(port);
  return build(kAddressNotFound, {host, p});
}

std::string tr_format_clips_back_to_smpte(std::int64_t n) {
  const std::string s = num(n);
  return build(kClipsBackToSmpte, {s});
}

// One-argument builders such as these pass the error text straight into {e} without changing it.
std::string tr_format_osc_send_failed(std::string_view e) { return build(kOscSendFailed, {e}); }
std::string tr_format_osc_not_delivered(std::string_view osc, std::string_view e) {
  return build(kOscNotDelivered, {osc, e});
}

std::string tr_format_extra_target_not_address(std::string_view host) { return build(kExtraTargetNotAddress, {host}); }

std::string tr_format_keep_playing_switched(int input, std::int64_t n) {
  const std::string ns = num(n);
  const std::string is = num(input);
  // The order {prefix, n, input} follows the key's {}, {n} and {input}. The input number is also
  // used, through input_prefix, to pick the prefix.
  return build(kKeepPlayingSwitched, {input_prefix(input), ns, is});
}

std::string tr_format_keep_playing_read_failed(int input, std::string_view e) {
  return build(kKeepPlayingReadFailed, {input_prefix(input), e});
}

// ---- Audio and WAV inputs

std::string tr_format_input_device_not_found(std::string_view name) { return build(kInputDeviceNotFound, {name}); }
std::string tr_format_device_list_unreadable(std::string_view e) { return build(kDeviceListUnreadable, {e}); }
std::string tr_format_device_config_unreadable(std::string_view e) { return build(kDeviceConfigUnreadable, {e}); }
std::string tr_format_cannot_open_audio_input(std::string_view e) { return build(kCannotOpenAudioInput, {e}); }
std::string tr_format_cannot_start_audio_input(std::string_view e) { return build(kCannotStartAudioInput, {e}); }
std::string tr_format_unsupported_sample_format(std::string_view f) { return build(kUnsupportedSampleFormat, {f}); }
std::string tr_format_file_source(std::string_view f) { return build(kFileSource, {f}); }

std::string tr_format_unsupported_wav_format(std::int64_t format, std::int64_t bits) {
  const std::string f = num(format);
  const std::string b = num(bits);
  return build(kUnsupportedWavFormat, {f, b});
}

// The temporary from num(rate) lives until the end of the full expression, which includes the
// whole build call. The view taken from it in the braces therefore stays valid.
std::string tr_format_unsupported_wav_rate(std::int64_t rate) { return build(kUnsupportedWavRate, {num(rate)}); }

std::string tr_format_unsupported_wav_channels(std::int64_t channels) {
  return build(kUnsupportedWavChannels, {num(channels)});
}

std::string tr_format_wav_shorter_than_header(double have_seconds, double claimed_seconds) {
  const std::string have = tenths_text(have_seconds);
  const std::string claimed = tenths_text(claimed_seconds);
  // For example, have 12.34 s and claimed 60 s give "(12.3 s of 60.0 s)" in the English text.
  return build(kWavShorterThanHeader, {have, claimed});
}

// ---- Files, settings and projects

std::string tr_format_cannot_read_file(std::string_view path, std::string_view e) {
  return build(kCannotReadFile, {path, e});
}
std::string tr_format_file_too_large(std::int64_t size, std::int64_t max) {
  // size and max are written as given, with no unit conversion or rounding.
  return build(kFileTooLarge, {num(size), num(max)});
}
std::string tr_format_save_too_large(std::int64_t size, std::int64_t max) {
  return build(kSaveTooLarge, {num(size), num(max)});
}

std::string tr_format_cannot_write_file(std::string_view path, std::string_view e) {
  return build(kCannotWriteFile, {path, e});
}
std::string tr_format_name_not_storable(std::string_view path) { return build(kNameNotStorable, {path}); }
std::string tr_format_unreadable_project_file(std::string_view e) { return build(kUnreadableProjectFile, {e}); }
std::string tr_format_not_json(std::string_view e) { return build(kNotJson, {e}); }
std::string tr_format_unreadable_entry(std::string_view e) { return build(kUnreadableEntry, {e}); }
std::string tr_format_settings_unreadable_defaults(std::string_view e) {
  return build(kSettingsUnreadableDefaults, {e});
}
std::string tr_format_imported_old_settings(std::int64_t n) {
  const std::string s = num(n);
  return build(kImportedOldSettings, {s});
}
std::string tr_format_settings_backed_up_bad(std::string_view e) { return build(kSettingsBackedUpBad, {e}); }
std::string tr_format_settings_unreadable_backed_up_as(std::string_view path, std::string_view e) {
  return build(kSettingsUnreadableBackedUpAs, {path, e});
}
// copy_error fills the positional {} and e fills {e}, in the key's order, so the failed backup is
// reported before the parse error.
std::string tr_format_settings_unreadable_not_backed_up(std::string_view copy_error, std::string_view e) {
  return build(kSettingsUnreadableNotBackedUp, {copy_error, e});
}
std::string tr_format_settings_not_read(std::string_view e) { return build(kSettingsNotRead, {e}); }

// ---- Arena link

std::string tr_format_arena_not_json(std::string_view e) { return build(kArenaNotJson, {e}); }
std::string tr_format_cannot_resolve_host_error(std::string_view host, std::string_view e) {
  return build(kCannotResolveHostError, {host, e});
}
std::string tr_format_cannot_resolve_host(std::string_view host) { return build(kCannotResolveHost, {host}); }
// The port is turned into text first; host and e go in around it, in the key's order {host},
// {port}, {e}.
std::string tr_format_arena_webserver_unreachable(std::string_view host, std::int64_t port, std::string_view e) {
  const std::string p = num(port);
  return build(kArenaWebserverUnreachable, {host, p, e});
}
std::string tr_format_request_send_failed(std::string_view e) { return build(kRequestSendFailed, {e}); }
std::string tr_format_response_read_failed(std::string_view e) { return build(kResponseReadFailed, {e}); }
std::string tr_format_arena_responded(std::string_view status) { return build(kArenaResponded, {status}); }
std::string tr_format_reply_port_in_use(std::int64_t reply_port, std::string_view e) {
  const std::string p = num(reply_port);
  return build(kReplyPortInUse, {p, e});
}
std::string tr_format_arena_no_osc_reply(std::int64_t reply_port) {
  const std::string p = num(reply_port);
  return build(kArenaNoOscReply, {p});
}
std::string tr_format_whole_column_label(std::int64_t first) {
  const std::string f = num(first);
  return build(kWholeColumnLabel, {f});
}
std::string tr_format_clear_when_ended_label(std::string_view label) { return build(kClearWhenEndedLabel, {label}); }

// ---- Application shell: start-up and listening

std::string tr_format_startup_summary(std::string_view project, std::int64_t cues, std::string_view host,
                                      std::int64_t port, std::optional<std::uint32_t> fixed_fps,
                                      std::int64_t channel_index, std::optional<std::int64_t> ltc2_channel_index,
                                      std::int64_t deck_wait_ms, std::int64_t lookahead_frames) {
  // The language is read once so that the fps fallback, the LTC 2 suffix and the summary all use
  // the same language, even if the setting changes during the call.
  const Language lang = current_language();
  const std::string count = num(cues);
  const std::string p = num(port);
  // With no fixed rate, the fps slot gets tr_for's text for "auto detect" in the same language;
  // otherwise it gets the number. For example, 25 gives "25".
  const std::string fps = fixed_fps ? num(*fixed_fps) : std::string(tr_for(lang, "自動偵測", "Auto detect"));
  // channel_index counts from zero and the text counts from one, so index 0 is shown as "1". The
  // LTC 2 index below is shifted in the same way.
  const std::string ch = num(channel_index + 1);
  std::string ltc2;
  if (ltc2_channel_index) {
    const std::string ch2 = num(*ltc2_channel_index + 1);
    // For example, an LTC 2 index of 1 gives " · LTC 2 ch 2". With no second input, ltc2 stays
    // empty and {ltc2} adds nothing.
    ltc2 = build_in(lang, kLtc2ChannelSuffix, {ch2});
  }
  const std::string wait = num(deck_wait_ms);
  const std::string ahead = num(lookahead_frames);
  // For example, project "show", 12 cues, host "arena-pc" port 7000, no fixed fps, channel index 0
  // and no LTC 2 input, with 200 ms and 2 frames, give "Project show · 12 cues · Arena
  // arena-pc:7000 · fps Auto detect · ch 1 · deck wait 200 ms · lookahead 2 fr".
  return build_in(lang, kStartupSummary, {project, count, host, p, fps, ch, ltc2, wait, ahead});
}

// Unlike tr_format_startup_summary, this builder writes the channel exactly as given, without
// adding one.
std::string tr_format_ltc2_channel_suffix(std::int64_t channel) {
  const std::string c = num(channel);
  return build(kLtc2ChannelSuffix, {c});
}
std::string tr_format_log_file_open_failed(std::string_view e) { return build(kLogFileOpenFailed, {e}); }
std::string tr_format_test_mode_file(std::string_view path) { return build(kTestModeFile, {path}); }
std::string tr_format_project_file_missing(std::string_view path) { return build(kProjectFileMissing, {path}); }
std::string tr_format_project_not_a_file(std::string_view path) { return build(kProjectNotAFile, {path}); }

std::string tr_format_listening(std::string_view source, std::int64_t sample_rate, std::int64_t channels,
                                std::int64_t ch) {
  const std::string rate = num(sample_rate);
  const std::string count = num(channels);
  const std::string c = num(ch);
  // source fills the first {}, then rate and channel count; the read channel fills {ch}, written
  // as given.
  return build(kListening, {source, rate, count, c});
}
std::string tr_format_listening_ltc2(std::string_view device, std::int64_t ch2) {
  const std::string c = num(ch2);
  return build(kListeningLtc2, {device, c});
}
std::string tr_format_ltc2_channel(std::int64_t ch2) {
  const std::string c = num(ch2);
  return build(kLtc2Channel, {c});
}
std::string tr_format_audio_open_failed(std::string_view e) { return build(kAudioOpenFailed, {e}); }
std::string tr_format_ltc2_audio_failed(std::string_view e) { return build(kLtc2AudioFailed, {e}); }
std::string tr_format_no_audio_for(std::int64_t seconds) {
  const std::string n = num(seconds);
  return build(kNoAudioFor, {n});
}
std::string tr_format_audio_input_stopped(int input, std::string_view name, std::string_view e) {
  return build(kAudioInputStopped, {input_prefix(input), name, e});
}
std::string tr_format_audio_input_back(int input, std::string_view name) {
  return build(kAudioInputBack, {input_prefix(input), name});
}
std::string tr_format_audio_input_not_yet(int input, std::string_view name, std::string_view e) {
  return build(kAudioInputNotYet, {input_prefix(input), name, e});
}
std::string tr_format_audio_service_silent(std::int64_t seconds) {
  const std::string n = num(seconds);
  return build(kAudioServiceSilent, {n});
}
std::string tr_format_audio_left(int input, std::string_view name, std::int64_t seconds, bool listening_goes_on) {
  const std::string n = num(seconds);
  // The bool only selects the site, and both sites take the same three values in the same order.
  // The text of the kAudioLeftListening site adds that listening goes on.
  return build(listening_goes_on ? kAudioLeftListening : kAudioLeft, {input_prefix(input), n, name});
}

// ---- Application shell: files, backups and imports

std::string tr_format_settings_save_failed(std::string_view e) { return build(kSettingsSaveFailed, {e}); }
std::string tr_format_auto_backup_failed(std::string_view e) { return build(kAutoBackupFailed, {e}); }
std::string tr_format_saved(std::string_view path) { return build(kSaved, {path}); }
std::string tr_format_save_failed(std::string_view e) { return build(kSaveFailed, {e}); }
std::string tr_format_open_failed(std::string_view e) { return build(kOpenFailed, {e}); }
std::string tr_format_opened_project(std::string_view path, std::int64_t cues) {
  const std::string n = num(cues);
  return build(kOpenedProject, {path, n});
}
std::string tr_format_unsaved_changes(std::string_view name) { return build(kUnsavedChanges, {name}); }
std::string tr_format_write_failed(std::string_view e) { return build(kWriteFailed, {e}); }
std::string tr_format_read_file_failed(std::string_view e) { return build(kReadFileFailed, {e}); }
std::string tr_format_replace_file(std::string_view name) { return build(kReplaceFile, {name}); }
std::string tr_format_exported_to(std::string_view path) { return build(kExportedTo, {path}); }
// num(n) is a temporary that lives through the build call, like the other inline conversions in
// this file.
std::string tr_format_duplicate_cue_ids(std::int64_t n) { return build(kDuplicateCueIds, {num(n)}); }

std::string tr_format_imported_cues(std::int64_t n) {
  const std::string s = num(n);
  return build(kImportedCues, {s});
}
std::string tr_format_import_failed(std::string_view e) { return build(kImportFailed, {e}); }
std::string tr_format_filled_end_times(std::int64_t n) {
  const std::string s = num(n);
  return build(kFilledEndTimes, {s});
}
std::string tr_format_added_cues_from_save(std::int64_t n) {
  const std::string s = num(n);
  return build(kAddedCuesFromSave, {s});
}

std::string tr_format_backups_title(std::optional<std::string_view> folder_name) {
  const Language lang = current_language();
  // The fallback name is chosen once for the Chinese fill. The English lambda makes it again
  // through backups_title_en with the same language, so both candidates agree.
  const std::string_view name = folder_name ? *folder_name : tr_for(lang, "未命名", "Untitled");
  const std::string_view args[] = {name};
  return choose(lang, kBackupsTitle.key, format_key(kBackupsTitle.key, args),
                [&] { return backups_title_en(lang, folder_name); });
}

std::string tr_format_cue_count(std::int64_t cues) {
  const std::string n = num(cues);
  return build(kCueCount, {n});
}
std::string tr_format_restored_backup(std::string_view label) { return build(kRestoredBackup, {label}); }
std::string tr_format_restore_failed(std::string_view e) { return build(kRestoreFailed, {e}); }
std::string tr_format_deck_list_read_failed(std::string_view e) { return build(kDeckListReadFailed, {e}); }
// count is passed separately and is not taken from names.size(). The list is joined with "、" and
// the same joined text goes into both languages.
std::string tr_format_decks_read(std::int64_t count, std::span<const std::string> names) {
  const std::string n = num(count);
  // For example, names {"A", "B"} give "A、B", so a count of 2 gives "Read 2 decks from Arena: A、B"
  // in English.
  const std::string list = join(names, "、");
  return build(kDecksRead, {n, list});
}
std::string tr_format_duplicate_deck_names(std::span<const std::string> names) {
  const std::string list = join(names, "、");
  return build(kDuplicateDeckNames, {list});
}

// ---- Cue table, status and settings panels

std::string tr_format_edit_hint(std::string_view hint) { return build(kEditHint, {hint}); }
std::string tr_format_layers_clear_each(std::int64_t count) {
  const std::string n = num(count);
  return build(kLayersClearEach, {n});
}
std::string tr_format_layer_ends(std::int64_t layer, std::string_view end_time) {
  const std::string l = num(layer);
  return build(kLayerEnds, {l, end_time});
}
std::string tr_format_number_only(std::int64_t deck) {
  const std::string d = num(deck);
  return build(kNumberOnly, {d});
}
std::string tr_format_deck_name_missing_in_arena(std::string_view name, std::int64_t deck) {
  const std::string d = num(deck);
  return build(kDeckNameMissingInArena, {name, d});
}
std::string tr_format_deck_by_name_hint(std::string_view name) { return build(kDeckByNameHint, {name}); }
std::string tr_format_undo_tooltip(std::string_view shortcut) { return build(kUndoTooltip, {shortcut}); }
std::string tr_format_redo_tooltip(std::string_view shortcut) { return build(kRedoTooltip, {shortcut}); }
std::string tr_format_no_timecode_for(std::int64_t ms) {
  const std::string s = num(ms);
  return build(kNoTimecodeFor, {s});
}
std::string tr_format_ltc2_no_timecode(std::int64_t ms) {
  const std::string s = num(ms);
  return build(kLtc2NoTimecode, {s});
}
std::string tr_format_fps_set_receiving(std::int64_t f, std::int64_t g) {
  const std::string fs = num(f);
  const std::string gs = num(g);
  return build(kFpsSetReceiving, {fs, gs});
}
std::string tr_format_frames_beyond_fps(std::int64_t bad, std::int64_t f) {
  const std::string b = num(bad);
  const std::string fs = num(f);
  return build(kFramesBeyondFps, {b, fs});
}
std::string tr_format_frames_early(std::int64_t n) {
  const std::string s = num(n);
  return build(kFramesEarly, {s});
}
std::string tr_format_frames_late(std::int64_t n) {
  const std::string s = num(n);
  return build(kFramesLate, {s});
}
std::string tr_format_channel(std::int64_t channel) {
  const std::string c = num(channel);
  return build(kChannel, {c});
}
std::string tr_format_channel_missing(std::int64_t channel) {
  const std::string c = num(channel);
  return build(kChannelMissing, {c});
}
// FileLabelKey::Name selects the {name} site and any other key selects the {f} site. Only the key,
// and so the translation entry, differs, since the two wordings are the same.
std::string tr_format_file_label(FileLabelKey key, std::string_view file_name) {
  return build(key == FileLabelKey::Name ? kFileLabelName : kFileLabelF, {file_name});
}
std::string tr_format_not_connected_suffix(std::string_view device) { return build(kNotConnectedSuffix, {device}); }
std::string tr_format_system_default_named(std::string_view device) { return build(kSystemDefaultNamed, {device}); }
std::string tr_format_device_channels(std::string_view device, std::int64_t channels) {
  const std::string n = num(channels);
  return build(kDeviceChannels, {device, n});
}
std::string tr_format_more_targets(std::int64_t extra) {
  const std::string n = num(extra);
  return build(kMoreTargets, {n});
}
std::string tr_format_also_sending_to(std::span<const std::string> names) {
  // Joined with newlines, so each target sits on its own line after the "Also sending to:" line.
  const std::string list = join(names, "\n");
  return build(kAlsoSendingTo, {list});
}
std::string tr_format_log_files_hint(std::int64_t kept) {
  const std::string n = num(kept);
  return build(kLogFilesHint, {n});
}
std::string tr_format_deck_names_hint(std::string_view short_text) { return build(kDeckNamesHint, {short_text}); }
std::string tr_format_deck_names_read_hint(std::int64_t count) {
  const std::string n = num(count);
  return build(kDeckNamesReadHint, {n});
}

// ---- Cues from an Arena save

std::string tr_format_deck_live_from_arena(std::int64_t deck, std::int64_t smpte_clips,
                                           std::chrono::system_clock::time_point read_at) {
  const Language lang = current_language();
  const std::string d = num(deck);
  const std::string n = num(smpte_clips);
  // The time is formatted once and used both in the Chinese fill and in the English lambda, so the
  // two texts show the same clock reading.
  const std::string t = local_time_text(read_at);
  const std::string_view args[] = {d, n, t};
  return choose(lang, kDeckLiveFromArena.key, format_key(kDeckLiveFromArena.key, args),
                [&] { return deck_live_en(deck, smpte_clips, t); });
}
std::string tr_format_save_suffix(std::string_view base) { return build(kSaveSuffix, {base}); }
std::string tr_format_live_suffix(std::string_view base) { return build(kLiveSuffix, {base}); }
std::string tr_format_add_to_cue_list(std::int64_t n) {
  const std::string s = num(n);
  return build(kAddToCueList, {s});
}
std::string tr_format_fill_end_times_button(std::int64_t n) {
  const std::string s = num(n);
  return build(kFillEndTimesButton, {s});
}
std::string tr_format_save_time_live_deck(std::string_view t, std::int64_t d) {
  const std::string deck = num(d);
  return build(kSaveTimeLiveDeck, {t, deck});
}
std::string tr_format_save_time_saved_only(std::string_view t) { return build(kSaveTimeSavedOnly, {t}); }
std::string tr_format_arena_other_composition(std::string_view name) {
  return build(kArenaOtherComposition, {name});
}
std::string tr_format_live_read_failed(std::string_view e) { return build(kLiveReadFailed, {e}); }
std::string tr_format_skipped_no_length(std::span<const std::string> clips) {
  const std::string zh = join(clips, "、");
  const std::string en = join(clips, ", ");
  // Each language gets its own separator: "、" for the Chinese fill and ", " for the English one.
  // Retargeted translations start from the Chinese fill with "、".
  return build_in(current_language(), kSkippedNoLength, {zh}, {en});
}
std::string tr_format_unsaved_smpte_changes(std::int64_t deck) {
  const std::string d = num(deck);
  return build(kUnsavedSmpteChanges, {d});
}
// Column, layer and clip name fill the three positional slots in order. The kSmpteRemovedInArena
// builder below takes the same arguments.
std::string tr_format_smpte_added_in_arena(std::int64_t column, std::int64_t layer, std::string_view clip) {
  const std::string c = num(column);
  const std::string l = num(layer);
  return build(kSmpteAddedInArena, {c, l, clip});
}
std::string tr_format_smpte_removed_in_arena(std::int64_t column, std::int64_t layer, std::string_view clip) {
  const std::string c = num(column);
  const std::string l = num(layer);
  return build(kSmpteRemovedInArena, {c, l, clip});
}
// fps fills the named {fps} after the positional count. For example, 8 and 25 give "Preview: 8
// cues (timecode at 25 fps)".
std::string tr_format_preview_count(std::int64_t n, std::int64_t fps) {
  const std::string s = num(n);
  const std::string f = num(fps);
  return build(kPreviewCount, {s, f});
}
std::string tr_format_ends_at(std::string_view t) { return build(kEndsAt, {t}); }
// For example, layer 2 and slot 5 give "Layer 2 · slot 5" in English and "Layer 2 · 格 5" in
// Chinese.
std::string tr_format_layer_slot(std::int64_t layer, std::int64_t slot) {
  const std::string l = num(layer);
  const std::string s = num(slot);
  return build(kLayerSlot, {l, s});
}
std::string tr_format_already_in_list(std::string_view label) { return build(kAlreadyInList, {label}); }

// ---- Software update

std::string tr_format_update_button(std::string_view version) { return build(kUpdateButton, {version}); }
std::string tr_format_current_version(std::string_view cur) { return build(kCurrentVersion, {cur}); }
std::string tr_format_downloading_version(std::string_view version) {
  return build(kDownloadingVersion, {version});
}
std::string tr_format_version_ready(std::string_view version) { return build(kVersionReady, {version}); }
std::string tr_format_installing_version(std::string_view version) {
  return build(kInstallingVersion, {version});
}
std::string tr_format_update_failed(std::string_view d) { return build(kUpdateFailed, {d}); }
// dir fills {dir} as given, so the message shows the folder text that the caller passes.
std::string tr_format_no_write_permission(std::string_view dir) { return build(kNoWritePermission, {dir}); }

}  // namespace orvane
