/*
 * Pins the exact text of every message builder in three languages: each case stores a call to one
 * builder as a lambda, and the first test sets the active language before each call and compares
 * the result with the expected Traditional Chinese, English and Japanese text. Because the lambdas
 * run only after the language has been switched, a builder has to choose its wording at call time,
 * not when the case is built. Further tests cover languages served by re-targeting the Chinese
 * message, words a builder picks for itself, the decimal form of fade seconds, and a check that
 * every builder listed in the message catalogue has a case here.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "i18n/catalogue.h"
#include "i18n/messages.h"
#include "i18n/tr.h"
#include "language_guard.h"
#include "show/timecode.h"

namespace orvane {
namespace {

using test::LanguageGuard;

// One builder call with its Traditional Chinese, English and Japanese results.
struct BuilderCase {
  // Matched against MessageSite::builder by EveryBuilderIsCovered; a name repeats when one builder
  // has several cases.
  const char* builder;
  // Deferred so it runs after the language is switched; its result must match the expected text
  // exactly.
  std::function<std::string()> call;
  std::string zh;
  // Leading spaces are part of the expected text where a builder adds them, as in the English
  // fade-in note.
  std::string en;
  std::string ja;
};

// Builds a time point from a local wall-clock time on a fixed day; mktime reads the fields as
// local time, so a builder that shows the point in local time prints the same hh:mm:ss on any
// machine.
std::chrono::system_clock::time_point local_time(int h, int m, int s) {
  // Value-initialised so fields not set below, such as the weekday, start at zero; mktime works
  // those out itself.
  std::tm tm{};
  // tm_year counts years from 1900.
  tm.tm_year = 2024 - 1900;
  // tm_mon counts months from zero.
  tm.tm_mon = 4;
  tm.tm_mday = 6;
  tm.tm_hour = h;
  tm.tm_min = m;
  tm.tm_sec = s;
  // Negative lets mktime decide daylight saving itself instead of being told, so the hour is not
  // shifted by one.
  tm.tm_isdst = -1;
  return std::chrono::system_clock::from_time_t(std::mktime(&tm));
}

// Shared by the builders that join names. Most join with "、" in every language, English included
// for decks_read and duplicate_deck_names; the English skipped_no_length joins with ", ", and
// also_sending_to puts each name on its own line.
const std::vector<std::string> kTwoNames = {"Intro", "Finale"};

// Returns a fresh vector on each call; the tests call it once to compare texts and once to collect
// builder names. Builders given 1 as the LTC index (timecode_in, keep_playing_read_failed,
// audio_input_back, audio_left) print no "LTC 2 · " prefix, while index 2 adds it; audio_left also
// drops "old" from its text when its flag is false.
std::vector<BuilderCase> builder_cases() {
  // Captured by copy in the timecode cases, so those lambdas stay valid after this function
  // returns; format_timecode puts a semicolon before the frames when its flag is true and a colon
  // when false, giving 01:02:03;04 and 01:02:03:04.
  const Timecode tc{1, 2, 3, 4};
  // Worked values from the table: startup_summary takes zero-based channels and shows them plus
  // one (0 gives ch 1, LTC 2 index 1 gives ch 2, 3 gives ch 4), a missing frame rate becomes the
  // auto-detect word, and a missing LTC 2 channel leaves that segment out. Fade seconds drop
  // trailing zeros (2.0 gives 2s); the wav cases use the largest 32-bit rate and 16-bit channel
  // count; both FileLabelKey values give one label; a null title gives the untitled word.
  return {
      {"tr_format_log_clear_all", [] { return tr_format_log_clear_all("LTC", "Opening"); }, "[LTC] Opening → 清除",
       "[LTC] Opening → clear",
       "[LTC] Opening → クリア"},
      {"tr_format_log_clear_layer", [] { return tr_format_log_clear_layer("手動", "Blackout", 3); },
       "[手動] Blackout → 清除 layer 3", "[手動] Blackout → clear layer 3",
       "[手動] Blackout → レイヤー 3 をクリア"},
      {"tr_format_fade_in_note", [] { return tr_format_fade_in_note(1.5f); }, "（淡入 1.5s）", " (fade in 1.5s)",
       "（フェードイン 1.5秒）"},
      {"tr_format_fade_out_note", [] { return tr_format_fade_out_note(2.0f); }, "淡出 2s", "fade out 2s",
       "フェードアウト 2秒"},
      {"tr_format_deck_list_not_loaded", [] { return tr_format_deck_list_not_loaded("Intro", 2); },
       "還沒讀到 Arena 的 deck 清單，「Intro」先用編號 2", "Arena deck list not loaded yet; using deck 2 for \"Intro\"",
       "Arena のデッキ一覧をまだ読み込んでいません。「Intro」はひとまず番号 2 を使います"},
      {"tr_format_deck_name_unknown", [] { return tr_format_deck_name_unknown("Intro", 2); },
       "Arena 裡找不到名為「Intro」的 deck，改用編號 2", "No deck named \"Intro\" in Arena; using deck 2",
       "Arena に「Intro」という名前のデッキがありません。番号 2 を使います"},
      {"tr_format_early_deck_switch", [] { return tr_format_early_deck_switch(120, "2「Intro」", "Song 2"); },
       "[LTC] 提早 120ms 切到 deck 2「Intro」（下一個 cue Song 2）",
       "[LTC] deck 2「Intro」 selected 120ms early (next: Song 2)",
       "[LTC] 120ms 前にデッキ 2「Intro」 へ切り替え（次のキュー Song 2）"},
      {"tr_format_ltc_lost_backup_clip", [] { return tr_format_ltc_lost_backup_clip(4, 7); },
       "LTC 中斷 → 清除全部，改播備用畫面 layer 4 第 7 格", "LTC lost → clear all, backup clip layer 4 slot 7",
       "LTC 途絶 → 全てクリアし、バックアップ映像（レイヤー 4 のスロット 7）を再生"},
      {"tr_format_backup_clip_taken_off", [] { return tr_format_backup_clip_taken_off(5); },
       "重新監聽 → 拿掉 layer 5 的備用畫面", "Listening again → backup clip taken off layer 5",
       "受信再開 → レイヤー 5 のバックアップ映像を外しました"},
      {"tr_format_ltc_restored_clips", [] { return tr_format_ltc_restored_clips(3); }, "LTC 恢復 → 3 個 clip 切回 SMPTE",
       "LTC restored → 3 clip(s) back to SMPTE",
       "LTC 復帰 → クリップ 3 個を SMPTE に戻しました"},
      {"tr_format_fps_mismatch", [] { return tr_format_fps_mismatch(2, 25, 30); },
       "LTC 2 · 影格率不符：設定 25 fps，收到的 LTC 是 30 fps（cue 會在錯的時間觸發）",
       "LTC 2 · Frame rate mismatch: set to 25 fps, incoming LTC is 30 fps (cues will fire at the wrong time)",
       "LTC 2 · フレームレート不一致：設定は 25 fps、受信中の LTC は 30 fps です（キューが誤ったタイミングで発火します）"},
      {"tr_format_timecode_in", [tc] { return tr_format_timecode_in(2, format_timecode(tc, true)); }, "LTC 2 · 收到時間碼 01:02:03;04",
       "LTC 2 · Timecode in: 01:02:03;04",
       "LTC 2 · タイムコード受信：01:02:03;04"},
      {"tr_format_timecode_in", [tc] { return tr_format_timecode_in(1, format_timecode(tc, false)); }, "收到時間碼 01:02:03:04",
       "Timecode in: 01:02:03:04",
       "タイムコード受信：01:02:03:04"},
      {"tr_format_address_not_found", [] { return tr_format_address_not_found("arena.local", 7000); },
       "找不到位址 arena.local:7000", "Address not found: arena.local:7000",
       "アドレスが見つかりません：arena.local:7000"},
      {"tr_format_clips_back_to_smpte", [] { return tr_format_clips_back_to_smpte(2); }, "2 個 clip 切回 SMPTE",
       "2 clip(s) back to SMPTE",
       "クリップ 2 個を SMPTE に戻しました"},
      {"tr_format_osc_send_failed", [] { return tr_format_osc_send_failed("refused"); }, "OSC 送出失敗：refused",
       "OSC send failed: refused",
       "OSC 送信失敗：refused"},
      {"tr_format_osc_not_delivered", [] { return tr_format_osc_not_delivered("/a 1", "refused"); },
       "OSC 沒送到：/a 1（refused）", "OSC not delivered: /a 1 (refused)", "OSC を送れませんでした：/a 1（refused）"},
      {"tr_format_extra_target_not_address", [] { return tr_format_extra_target_not_address("arena-b:7000"); },
       "其他 Arena「arena-b:7000」不是 IP 位址，不會送任何東西給它",
       "Other Arena \"arena-b:7000\" is not an IP address: nothing is sent to it",
       "ほかの Arena「arena-b:7000」は IP アドレスではないため、何も送信しません"},
      {"tr_format_keep_playing_switched", [] { return tr_format_keep_playing_switched(2, 0); },
       "LTC 2 · 繼續播放：0 個 SMPTE 2 clip 改用 Timeline", "LTC 2 · Keep playing: 0 SMPTE 2 clip(s) switched to Timeline",
       "LTC 2 · 再生継続：SMPTE 2 のクリップ 0 個を Timeline に切り替えました"},
      {"tr_format_keep_playing_read_failed", [] { return tr_format_keep_playing_read_failed(1, "timed out"); },
       "繼續播放：讀不到 Arena 目前在播的 clip（timed out）", "Keep playing: can't read Arena's playing clips (timed out)",
       "再生継続：Arena で再生中のクリップを読み取れません（timed out）"},
      {"tr_format_input_device_not_found", [] { return tr_format_input_device_not_found("USB Audio"); },
       "找不到輸入裝置「USB Audio」（拔掉了？）", "input device \"USB Audio\" not found (unplugged?)",
       "入力デバイス「USB Audio」が見つかりません（抜けていませんか？）"},
      {"tr_format_device_list_unreadable", [] { return tr_format_device_list_unreadable("busy"); },
       "讀不到裝置清單：busy", "cannot read the device list: busy", "デバイス一覧を読み取れません：busy"},
      {"tr_format_device_config_unreadable", [] { return tr_format_device_config_unreadable("busy"); },
       "讀不到裝置設定：busy", "cannot read device config: busy",
       "デバイス設定を読み取れません：busy"},
      {"tr_format_cannot_open_audio_input", [] { return tr_format_cannot_open_audio_input("busy"); },
       "開不了音訊輸入：busy", "cannot open audio input: busy",
       "オーディオ入力を開けません：busy"},
      {"tr_format_cannot_start_audio_input", [] { return tr_format_cannot_start_audio_input("busy"); },
       "音訊輸入無法開始：busy", "cannot start audio input: busy",
       "オーディオ入力を開始できません：busy"},
      {"tr_format_unsupported_sample_format", [] { return tr_format_unsupported_sample_format("U8"); },
       "不支援的取樣格式：U8", "unsupported sample format: U8",
       "対応していないサンプル形式：U8"},
      {"tr_format_file_source", [] { return tr_format_file_source("show.wav"); }, "檔案：show.wav", "File: show.wav",
       "ファイル：show.wav"},
      {"tr_format_unsupported_wav_format", [] { return tr_format_unsupported_wav_format(3, 64); },
       "不支援的 wav 格式（format 3，64 bit）", "Unsupported wav format (format 3, 64 bit)",
       "対応していない WAV 形式です（format 3、64 bit）"},
      {"tr_format_unsupported_wav_rate", [] { return tr_format_unsupported_wav_rate(4294967295); },
       "不支援的 wav 取樣率（4294967295 Hz）", "Unsupported wav sample rate (4294967295 Hz)",
       "対応していない WAV のサンプルレートです（4294967295 Hz）"},
      {"tr_format_unsupported_wav_channels", [] { return tr_format_unsupported_wav_channels(65535); },
       "不支援的 wav 聲道數（65535）", "Unsupported wav channel count (65535)",
       "対応していない WAV のチャンネル数です（65535）"},
      {"tr_format_wav_shorter_than_header", [] { return tr_format_wav_shorter_than_header(1.0, 100.0); },
       "wav 檔比標頭寫的短（只有 1.0 秒，標頭寫 100.0 秒），只播放檔案裡有的部分",
       "The wav file is shorter than its header says (1.0 s of 100.0 s); playing what is there",
       "WAV ファイルがヘッダーの記載より短くなっています（100.0 秒のうち 1.0 秒のみ）。ある部分だけを再生します"},
      {"tr_format_cannot_read_file", [] { return tr_format_cannot_read_file("/tmp/a.orvs", "No such file"); },
       "讀不到 /tmp/a.orvs：No such file", "Cannot read /tmp/a.orvs: No such file",
       "/tmp/a.orvs を読み込めません：No such file"},
      {"tr_format_file_too_large", [] { return tr_format_file_too_large(5120, 16); },
       "檔案太大（5120 MB），超過 16 MB 的檔案不讀", "The file is too large (5120 MB); files over 16 MB are not read",
       "ファイルが大きすぎます（5120 MB）。16 MB を超えるファイルは読み込みません"},
      {"tr_format_save_too_large", [] { return tr_format_save_too_large(500, 64); },
       "存檔太大（500 MB），超過 64 MB 的存檔不讀", "The save is too large (500 MB); saves over 64 MB are not read",
       "保存ファイルが大きすぎます（500 MB）。64 MB を超える保存ファイルは読み込みません"},
      {"tr_format_cannot_write_file", [] { return tr_format_cannot_write_file("/tmp/a.orvs", "Disk full"); },
       "寫不進 /tmp/a.orvs：Disk full", "Cannot write /tmp/a.orvs: Disk full",
       "/tmp/a.orvs に書き込めません：Disk full"},
      {"tr_format_name_not_storable", [] { return tr_format_name_not_storable("/tmp/\xEF\xBF\xBD.orvs"); },
       "/tmp/\xEF\xBF\xBD.orvs 的檔名含有無法記進設定的字元，請改個檔名再試",
       "The name of /tmp/\xEF\xBF\xBD.orvs has characters that can't be kept in the settings; rename it and try again",
       "/tmp/\xEF\xBF\xBD.orvs のファイル名には設定に記録できない文字が含まれています。名前を変えてからもう一度お試しください"},
      {"tr_format_unreadable_project_file", [] { return tr_format_unreadable_project_file("missing field `version`"); },
       "專案檔讀不懂：missing field `version`", "Unreadable project file: missing field `version`",
       "プロジェクトファイルを解釈できません：missing field `version`"},
      {"tr_format_not_json", [] { return tr_format_not_json("EOF"); }, "不是 JSON：EOF", "Not JSON: EOF",
       "JSON ではありません：EOF"},
      {"tr_format_unreadable_entry", [] { return tr_format_unreadable_entry("bad"); }, "有一個讀不懂：bad",
       "Unreadable entry: bad",
       "読み取れない項目があります：bad"},
      {"tr_format_settings_unreadable_defaults", [] { return tr_format_settings_unreadable_defaults("bad"); },
       "設定檔讀不懂，改用預設值：bad", "Settings file unreadable, using defaults: bad",
       "設定ファイルを解釈できないため、既定値を使います：bad"},
      {"tr_format_imported_old_settings", [] { return tr_format_imported_old_settings(12); },
       "已從舊版（Electron）接過設定與 12 個 cue", "Imported settings and 12 cues from the old (Electron) version",
       "旧バージョン（Electron）から設定とキュー 12 個を引き継ぎました"},
      {"tr_format_settings_backed_up_bad", [] { return tr_format_settings_backed_up_bad("bad"); },
       "設定檔讀不懂，已備份成 settings-v2.json.bad：bad", "Settings file unreadable, backed up as settings-v2.json.bad: bad",
       "設定ファイルを解釈できないため、settings-v2.json.bad としてバックアップしました：bad"},
      {"tr_format_settings_unreadable_backed_up_as",
       [] { return tr_format_settings_unreadable_backed_up_as("/s/show.json.bad", "bad"); },
       "設定檔讀不懂，改用預設值，原檔已備份成 /s/show.json.bad：bad",
       "Settings file unreadable, using defaults; the file was backed up as /s/show.json.bad: bad",
       "設定ファイルを解釈できないため、既定値を使います。元のファイルは /s/show.json.bad としてバックアップしました：bad"},
      {"tr_format_settings_unreadable_not_backed_up",
       [] { return tr_format_settings_unreadable_not_backed_up("Is a directory", "bad"); },
       "設定檔讀不懂，改用預設值；備份失敗（Is a directory），所以不會覆寫它：bad",
       "Settings file unreadable, using defaults; backing it up failed (Is a directory), so it will not be overwritten: bad",
       "設定ファイルを解釈できないため、既定値を使います。バックアップに失敗した（Is a directory）ため、上書きしません：bad"},
      {"tr_format_settings_not_read", [] { return tr_format_settings_not_read("Is a directory"); },
       "設定檔讀不到，改用預設值，也不會覆寫它：Is a directory",
       "Cannot read the settings file, using defaults; it will not be overwritten: Is a directory",
       "設定ファイルを読み込めないため、既定値を使います。このファイルは上書きしません：Is a directory"},
      {"tr_format_arena_not_json", [] { return tr_format_arena_not_json("EOF"); }, "Arena 回的不是 JSON：EOF",
       "Arena did not return JSON: EOF",
       "Arena の応答が JSON ではありません：EOF"},
      {"tr_format_cannot_resolve_host_error", [] { return tr_format_cannot_resolve_host_error("arena", "NXDOMAIN"); },
       "找不到 arena：NXDOMAIN", "Cannot resolve arena: NXDOMAIN",
       "arena が見つかりません：NXDOMAIN"},
      {"tr_format_cannot_resolve_host", [] { return tr_format_cannot_resolve_host("arena"); }, "找不到 arena",
       "Cannot resolve arena",
       "arena が見つかりません"},
      {"tr_format_arena_webserver_unreachable",
       [] { return tr_format_arena_webserver_unreachable("127.0.0.1", 8080, "refused"); },
       "連不到 Arena 的 Webserver（127.0.0.1:8080）：refused。請到 Arena 的 Preferences → Webserver 打開 REST API",
       "Cannot reach Arena Webserver (127.0.0.1:8080): refused. Enable the REST API in Arena Preferences → Webserver",
       "Arena の Webserver（127.0.0.1:8080）に接続できません：refused。Arena の Preferences → Webserver で REST API を有効にしてください"},
      {"tr_format_request_send_failed", [] { return tr_format_request_send_failed("reset"); }, "送不出請求：reset",
       "Failed to send request: reset",
       "リクエストを送信できません：reset"},
      {"tr_format_response_read_failed", [] { return tr_format_response_read_failed("reset"); }, "讀回應失敗：reset",
       "Failed to read response: reset",
       "応答の読み取りに失敗しました：reset"},
      {"tr_format_arena_responded", [] { return tr_format_arena_responded("HTTP/1.1 404 Not Found"); },
       "Arena 回應 HTTP/1.1 404 Not Found", "Arena responded HTTP/1.1 404 Not Found",
       "Arena の応答：HTTP/1.1 404 Not Found"},
      {"tr_format_reply_port_in_use", [] { return tr_format_reply_port_in_use(7001, "in use"); },
       "收不到 Arena 的回覆：埠 7001 被別的程式占用（in use）。關掉那個程式，或在進階設定改成 Arena OSC 輸出的埠",
       "Can't receive Arena's replies: port 7001 is in use by another program (in use). Close it, or set Arena's OSC "
       "output port in Advanced settings",
       "Arena からの返信を受信できません：ポート 7001 は別のプログラムが使用中です（in use）。そのプログラムを閉じるか、詳細設定で Arena の OSC 出力ポートに変更してください"},
      {"tr_format_arena_no_osc_reply", [] { return tr_format_arena_no_osc_reply(7001); },
       "Arena 沒有回覆 OSC 查詢。請到 Arena 的 Preferences → OSC 打開 Output，送到這台電腦的 7001 埠",
       "Arena didn't answer the OSC queries. In Arena Preferences → OSC, enable Output and send it to this computer, "
       "port 7001",
       "Arena が OSC の問い合わせに応答しません。Arena の Preferences → OSC で Output を有効にし、このコンピューターのポート 7001 へ送るよう設定してください"},
      {"tr_format_whole_column_label", [] { return tr_format_whole_column_label(5); }, "Column 5 整排",
       "Column 5 (whole)",
       "Column 5（カラム全体）"},
      {"tr_format_clear_when_ended_label", [] { return tr_format_clear_when_ended_label("Intro"); },
       "播完清除 · Intro", "Clear when ended · Intro",
       "終了時にクリア · Intro"},
      {"tr_format_startup_summary",
       [] { return tr_format_startup_summary("gala", 12, "127.0.0.1", 7000, std::nullopt, 0, 1, 60, -2); },
       "專案 gala · 12 個 cue · Arena 127.0.0.1:7000 · 影格率 自動偵測 · 第 1 軌 · LTC 2 第 2 軌 · 切 deck 後等待 60 ms · "
       "提早 -2 格",
       "Project gala · 12 cues · Arena 127.0.0.1:7000 · fps Auto detect · ch 1 · LTC 2 ch 2 · deck wait 60 ms · "
       "lookahead -2 fr",
       "プロジェクト gala · キュー 12 個 · Arena 127.0.0.1:7000 · フレームレート 自動検出 · チャンネル 1 · LTC 2 チャンネル 2 · デッキ切替後の待ち 60 ms · 先行 -2 フレーム"},
      {"tr_format_startup_summary",
       [] { return tr_format_startup_summary("gala", 0, "10.0.0.5", 7000, 25u, 3, std::nullopt, 0, 0); },
       "專案 gala · 0 個 cue · Arena 10.0.0.5:7000 · 影格率 25 · 第 4 軌 · 切 deck 後等待 0 ms · 提早 0 格",
       "Project gala · 0 cues · Arena 10.0.0.5:7000 · fps 25 · ch 4 · deck wait 0 ms · lookahead 0 fr",
       "プロジェクト gala · キュー 0 個 · Arena 10.0.0.5:7000 · フレームレート 25 · チャンネル 4 · デッキ切替後の待ち 0 ms · 先行 0 フレーム"},
      {"tr_format_ltc2_channel_suffix", [] { return tr_format_ltc2_channel_suffix(2); }, " · LTC 2 第 2 軌",
       " · LTC 2 ch 2",
       " · LTC 2 チャンネル 2"},
      {"tr_format_log_file_open_failed", [] { return tr_format_log_file_open_failed("denied"); },
       "紀錄檔開不了（不影響觸發）：denied", "Cannot open log file (triggering unaffected): denied",
       "ログファイルを開けません（トリガーには影響しません）：denied"},
      {"tr_format_test_mode_file", [] { return tr_format_test_mode_file("/tmp/ltc.wav"); },
       "測試模式：輸入改用檔案 /tmp/ltc.wav", "Test mode: input from file /tmp/ltc.wav",
       "テストモード：ファイル /tmp/ltc.wav を入力に使用"},
      {"tr_format_project_file_missing", [] { return tr_format_project_file_missing("/tmp/a.orvs"); },
       "專案檔 /tmp/a.orvs 不見了（被移動或刪除？）。內容還在，請用「另存新檔」存一份",
       "Project file /tmp/a.orvs is missing (moved or deleted?). The content is still here; use “Save as” to keep a "
       "copy",
       "プロジェクトファイル /tmp/a.orvs が見つかりません（移動または削除されましたか？）。内容は残っているので、「名前を付けて保存」で保存してください"},
      {"tr_format_project_not_a_file", [] { return tr_format_project_not_a_file("/tmp/a.orvs"); },
       "專案檔 /tmp/a.orvs 不是檔案（是資料夾或特殊檔案）。內容還在，請用「另存新檔」存一份",
       "Project file /tmp/a.orvs is not a file (it is a folder or a special file). The content is still here; use "
       "“Save as” to keep a copy",
       "プロジェクトファイル /tmp/a.orvs はファイルではありません（フォルダーまたは特殊なファイルです）。内容は残っているので、"
       "「名前を付けて保存」で保存してください"},
      {"tr_format_listening", [] { return tr_format_listening("USB Audio", 48000, 2, 1); },
       "開始監聽：USB Audio（48000 Hz，2 軌，讀第 1 軌）", "Listening: USB Audio (48000 Hz, 2 channels, reading channel 1)",
       "受信開始：USB Audio（48000 Hz、2 チャンネル、チャンネル 1 を使用）"},
      {"tr_format_listening_ltc2", [] { return tr_format_listening_ltc2("Line In", 2); }, "；LTC 2：Line In 第 2 軌",
       "; LTC 2: Line In channel 2",
       "；LTC 2：Line In チャンネル 2"},
      {"tr_format_ltc2_channel", [] { return tr_format_ltc2_channel(2); }, "；LTC 2 讀第 2 軌",
       "; LTC 2 on channel 2",
       "；LTC 2 はチャンネル 2 を使用"},
      {"tr_format_audio_open_failed", [] { return tr_format_audio_open_failed("busy"); }, "開啟音訊失敗：busy",
       "Could not open audio: busy",
       "オーディオを開けませんでした：busy"},
      {"tr_format_ltc2_audio_failed", [] { return tr_format_ltc2_audio_failed("busy"); }, "LTC 2 開啟音訊失敗：busy",
       "LTC 2: could not open audio: busy",
       "LTC 2：オーディオを開けませんでした：busy"},
      {"tr_format_no_audio_for", [] { return tr_format_no_audio_for(3); }, "超過 3 秒沒有收到音訊",
       "no audio for over 3 s", "3 秒以上オーディオが届いていません"},
      {"tr_format_audio_input_stopped", [] { return tr_format_audio_input_stopped(2, "USB In", "gone"); },
       "LTC 2 · 音訊輸入「USB In」停了：gone。請檢查裝置、線材和音訊服務；裝置回來就會自動重新開啟",
       "LTC 2 · Audio input \"USB In\" stopped: gone. Check the device, its cable and the audio service; it is "
       "opened again by itself once it is back",
       "LTC 2 · オーディオ入力「USB In」が止まりました：gone。デバイス、ケーブル、オーディオサービスを確認してください。"
       "デバイスが戻ると自動で開き直します"},
      {"tr_format_audio_input_back", [] { return tr_format_audio_input_back(1, "USB In"); },
       "音訊輸入「USB In」回來了，繼續監聽", "Audio input \"USB In\" is back; listening again",
       "オーディオ入力「USB In」が戻りました。受信を続けます"},
      {"tr_format_audio_input_not_yet", [] { return tr_format_audio_input_not_yet(2, "USB In", "gone"); },
       "LTC 2 · 音訊輸入「USB In」還開不了：gone。請檢查裝置、線材和音訊服務，或改選別的輸入；能開的時候會自動開啟",
       "LTC 2 · Audio input \"USB In\" cannot be opened yet: gone. Check the device, its cable and the audio "
       "service, or choose another input; it is opened by itself once it can be",
       "LTC 2 · オーディオ入力「USB In」はまだ開けません：gone。デバイス、ケーブル、オーディオサービスを確認するか、"
       "別の入力を選んでください。開けるようになると自動で開きます"},
      {"tr_format_audio_service_silent", [] { return tr_format_audio_service_silent(2); }, "音訊服務 2 秒內沒有回應",
       "the audio service did not answer within 2 s", "オーディオサービスが 2 秒以内に応答しませんでした"},
      {"tr_format_audio_left", [] { return tr_format_audio_left(2, "USB In", 2, true); },
       "LTC 2 · 音訊服務 2 秒內沒有回應：音訊輸入「USB In」的舊串流留給它處理，監聽繼續",
       "LTC 2 · The audio service did not answer within 2 s: the old stream of audio input \"USB In\" is left to it; "
       "listening goes on",
       "LTC 2 · オーディオサービスが 2 秒以内に応答しませんでした：オーディオ入力「USB In」の古いストリームはサービスに任せ、"
       "受信を続けます"},
      {"tr_format_audio_left", [] { return tr_format_audio_left(1, "USB In", 2, false); },
       "音訊服務 2 秒內沒有回應：音訊輸入「USB In」的串流留給它處理",
       "The audio service did not answer within 2 s: the stream of audio input \"USB In\" is left to it",
       "オーディオサービスが 2 秒以内に応答しませんでした：オーディオ入力「USB In」のストリームはサービスに任せます"},
      {"tr_format_settings_save_failed", [] { return tr_format_settings_save_failed("full"); }, "設定存檔失敗：full",
       "Saving settings failed: full",
       "設定を保存できませんでした：full"},
      {"tr_format_auto_backup_failed", [] { return tr_format_auto_backup_failed("full"); }, "自動備份失敗：full",
       "Auto backup failed: full",
       "自動バックアップに失敗しました：full"},
      {"tr_format_saved", [] { return tr_format_saved("/tmp/a.orvs"); }, "已儲存 /tmp/a.orvs", "Saved /tmp/a.orvs",
       "/tmp/a.orvs に保存しました"},
      {"tr_format_save_failed", [] { return tr_format_save_failed("full"); }, "儲存失敗：full", "Save failed: full",
       "保存に失敗しました：full"},
      {"tr_format_open_failed", [] { return tr_format_open_failed("bad"); }, "開啟失敗：bad", "Open failed: bad",
       "開けませんでした：bad"},
      {"tr_format_opened_project", [] { return tr_format_opened_project("/tmp/a.orvs", 8); },
       "已開啟專案 /tmp/a.orvs（8 個 cue）", "Opened project /tmp/a.orvs (8 cues)",
       "プロジェクト /tmp/a.orvs を開きました（キュー 8 個）"},
      {"tr_format_unsaved_changes", [] { return tr_format_unsaved_changes("gala"); }, "「gala」有未儲存的變更",
       "“gala” has unsaved changes",
       "「gala」には保存されていない変更があります"},
      {"tr_format_write_failed", [] { return tr_format_write_failed("full"); }, "寫不進去：full", "Cannot write: full",
       "書き込めません：full"},
      {"tr_format_read_file_failed", [] { return tr_format_read_file_failed("gone"); }, "讀不到檔案：gone",
       "Cannot read file: gone",
       "ファイルを読み込めません：gone"},
      {"tr_format_replace_file", [] { return tr_format_replace_file("gig.orvs"); }, "「gig.orvs」已經存在，要取代它嗎？",
       "“gig.orvs” already exists. Replace it?", "「gig.orvs」はすでにあります。置き換えますか？"},
      {"tr_format_exported_to", [] { return tr_format_exported_to("/tmp/c.json"); }, "已匯出到 /tmp/c.json",
       "Exported to /tmp/c.json",
       "/tmp/c.json に書き出しました"},
      {"tr_format_imported_cues", [] { return tr_format_imported_cues(4); }, "已匯入 4 個 cue（可用 Ctrl+Z 復原）",
       "Imported 4 cues (Ctrl+Z to undo)",
       "キューを 4 個読み込みました（Ctrl+Z で取り消せます）"},
      {"tr_format_duplicate_cue_ids", [] { return tr_format_duplicate_cue_ids(2); },
       "有 2 個 cue 的 id 和前面的 cue 重複，已換上新的 id", "2 cue(s) had the id of an earlier cue and got a new id",
       "2 個のキューの ID が前のキューと重複していたため、新しい ID に置き換えました"},
      {"tr_format_import_failed", [] { return tr_format_import_failed("bad"); }, "匯入失敗：bad", "Import failed: bad",
       "読み込みに失敗しました：bad"},
      {"tr_format_filled_end_times", [] { return tr_format_filled_end_times(4); },
       "已幫 4 個 cue 補上播完時間（可用 Ctrl+Z 復原）", "Filled in end times for 4 cues (Ctrl+Z to undo)",
       "キュー 4 個に終了時刻を入れました（Ctrl+Z で取り消せます）"},
      {"tr_format_added_cues_from_save", [] { return tr_format_added_cues_from_save(4); },
       "已從存檔加入 4 個 cue（可用 Ctrl+Z 復原）", "Added 4 cues from the save (Ctrl+Z to undo)",
       "保存ファイルからキューを 4 個追加しました（Ctrl+Z で取り消せます）"},
      {"tr_format_backups_title", [] { return tr_format_backups_title("gala"); }, "「gala」的備份，新的在上面",
       "Backups of “gala”, newest first",
       "「gala」のバックアップ（新しい順）"},
      {"tr_format_backups_title", [] { return tr_format_backups_title(std::nullopt); }, "「未命名」的備份，新的在上面",
       "Backups of “Untitled”, newest first",
       "「無題」のバックアップ（新しい順）"},
      {"tr_format_cue_count", [] { return tr_format_cue_count(9); }, "9 個", "9 cues",
       "9 個"},
      {"tr_format_restored_backup", [] { return tr_format_restored_backup("05/06 19:05:42"); },
       "已還原 05/06 19:05:42 的備份（可用 Ctrl+Z 復原 cue 表）", "Restored the backup from 05/06 19:05:42 (Ctrl+Z undoes the cue list)",
       "05/06 19:05:42 のバックアップを復元しました（Ctrl+Z でキューリストを元に戻せます）"},
      {"tr_format_restore_failed", [] { return tr_format_restore_failed("bad"); }, "還原失敗：bad",
       "Restore failed: bad",
       "復元に失敗しました：bad"},
      {"tr_format_deck_list_read_failed", [] { return tr_format_deck_list_read_failed("refused"); },
       "讀不到 Arena 的 deck 清單：refused", "Could not read the deck list from Arena: refused",
       "Arena のデッキ一覧を読み取れません：refused"},
      {"tr_format_decks_read", [] { return tr_format_decks_read(2, kTwoNames); }, "從 Arena 讀到 2 個 deck：Intro、Finale",
       "Read 2 decks from Arena: Intro、Finale",
       "Arena からデッキを 2 個読み込みました：Intro、Finale"},
      {"tr_format_duplicate_deck_names", [] { return tr_format_duplicate_deck_names(kTwoNames); },
       "Arena 裡有同名的 deck：Intro、Finale（用名稱時只會選到第一個，請改成不同名稱）",
       "Arena has decks with the same name: Intro、Finale (by name only the first is used; please rename them)",
       "Arena に同じ名前のデッキがあります：Intro、Finale（名前で指定すると最初のものだけが選ばれます。別々の名前に変更してください）"},
      {"tr_format_edit_hint", [] { return tr_format_edit_hint("淡入秒數"); }, "淡入秒數。點一下直接輸入，或左右拖曳",
       "淡入秒數. Click to type, or drag left/right",
       "淡入秒數。クリックして入力、または左右にドラッグ"},
      {"tr_format_layers_clear_each", [] { return tr_format_layers_clear_each(3); }, "3 層各自清除", "3 layers clear",
       "3 レイヤーを個別にクリア"},
      {"tr_format_layer_ends", [] { return tr_format_layer_ends(2, "00:01:00:00"); }, "Layer 2 播完 00:01:00:00",
       "Layer 2 ends 00:01:00:00",
       "Layer 2 の終了 00:01:00:00"},
      {"tr_format_number_only", [] { return tr_format_number_only(3); }, "3 · （只用編號）", "3 · (number only)",
       "3 ·（番号のみ）"},
      {"tr_format_deck_name_missing_in_arena", [] { return tr_format_deck_name_missing_in_arena("Intro", 3); },
       "Arena 裡找不到「Intro」，觸發時會改用編號 3", "“Intro” not found in Arena; deck 3 will be used when firing",
       "Arena に「Intro」が見つかりません。発火時は番号 3 を使います"},
      {"tr_format_deck_by_name_hint", [] { return tr_format_deck_by_name_hint("Intro"); },
       "用名稱「Intro」：觸發時依名稱找編號，Arena 裡調換順序也不用改",
       "By name “Intro”: the number is looked up when firing, so reordering decks in Arena is fine",
       "名前「Intro」で指定：発火時に名前から番号を探すので、Arena でデッキの順番を入れ替えても変更は不要です"},
      {"tr_format_undo_tooltip", [] { return tr_format_undo_tooltip("Ctrl+Z"); }, "復原  Ctrl+Z", "Undo  Ctrl+Z",
       "元に戻す  Ctrl+Z"},
      {"tr_format_redo_tooltip", [] { return tr_format_redo_tooltip("Ctrl+Y"); }, "重做  Ctrl+Y", "Redo  Ctrl+Y",
       "やり直す  Ctrl+Y"},
      {"tr_format_no_timecode_for", [] { return tr_format_no_timecode_for(500); },
       "超過 500 ms 沒收到時間碼：來源停了、線鬆了，或換了聲道",
       "No timecode for over 500 ms: source stopped, cable loose, or wrong channel",
       "500 ms 以上タイムコードを受信していません：送出元の停止、ケーブルの緩み、またはチャンネル違いが考えられます"},
      {"tr_format_ltc2_no_timecode", [] { return tr_format_ltc2_no_timecode(500); }, "LTC 2 超過 500 ms 沒收到時間碼",
       "LTC 2: no timecode for over 500 ms",
       "LTC 2：500 ms 以上タイムコードを受信していません"},
      {"tr_format_fps_set_receiving", [] { return tr_format_fps_set_receiving(25, 30); }, "⚠ 設定 25 fps，收到 30",
       "⚠ Set 25 fps, receiving 30",
       "⚠ 設定 25 fps、受信 30"},
      {"tr_format_frames_beyond_fps", [] { return tr_format_frames_beyond_fps(2, 24); }, "⚠ 2 個 cue 格號超過 24 fps",
       "⚠ 2 cue(s) have frames beyond 24 fps",
       "⚠ キュー 2 個のフレーム番号が 24 fps を超えています"},
      {"tr_format_frames_early", [] { return tr_format_frames_early(2); }, "提早 2 格", "2 fr early",
       "2 フレーム早め"},
      {"tr_format_frames_late", [] { return tr_format_frames_late(3); }, "延後 3 格", "3 fr late",
       "3 フレーム遅め"},
      {"tr_format_channel", [] { return tr_format_channel(1); }, "第 1 軌", "Channel 1",
       "チャンネル 1"},
      {"tr_format_channel_missing", [] { return tr_format_channel_missing(3); }, "第 3 軌（不存在）",
       "Channel 3 (missing)",
       "チャンネル 3（存在しません）"},
      {"tr_format_file_label", [] { return tr_format_file_label(FileLabelKey::Name, "show.wav"); }, "檔案：show.wav",
       "File: show.wav",
       "ファイル：show.wav"},
      {"tr_format_file_label", [] { return tr_format_file_label(FileLabelKey::F, "show.wav"); }, "檔案：show.wav",
       "File: show.wav",
       "ファイル：show.wav"},
      {"tr_format_not_connected_suffix", [] { return tr_format_not_connected_suffix("USB Audio"); },
       "USB Audio（未連接）", "USB Audio (not connected)",
       "USB Audio（未接続）"},
      {"tr_format_system_default_named", [] { return tr_format_system_default_named("USB Audio"); },
       "系統預設（USB Audio）", "System default (USB Audio)",
       "システム既定（USB Audio）"},
      {"tr_format_device_channels", [] { return tr_format_device_channels("USB Audio", 2); }, "USB Audio  ·  2 軌",
       "USB Audio  ·  2 ch",
       "USB Audio  ·  2 ch"},
      {"tr_format_more_targets", [] { return tr_format_more_targets(2); }, "+2 台", "+2 more",
       "+2 台"},
      {"tr_format_also_sending_to", [] { return tr_format_also_sending_to(kTwoNames); }, "同時送到：\nIntro\nFinale",
       "Also sending to:\nIntro\nFinale",
       "同時送信先：\nIntro\nFinale"},
      {"tr_format_log_files_hint", [] { return tr_format_log_files_hint(10); },
       "每次開啟存一份（含每一則 OSC），保留最近 10 份", "One file per launch (every OSC message); keeps the last 10",
       "起動ごとに 1 ファイル（すべての OSC を記録）、最新 10 件を保持"},
      {"tr_format_deck_names_hint", [] { return tr_format_deck_names_hint("off"); }, "Deck 名稱：off。仍可只用編號",
       "Deck names: off. Numbers still work",
       "デッキ名：off。番号だけでも使えます"},
      {"tr_format_deck_names_read_hint", [] { return tr_format_deck_names_read_hint(4); },
       "Deck 名稱：已從 Arena 讀到 4 個，Deck 欄可以直接選", "Deck names: 4 read from Arena; pick them in the Deck column",
       "デッキ名：Arena から 4 個読み込みました。Deck 列で選べます"},
      {"tr_format_deck_live_from_arena", [] { return tr_format_deck_live_from_arena(2, 5, local_time(9, 5, 7)); },
       "✓ deck 2 是 Arena 現況（5 個 SMPTE clip，09:05:07）", "✓ deck 2 is live from Arena (5 SMPTE clips, 09:05:07)",
       "✓ デッキ 2 は Arena の現在の状態（SMPTE クリップ 5 個、09:05:07）"},
      {"tr_format_save_suffix", [] { return tr_format_save_suffix("Intro"); }, "Intro（存檔）", "Intro (save)",
       "Intro（保存ファイル）"},
      {"tr_format_live_suffix", [] { return tr_format_live_suffix("Intro"); }, "Intro（Arena 現況）", "Intro (live)",
       "Intro（Arena の現状）"},
      {"tr_format_add_to_cue_list", [] { return tr_format_add_to_cue_list(6); }, "加入 cue 表（6 個）",
       "Add to cue list (6)",
       "キューリストに追加（6 個）"},
      {"tr_format_fill_end_times_button", [] { return tr_format_fill_end_times_button(6); },
       "幫表上的 cue 補上播完時間（6 個）", "Fill in end times for listed cues (6)",
       "リストのキューに終了時刻を入れる（6 個）"},
      {"tr_format_save_time_live_deck", [] { return tr_format_save_time_live_deck("2024-05-06 19:05", 2); },
       "存檔時間 2024-05-06 19:05 —— deck 2 用 Arena 現況，其他 deck 用存檔（Arena 還沒存的修改要先按 Ctrl+S）",
       "Saved 2024-05-06 19:05 — deck 2 is live from Arena; other decks come from the save (press Ctrl+S in Arena for "
       "unsaved changes)",
       "保存日時 2024-05-06 19:05 —— デッキ 2 は Arena の現状、他のデッキは保存ファイルの内容です（Arena の未保存の変更は先に Ctrl+S で保存してください）"},
      {"tr_format_save_time_saved_only", [] { return tr_format_save_time_saved_only("2024-05-06 19:05"); },
       "存檔時間 2024-05-06 19:05 —— 只看得到存檔的內容，Arena 裡還沒存的修改不會算進來（先在 Arena 按 Ctrl+S）",
       "Saved 2024-05-06 19:05 — only saved content is visible; unsaved changes in Arena are not included (press Ctrl+S in "
       "Arena first)",
       "保存日時 2024-05-06 19:05 —— 保存済みの内容だけが見えます。Arena の未保存の変更は含まれません（先に Arena で Ctrl+S を押してください）"},
      {"tr_format_arena_other_composition", [] { return tr_format_arena_other_composition("Tour"); },
       "注意：Arena 目前開的是「Tour」，和這個存檔名稱不同",
       "Note: Arena currently has “Tour” open, a different name from this save",
       "注意：Arena で現在開いているのは「Tour」で、この保存ファイルとは名前が違います"},
      {"tr_format_live_read_failed", [] { return tr_format_live_read_failed("timeout"); },
       "即時讀取失敗，改用存檔：timeout", "Live read failed, using the save: timeout",
       "ライブ読み取りに失敗したため、保存ファイルを使います：timeout"},
      {"tr_format_skipped_no_length", [] { return tr_format_skipped_no_length(kTwoNames); },
       "略過（讀不到長度或 offset）：Intro、Finale", "Skipped (no length or offset): Intro, Finale",
       "スキップ（長さまたは offset を読み取れません）：Intro、Finale"},
      {"tr_format_unsaved_smpte_changes", [] { return tr_format_unsaved_smpte_changes(2); },
       "⚠ Arena 的 deck 2 有還沒存進存檔的 SMPTE 修改 —— 在 Arena 按 Ctrl+S，這裡會自動重新讀取：",
       "⚠ Arena deck 2 has SMPTE changes not in the save yet — press Ctrl+S in Arena and this reloads automatically:",
       "⚠ Arena のデッキ 2 に、まだ保存ファイルに入っていない SMPTE の変更があります —— Arena で Ctrl+S を押すと自動で読み直します："},
      {"tr_format_smpte_added_in_arena", [] { return tr_format_smpte_added_in_arena(3, 2, "Intro"); },
       "\u3000＋ Column 3 · Layer 2 Intro（Arena 是 SMPTE，存檔裡不是）",
       "\u3000+ Column 3 · Layer 2 Intro (SMPTE in Arena, not in the save)",
       "　＋ Column 3 · Layer 2 Intro（Arena では SMPTE、保存ファイルでは違います）"},
      {"tr_format_smpte_removed_in_arena", [] { return tr_format_smpte_removed_in_arena(3, 2, "Intro"); },
       "\u3000－ Column 3 · Layer 2 Intro（存檔裡是 SMPTE，Arena 已經不是）",
       "\u3000\u2212 Column 3 · Layer 2 Intro (SMPTE in the save, no longer in Arena)",
       "　－ Column 3 · Layer 2 Intro（保存ファイルでは SMPTE、Arena ではもう違います）"},
      {"tr_format_preview_count", [] { return tr_format_preview_count(7, 30); }, "預覽：7 個（時間碼以 30 fps 計算）",
       "Preview: 7 cues (timecode at 30 fps)",
       "プレビュー：7 個（タイムコードは 30 fps で計算）"},
      {"tr_format_ends_at", [] { return tr_format_ends_at("00:02:00:00"); }, "播完 00:02:00:00", "ends 00:02:00:00",
       "終了 00:02:00:00"},
      {"tr_format_layer_slot", [] { return tr_format_layer_slot(2, 5); }, "Layer 2 · 格 5", "Layer 2 · slot 5",
       "Layer 2 · スロット 5"},
      {"tr_format_already_in_list", [] { return tr_format_already_in_list("Intro"); }, "Intro（表上已有，略過）",
       "Intro (already in list, skipped)",
       "Intro（リストにあるためスキップ）"},
      {"tr_format_update_button", [] { return tr_format_update_button("0.7.0"); }, "新版 0.7.0", "Update 0.7.0",
       "新バージョン 0.7.0"},
      {"tr_format_current_version", [] { return tr_format_current_version("0.6.5"); }, "目前版本 0.6.5",
       "Current version: 0.6.5",
       "現在のバージョン：0.6.5"},
      {"tr_format_downloading_version", [] { return tr_format_downloading_version("0.7.0"); }, "正在下載新版 0.7.0…",
       "Downloading version 0.7.0…",
       "新バージョン 0.7.0 をダウンロード中…"},
      {"tr_format_version_ready", [] { return tr_format_version_ready("0.7.0"); }, "新版 0.7.0 已經下載好",
       "Version 0.7.0 is ready to install",
       "新バージョン 0.7.0 のダウンロードが完了しました"},
      {"tr_format_installing_version", [] { return tr_format_installing_version("0.7.0"); },
       "正在安裝新版 0.7.0，完成後會自動重新開啟", "Installing version 0.7.0; Orvane will reopen when done",
       "新バージョン 0.7.0 をインストールしています。完了すると自動で再起動します"},
      {"tr_format_update_failed", [] { return tr_format_update_failed("checksum"); }, "更新失敗：checksum",
       "Update failed: checksum",
       "更新に失敗しました：checksum"},
      {"tr_format_no_write_permission", [] { return tr_format_no_write_permission("C:/Orvane"); },
       "沒有權限寫入 C:/Orvane。請到官網下載新版手動安裝。",
       "No permission to write to C:/Orvane. Please download and install the new version from the website.",
       "C:/Orvane に書き込む権限がありません。公式サイトから新バージョンをダウンロードして手動でインストールしてください。"},
  };
}

TEST(MessageBuilders, TraditionalChineseEnglishAndJapanese) {
  // One guard for the whole loop; each case calls its builder once per language.
  LanguageGuard guard(Language::TraditionalChinese);
  for (const BuilderCase& c : builder_cases()) {
    // Labels any failure with the builder name, since the expectations alone would not say which
    // case failed.
    SCOPED_TRACE(c.builder);
    // Reset on each pass because the previous case left the language on Japanese.
    guard.set(Language::TraditionalChinese);
    EXPECT_EQ(c.call(), c.zh);
    guard.set(Language::English);
    EXPECT_EQ(c.call(), c.en);
    guard.set(Language::Japanese);
    EXPECT_EQ(c.call(), c.ja);
  }
}

// When the Chinese message cannot be re-targeted (a value holds the literal
// that follows it), Simplified Chinese shows the Chinese message and the
// other table languages the English text.
TEST(MessageBuilders, FailedRetargetFallsBack) {
  LanguageGuard guard(Language::Korean);
  // The name itself holds " → 清除", the literal that follows it in the Chinese message, so Korean
  // shows the English message with the name unchanged.
  EXPECT_EQ(tr_format_log_clear_all("LTC", "a → 清除 b"), "[LTC] a → 清除 b → clear");
  guard.set(Language::Vietnamese);
  // Vietnamese falls back to the same English message.
  EXPECT_EQ(tr_format_log_clear_all("LTC", "a → 清除 b"), "[LTC] a → 清除 b → clear");
  guard.set(Language::SimplifiedChinese);
  // Simplified Chinese keeps the Chinese message instead, so 清除 appears twice.
  EXPECT_EQ(tr_format_log_clear_all("LTC", "a → 清除 b"), "[LTC] a → 清除 b → 清除");
  // A value that only contains the following literal is cut there, and the
  // rest travels with the next value.
  guard.set(Language::Korean);
  // Worked split: the Chinese message reads path, "：", reason, so the first "：" inside the path
  // ends it; the path becomes "a" and "b.orvs：" moves in front of the reason, which then reads
  // "b.orvs：denied" inside the Korean message.
  EXPECT_EQ(tr_format_cannot_read_file("a：b.orvs", "denied"), "a을(를) 읽을 수 없습니다: b.orvs：denied");
}

// Texts the builders choose themselves follow the language of the call: in a
// table language the translated word stands inside the translated message.
TEST(MessageBuilders, DerivedTextsFollowTheLanguage) {
  LanguageGuard guard(Language::Korean);
  // The untitled word inside the Korean title is the Korean one, not the Chinese or English
  // placeholder.
  EXPECT_EQ(tr_format_backups_title(std::nullopt), "“제목 없음”의 백업 (최신순)");
  // Same argument pattern as the table: channels 0 and 1 show as 1 and 2, the missing frame rate
  // becomes the Korean auto-detect text, and the lookahead 3 becomes a Korean frame count.
  EXPECT_EQ(tr_format_startup_summary("p", 1, "h", 1, std::nullopt, 0, 1, 2, 3),
            "프로젝트 p · 큐 1개 · Arena h:1 · 프레임 레이트 자동 감지 · 채널 1 · LTC 2 채널 2 · 덱 전환 후 대기 2 ms · 미리 "
            "3프레임");
  guard.set(Language::SimplifiedChinese);
  // Simplified Chinese has its own wording: fps 30 is printed as given and the missing LTC 2
  // channel drops that segment.
  EXPECT_EQ(tr_format_startup_summary("p", 1, "h", 1, 30u, 0, std::nullopt, 2, 3),
            "项目 p · 1 个 cue · Arena h:1 · 帧率 30 · 第 1 声道 · 切换 deck 后等待 2 ms · 提前 3 帧");
  guard.set(Language::English);
  // The _en variants are checked directly: the untitled word, the colon-separated timecode, and a
  // clock just before midnight with a clip count of zero.
  EXPECT_EQ(format_backups_title_en(std::nullopt), "Backups of “Untitled”, newest first");
  EXPECT_EQ(format_timecode_in_en(1, format_timecode(Timecode{0, 0, 5, 9}, false)), "Timecode in: 00:00:05:09");
  EXPECT_EQ(format_deck_live_en(1, 0, local_time(23, 59, 58)), "✓ deck 1 is live from Arena (0 SMPTE clips, 23:59:58)");
}

// Fade seconds are written as plain decimals, never in exponent form.
TEST(MessageBuilders, FadeSecondsArePlainDecimals) {
  LanguageGuard guard(Language::English);
  // 0.0001f is not exactly one ten-thousandth as a float, yet prints as 0.0001: the text is the
  // shortest plain decimal that reads back as the same value.
  EXPECT_EQ(tr_format_fade_in_note(0.0001f), " (fade in 0.0001s)");
  // Large values keep every integer digit instead of turning to exponent form.
  EXPECT_EQ(tr_format_fade_in_note(100000.0f), " (fade in 100000s)");
  EXPECT_EQ(tr_format_fade_out_note(0.25f), "fade out 0.25s");
  // A value this small keeps all its leading zeros after the point.
  EXPECT_EQ(tr_format_fade_out_note(1e-7f), "fade out 0.0000001s");
}

// Every builder of the catalogue has at least one case above.
TEST(MessageBuilders, EveryBuilderIsCovered) {
  // string_view is enough here: each builder field points at a string literal, which outlives the
  // temporary vector returned by builder_cases.
  std::set<std::string_view> covered;
  for (const BuilderCase& c : builder_cases()) covered.insert(c.builder);
  // Only one direction is checked: a case naming a builder absent from the catalogue would not
  // fail this test.
  for (const MessageSite& site : message_catalogue()) EXPECT_TRUE(covered.count(site.builder)) << site.builder;
}

}  // namespace
}  // namespace orvane
