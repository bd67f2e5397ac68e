/*
 * Gives the User guide's topics: for an index, a title and a body written in the line markup that
 * guide_lines reads, and the about line. guide_section with only an index picks the system from
 * platform_name and calls the two-argument form. That form clamps the index and passes each case's
 * Chinese and English text to tr. Bodies that differ by system carry named placeholders. filled
 * replaces them with strings from linux_only, linux_line, file_manager and the path helpers, each
 * chosen by the GuideSystem passed in. No state is kept between calls.
 */
#include "app/guide_text.h"

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <utility>
#include <vector>

#include "i18n/retarget.h"
#include "i18n/tr.h"
#include "platform/paths.h"

namespace orvane {

namespace {

// What a section says differently on each system stands in its text as a
// named placeholder: the folders, the file manager, and the notes that hold
// only for Linux. Each section is so written, and translated, once; the
// pieces that differ are filled in here.
struct Fill {
  // The placeholder's name without braces, such as "where_it_runs"; filled adds the braces itself.
  std::string_view name;
  // The text for the placeholder's place; it may be empty, as linux_only and linux_line return on
  // Windows.
  std::string value;
};

// Builds one "{name}" placeholder and one CapturedValue per fill, then hands the text and those
// values to fill_template. For the fill {"log_folder", "~/.config/ORVANE/logs"} the placeholder
// built is "{log_folder}". Both strings of each pair given to tr are written with the same
// placeholders, so filled gets them in whichever text it receives.
std::string filled(std::string_view text, std::initializer_list<Fill> fills) {
  std::vector<std::string> placeholders;
  // Reserving every slot up front means the vector never reallocates while it grows. A placeholder
  // string that an earlier CapturedValue was built from therefore stays at the same address while
  // later ones are pushed.
  placeholders.reserve(fills.size());
  std::vector<CapturedValue> values;
  for (const Fill& f : fills) {
    // The braces are added here, so a section text writes "{file_manager}" while its Fill names
    // only "file_manager".
    placeholders.push_back("{" + std::string(f.name) + "}");
    // Each value takes the placeholder text, the bare name and the value, in that order; back() is
    // the string pushed on the line above.
    values.push_back(CapturedValue{placeholders.back(), f.name, f.value});
  }
  // When fill_template gives no result, the text comes back as written, placeholders included,
  // rather than empty.
  std::optional<std::string> out = fill_template(text, values);
  return out ? std::move(*out) : std::string(text);
}

// Text that holds only for Linux, in the place of its placeholder.
std::string linux_only(GuideSystem system, std::string_view text) {
  // Meant for use inside a sentence. For start_folder the English string begins with its own space
  // and the Chinese one has none. On Windows the empty result therefore leaves "any .avc
  // file.{start_folder} Copy the save" reading "any .avc file. Copy the save", with no gap doubled
  // or lost.
  return system == GuideSystem::Linux ? std::string(text) : std::string();
}

// A line that holds only for Linux: its placeholder ends the line before it.
std::string linux_line(GuideSystem system, std::string_view line) {
  // The leading line feed makes the text a line of its own once the guide is split at line feeds.
  // In section 0, "(see Driving several Arenas).{where_it_runs}\n" becomes two lines on Linux and
  // stays one elsewhere, so Windows gains no extra line.
  return system == GuideSystem::Linux ? "\n" + std::string(line) : std::string();
}

// The program that opens the backup and log folders.
std::string file_manager(GuideSystem system) {
  // Only Windows gets the Explorer name; every other system gets the xdg-open wording. The result
  // is placed mid-sentence, as in "opens the folder in {file_manager}.", so neither string ends
  // with a full stop of its own.
  return std::string(system == GuideSystem::Windows
                         ? tr("檔案總管", "File Explorer")
                         : tr("檔案管理員（xdg-open）", "the file manager (through xdg-open)"));
}

// Where the settings file and the log folder usually are.
std::string_view settings_file(GuideSystem system) {
  // The path is not passed through tr, so both languages show the same path. The doubled
  // backslashes are C++ escapes; the text shows %APPDATA%\ORVANE\settings-v2.json.
  return system == GuideSystem::Windows ? "%APPDATA%\\ORVANE\\settings-v2.json" : "~/.config/ORVANE/settings-v2.json";
}

std::string_view log_folder(GuideSystem system) {
  // The same folder as settings_file's, with logs in place of the file name; section 8 places it
  // after "usually".
  return system == GuideSystem::Windows ? "%APPDATA%\\ORVANE\\logs" : "~/.config/ORVANE/logs";
}

// How to find the settings folder, or where it is instead.
std::string settings_folder_hint(GuideSystem system) {
  // The placeholder directly follows "in that same folder", so the English text starts with a
  // space and the Chinese one starts with its full-width bracket and no space. On Windows, section
  // 7 reads "…in that same folder (type %APPDATA% into File Explorer's address bar to get there)."
  return std::string(system == GuideSystem::Windows
                         ? tr("（在檔案總管的網址列輸入 %APPDATA% 就能找到）",
                              " (type %APPDATA% into File Explorer's address bar to get there)")
                         : tr("（有設定 $XDG_CONFIG_HOME 時，是它底下的 ORVANE 資料夾）",
                              " (the ORVANE folder under $XDG_CONFIG_HOME when that is set)"));
}

}  // namespace

// Windows only when platform_name returns exactly "windows"; any other name gets the Linux texts.
GuideSection guide_section(std::size_t index) {
  return guide_section(index, platform_name() == "windows" ? GuideSystem::Windows : GuideSystem::Linux);
}

// Sections run from 0 to 12. Each returns its title first and its body second; the body is filled
// for the given system only where it has placeholders.
GuideSection guide_section(std::size_t index, GuideSystem system) {
  // An index past the end becomes kGuideSectionCount - 1, so a too large index still yields the
  // last topic. If that count is 13, index 20 gives section 12.
  index = std::min(index, kGuideSectionCount - 1);
  switch (index) {
    // The introduction: a paragraph, then three bullets whose terms split_term can separate ("Two
    // timecodes:"). On Linux only, the where_it_runs line follows as a paragraph. A closing
    // paragraph points to Quick start.
    case 0:
      return {tr("這是什麼", "What it does"),
              filled(tr(
                "Orvane 聽 LTC 時間碼，時間一到某個 cue，就用 OSC 告訴 Resolume Arena 該做什麼：切換 deck、播放整個 column 或單一 clip，或清除某一層。\n"
                "• 每一格都重新判斷：每收到一格時間碼，都會重新算出這一刻 Arena 應該在播什麼，所以排練時往前跳、倒回去，畫面都會落在正確的段落。\n"
                "• 兩組時間碼：可以同時收 SMPTE 1 和 SMPTE 2 兩組 LTC，各自帶動自己的 cue（見「雙 LTC」）。\n"
                "• 多台 Arena：同一份 cue 表可以同時帶動好幾台 Arena（見「同時帶動多台 Arena」）。{where_it_runs}\n"
                "從左邊選一個主題。第一次使用，請從「快速開始」讀起。",
                "Orvane listens to LTC timecode and, when the time of a cue arrives, tells Resolume Arena over OSC what to do: switch decks, play a whole column or a single clip, or clear a layer.\n"
                "• Every frame re-checks: each incoming timecode frame works out again what Arena should be playing at that moment, so jumps and rewinds in rehearsal land on the right part of the show.\n"
                "• Two timecodes: SMPTE 1 and SMPTE 2 can come in as two LTC inputs, each driving its own cues (see Dual LTC).\n"
                "• Several Arenas: one cue list can drive several Arena machines at once (see Driving several Arenas).{where_it_runs}\n"
                "Pick a topic on the left. If this is your first time, start with Quick start."),
              {{"where_it_runs", linux_line(system, tr("Resolume Arena 跑在 Windows 或 macOS 上；Orvane 在 Linux 上透過網路帶動它。",
                            "Resolume Arena runs on Windows or macOS; on Linux, Orvane drives it over the network."))}})};
    // Quick start has no placeholders, so its text goes straight into a std::string without
    // filled. Its six numbered lines become items with markers "1." to "6." at indent 4. The
    // closing "! " line becomes a note, with 4 before and 8 after.
    case 1:
      return {tr("快速開始", "Quick start"),
              std::string(tr(
                "1. 在 Arena 打開 OSC 輸入：Preferences → OSC，勾選 OSC Input（預設埠 7000）。要讀 deck 名稱的話，也到 Preferences → Webserver 打開 REST API。\n"
                "2. 連上 Arena：在「Arena IP」填 Arena 那台電腦的 IP，「OSC 埠」填它的 OSC Input 埠。\n"
                "3. 選音訊輸入：在「音訊輸入」選帶 LTC 的裝置與聲道。現場的慣例是左聲道放節目音、右聲道放 LTC。\n"
                "4. 按「開始監聽」：看到「LTC 在線」、大時間碼開始跑就對了。影格率建議用「自動偵測」。\n"
                "5. 建立 cue：播到要切換的地方按「+ 目前時間碼」，或用「從 Arena 存檔產生…」一次排好整首歌。\n"
                "6. 打開右上角的「自動觸發」：時間碼走到 cue 的時間，就會自動送出。\n"
                "! 「自動觸發」關著的時候只監看、不送出任何東西；演出前記得打開。演出中再打開時，只送出跟先前送過的不一樣的部分，常常什麼都不必送（LTC 中斷過的話，見進階設定的「LTC 中斷與恢復」）。",
                "1. Turn on OSC input in Arena: Preferences → OSC, tick OSC Input (default port 7000). For deck names, also enable the REST API under Preferences → Webserver.\n"
                "2. Connect to Arena: enter the Arena computer's IP address under “Arena IP” and its OSC Input port under “OSC port”.\n"
                "3. Pick the audio input: under “Audio input” choose the device and the channel that carry LTC. The usual live convention is programme audio on the left and LTC on the right.\n"
                "4. Press “Start listening”: “LTC live” appears and the big timecode runs. “Auto detect” is the recommended frame rate.\n"
                "5. Make cues: press “+ Current timecode” at each moment where something should change, or use “From Arena save…” to lay out a whole song at once.\n"
                "6. Turn on “Auto trigger” at the top right: cues now fire by themselves when the timecode reaches them.\n"
                "! While “Auto trigger” is off, Orvane only monitors and sends nothing. Turn it on before the show. Turned on again during the show, it sends only what differs from what it had sent before, often nothing (after a loss of LTC, see “LTC lost / back” in Advanced settings)."))};
    // The cue list topic, also without placeholders. The four "- " lines under the Action bullet
    // become sub-items at indent 26 with the "–" marker. The "## " line starts a sub-heading, and
    // the bullets after it cover edits made during a show. A bullet such as "• Action: what Arena
    // should do:" splits at its first ": ", so the term is "Action:" and the later colon stays in
    // the rest.
    case 2:
      return {tr("Cue 表", "The cue list"),
              std::string(tr(
                "每一列是一個 cue。由左到右：\n"
                "• 色點：分組顏色，按一下可以換。同一批產生的 cue 會是同一個顏色。\n"
                "• 編號：自由填寫的編號或名稱，例如舞台監督 cue 單上的號碼。\n"
                "• ▶：手動觸發這個 cue。正在播放的那一列會亮起來。\n"
                "• 時間碼：cue 觸發的時間，格式 時:分:秒:格。旁邊的碼錶按鈕會填上目前的時間碼。\n"
                "• LTC：這個 cue 跟哪一組時間碼，1 或 2。只有打開第二組 LTC 時才會出現。\n"
                "• 動作：要 Arena 做什麼：\n"
                "- 播放 column：觸發選定 deck 上的整個 column（這一排所有 layer）。\n"
                "- 播放單一 clip：只觸發某個 layer 的某一格（單層接續、長 clip）。\n"
                "- 清除這一層：清除某一層；設了淡出的話，從 cue 的時間開始淡出（見「淡入淡出」）。\n"
                "- 清除全部：清除所有 layer。\n"
                "• Deck、Layer、Column/格：在 Arena 的哪裡：哪個 deck、哪一層、哪個 column 或哪一格。從 Arena 讀到 deck 名稱後，deck 可以直接用名稱選。\n"
                "• 播完：到了這個時間碼就清除那一層。播放中會倒數，例如 -0:03。\n"
                "• 淡入 / 淡出：淡入淡出的秒數（見「淡入淡出」）。\n"
                "• 常駐：之後的 column 蓋不掉這一層（Arena 那一層要開 Ignore Column Trigger）。\n"
                "• ⊘ 不觸發：cue 留在表上，但不會觸發。\n"
                "• 備註：歌名或段落，播放時會顯示在上方。\n"
                "• 鎖：鎖住這一列，不能修改。\n"
                "• 刪除：先問過才刪；刪掉後可以用 Ctrl+Z 復原。\n"
                "• 輸入數字：每一個數字欄位（這裡和進階設定裡的）都這樣讀：可以有小數的欄位，小數點用句點或逗號都行（0.5 或 0,5）；超出範圍的數字會變成最接近的那一端，所以在沒有負數的欄位裡，負數會變成最小值；中文、日文或韓文輸入法打出的全形數字（例如２）也照樣算數；其他的字都不算數字，欄位會保留原來的值。\n"
                "• 拖曳數字：拖曳時欄位跟著顯示數字，放開滑鼠才真的改成那個值（這裡和進階設定裡的都一樣）。整段拖曳算一次修改、一步復原，所以演出中 Arena 不會收到拖曳途中經過的數字；直接輸入數字也是一次修改。\n"
                "! 同一個時間點的 cue 依這個順序執行：先清除，再播放 column，最後播放單一 clip。\n"
                "! 切換 deck 之後的「播放 column」會停掉那個 column 裡沒有 clip 的 layer。\n"
                "## 演出中修改\n"
                "「自動觸發」開著、時間碼在跑的時候，修改 cue 表以及它的復原（Ctrl+Z）和重做，會這樣送到 Arena：\n"
                "• 微調正在播的 cue：稍微改一下它的時間、它仍然是正在播的那個時，什麼都不送；復原和重做也一樣。\n"
                "• 加進正在播的 column：把一個「播放 column」的 cue 的時間改成正在播的那個 column 的時間時，開著「換 column 前先清除全部」的話，會先清除，再依表上的順序送出這個時間的所有 column cue；沒開的話，只送出這個 cue 和表上排在它後面、同一個時間的 cue（排在前面的已經依序在 Arena 上了），所以 Arena 最後停在表上最後一個 column，跟重新觸發一樣。該播的 clip 會疊在上面送出。\n"
                "• 離開正在播的 column：為正在播的 column 送出的 column cue 離開它的時候（時間改掉、刪除、設成不觸發，或被復原、匯入拿走），會重送這個 column，讓 Arena 停在表上現在寫的樣子：開著「換 column 前先清除全部」的話，先清除，再依表上的順序送出這個時間的所有 column cue；沒開的話，送出這些 column cue。該播的 clip 會疊在上面送出。\n"
                "• 唯一該播的 column 時間改到後面或設成不觸發：沒有別的 cue 該播，什麼都不送，Arena 停在那個 column 直到下一個 cue；復原也什麼都不送。\n"
                "• 正在播的 clip 離開它的 layer：刪除、設成不觸發、匯入的檔案裡沒有、時間改到後面、改了 layer 或改成別的動作的時候，不管 Arena 的 column 在那一層有沒有東西，都先清除那一層，再重送正在播的 column，讓它在有 clip 的地方把那一層拿回去，該播的 clip 再疊在上面送出（改了 layer 的 clip 送到新的那一層）。設了「常駐」的 clip 也一樣；沒有 column 在播、或沒有別的 cue 該播的時候，就只清除那一層。紀錄會寫這個 clip 不再播放。\n"
                "• 把正在播的 clip 改跟另一組 LTC：另一組時間碼也已經到了它的時間的話，什麼都不送；不然就跟上一條一樣離開它的 layer。\n"
                "• 改了正在播的 cue 要播的東西：deck、column、格或 layer 改了，馬上送出，跟加進正在播的 column 一樣；拖曳數字在放開時送一次。\n"
                "• 「匯入」：跟正在播的 cue 一樣（時間、LTC、動作、deck、layer、column 或格都相同）的 cue，就算已經送過了，雖然匯入的都是新的 cue。所以匯入從這個演出匯出的檔案什麼都不送，它的復原和重做也不送；只有真的不一樣的部分，才會照修改的規則送出。\n"
                "• 開啟別的專案（「檔案 → 開啟…」）：新專案在目前時間碼該播的 column cue，如果跟 Arena 收到的完全一樣，什麼都不送；不一樣的話，整組送出（開著「換 column 前先清除全部」時先清除），該播的 clip 再疊在上面送出。新專案裡沒有的、正在播的 clip，會照上面的規則先清除它那一層。\n"
                "• 「檔案 → 新專案」：新的空白專案什麼都不送，Arena 維持原樣；之後再開啟 Arena 上還在播的那個專案，照上一條的規則，什麼都不送。",
                "Each row is one cue. From left to right:\n"
                "• Colour dot: the group colour; click it to pick another. Cues made in one batch share a colour.\n"
                "• No.: a free number or name, such as the cue number on the stage manager's sheet.\n"
                "• ▶: fires the cue by hand. The row of the cue that is playing lights up.\n"
                "• Timecode: when the cue fires, as hours:minutes:seconds:frames. The stopwatch button beside it fills in the current timecode.\n"
                "• LTC: which timecode the cue follows, 1 or 2. Shown only while the second LTC input is on.\n"
                "• Action: what Arena should do:\n"
                "- Play column: fires a whole column (every layer in it) on the chosen deck.\n"
                "- Play clip: fires one slot on one layer (a layer hand-off, a long clip).\n"
                "- Clear layer: clears one layer; with a fade-out, the layer fades out from the cue's time (see Fades).\n"
                "- Clear all: clears every layer.\n"
                "• Deck, Layer, Col/Slot: where in Arena: the deck, the layer, and the column or slot. Once the deck names are read from Arena, a deck can be picked by name.\n"
                "• Ends: at this timecode the layer is cleared. While the cue plays it counts down, such as -0:03.\n"
                "• Fade in / out: fade times in seconds (see Fades).\n"
                "• Hold: later columns can't replace this layer (turn on Ignore Column Trigger for that layer in Arena).\n"
                "• ⊘ Skip: the cue stays in the list but does not fire.\n"
                "• Note: a song or section name, shown at the top while the cue plays.\n"
                "• Lock: locks the row against changes.\n"
                "• Delete: asks first; Ctrl+Z brings the cue back.\n"
                "• Typed numbers: every number field (here and in Advanced settings) reads what is typed the same way: where a fraction is allowed, its decimal mark is a point or a comma (0.5 or 0,5); a number beyond the field's range becomes the nearest end of it, so a negative number becomes the lowest value of a field without negative numbers; full-width digits from a Chinese, Japanese or Korean input method (such as ２) count as digits; anything else is no number, and the field keeps its old value.\n"
                "• Dragging a number: the field shows the number as you drag, but the value changes only when you let go (here and in Advanced settings). The whole drag is one edit and one undo step, so during the show Arena gets none of the numbers passed on the way; typing a number is one edit too.\n"
                "! Cues that share one moment run in this order: clears first, then the column, then single clips.\n"
                "! “Play column” after a deck switch stops the layers that have no clip in that column.\n"
                "## Changing the list during the show\n"
                "While “Auto trigger” is on and the timecode runs, changes to the cue list, their undo (Ctrl+Z) and redo reach Arena like this:\n"
                "• Nudging the playing cue: changing its time a little, so that it is still the cue playing, sends nothing, nor do its undo and redo.\n"
                "• Joining the playing column: when a “Play column” cue's time is set to the time of the column playing, with “Clear all before switching column” on, the clear goes out, then all the column cues of that time in list order. With it off, only this cue and the cues of that time after it in the list (those before it are already on Arena, in that order), so Arena ends on the list's last column, as a re-fire would. The clips that should be playing are sent on top.\n"
                "• Leaving the playing column: when a column cue that was sent for the column playing leaves it (its time changed, deleted, skipped, or taken away by an undo or an import), the column is sent again, so that Arena ends on what the list now says: with “Clear all before switching column” on, the clear goes out, then all the column cues of that time in list order; with it off, those column cues. The clips that should be playing are sent on top.\n"
                "• The only column due moved later or skipped: with no other cue due, nothing is sent, and Arena stays on that column until the next cue; its undo sends nothing either.\n"
                "• A playing clip leaving its layer: when it is deleted, skipped, missing from an imported file, moved later, given another layer or another action, its layer is cleared first, whatever Arena's column has on it; then the column playing is sent again, so that it takes that layer back where it has a clip there, and the clips that should be playing go on top (a clip given another layer, on its new one). The same holds for a clip with “Hold”; while no column plays, or nothing else is due, the layer is only cleared. The log says the clip is no longer playing.\n"
                "• Giving a playing clip the other LTC: where the other timecode has reached it too, nothing is sent; otherwise it leaves its layer as above.\n"
                "• Changing what a playing cue plays: a new deck, column, slot or layer is sent at once, as a cue joining the playing column is; a dragged number once, at the release.\n"
                "• “Import”: a cue that is the same as one playing (same time, LTC, action, deck, layer and column or slot) counts as already sent, though imported cues are new cues. So importing a file exported from this show sends nothing, nor do its undo and redo; only what really differs goes out, by the same rules as an edit.\n"
                "• Opening another project (“File → Open…”): if the column cues it has due at the current timecode are exactly those Arena was sent, nothing is sent; otherwise they all go out (after the clear, if “Clear all before switching column” is on), with the clips that should be playing on top. A playing clip that the new project lacks has its layer cleared first, as above.\n"
                "• “File → New project”: a new, empty show sends nothing and leaves Arena as it is; opening again the project Arena still shows then sends nothing, by the rule above."))};
    // Cues from Arena: three "## " sub-headings, numbered steps and bullets. start_folder sits
    // inside the third bullet and is filled only on Linux. Step "1. Pick a deck, then tick the
    // columns…" has no ": ", so split_term leaves its term empty and the whole text in rest; its
    // Chinese twin has no "：" either.
    case 3:
      return {tr("從 Arena 產生 cue", "Cues from Arena"),
              filled(tr(
                "cue 表上方的「從 Arena 存檔產生…」會依照 Arena 裡跟 SMPTE 走的 clip（以及它們在時間碼上的入點、出點）自動排出 cue。\n"
                "## 讀取來源\n"
                "• 目前的 deck：Arena 選取中的那個 deck 每 3 秒直接從 Arena 讀一次，還沒存檔的修改也算得到。\n"
                "• 其他 deck：從存檔（.avc）讀。先在 Arena 存檔；存檔更新時這裡會自動重新讀取。\n"
                "• 別台電腦的存檔：用「選擇…」開任何一個 .avc 檔。{start_folder}Arena 那台電腦的存檔可以複製過來，或從共用資料夾開。\n"
                "! 直接讀 Arena 需要 Arena 把 OSC 輸出送到這台電腦的回覆埠（預設 7001）：Arena 的 Preferences → OSC → Output。\n"
                "## 步驟\n"
                "1. 選 deck，然後勾選組成一首歌的 column（連續的幾段）。\n"
                "2. 看過預覽，按「加入 cue 表」。\n"
                "3. 同一批 cue 會標同一個顏色，在表上一眼就能看出是哪一首。\n"
                "4. 整批可以用 Ctrl+Z 一次復原。\n"
                "## 排法\n"
                "• 第一個 column：各層入點相同時，排成一個「播放 column」的 cue；不同時，各層在自己的入點各排一個「播放單一 clip」。\n"
                "• 之後的 column：每一層各排一個「播放單一 clip」，各層在下一段開始時單層接續。\n"
                "• SMPTE 2：Arena 裡跟 SMPTE 2 的 clip，產生的 cue 會設成 LTC 2。\n"
                "• 播完時間：勾選「每個 clip 播完就清除那一層」，cue 會帶上各層的播完時間；「幫表上的 cue 補上播完時間」則替已經在表上的 cue 補上。",
                "“From Arena save…” above the cue list builds cues from the clips that Arena plays under SMPTE control, with their in and out points on the timecode.\n"
                "## Where it reads from\n"
                "• Current deck: the deck selected in Arena is read live every 3 seconds, so changes not yet saved count too.\n"
                "• Other decks: read from the saved composition (.avc). Save in Arena first; the window reloads by itself when the save changes.\n"
                "• Another computer's save: “Choose…” opens any .avc file.{start_folder} Copy the save over from the Arena computer or open it from a shared folder.\n"
                "! Live reading needs Arena's OSC output sent to this computer on the reply port (default 7001): in Arena, Preferences → OSC → Output.\n"
                "## Steps\n"
                "1. Pick a deck, then tick the columns that make up one song (consecutive sections).\n"
                "2. Check the preview and press “Add to cue list”.\n"
                "3. Each batch gets one group colour, so a song is easy to spot in the list.\n"
                "4. Ctrl+Z undoes the whole batch at once.\n"
                "## How cues are laid out\n"
                "• First column: one “Play column” cue when all its layers start at the same point; otherwise one “Play clip” cue per layer at that layer's own in point.\n"
                "• Later columns: one “Play clip” cue per layer, so each layer hands over to the next section on its own.\n"
                "• SMPTE 2: clips that follow SMPTE 2 in Arena get cues on LTC 2.\n"
                "• End times: with “Clear each layer when its clip ends” ticked, the cues carry their layers' end times; “Fill in end times for listed cues” adds them to cues already in the list."),
              {{"start_folder", linux_only(system, tr("在 Linux 上預設從 ~/Documents/Resolume Arena/Compositions 開始找。",
                            " On Linux it starts in ~/Documents/Resolume Arena/Compositions."))}})};
    // Fades: an opening paragraph, six bullets and one note, the same on every system. The Chinese
    // bullets split at the full-width colon, which split_term looks for before the plain one, so
    // the first one's term is "淡入：".
    case 4:
      return {tr("淡入淡出", "Fades"),
              std::string(tr(
                "淡入淡出用的是 Arena 每一層的 Transition：\n"
                "• 淡入：cue 觸發前一刻，把那一層的 Transition 時間設成淡入秒數，clip 就會淡入。\n"
                "• 淡出：在播完時間之前那麼多秒開始淡出，到播完時間剛好淡完。\n"
                "• 清除這一層：「清除這一層」的 cue 沒有淡入；它的淡出從 cue 的時間開始，淡那麼多秒。\n"
                "• 之後：淡入淡出結束約 1 秒後，Transition 會改回 0。\n"
                "• 歸零：在淡入淡出欄位上按右鍵，會出現兩個選項：「淡入歸零（直接切）」（淡出欄位上是「淡出歸零（直接切）」）只把這一欄改回 0，「淡入淡出都歸零」把兩欄都改回 0。\n"
                "• 沒設淡入淡出的 cue：會把那一層的 Transition 設成 0，直接切；除非在進階設定勾選「沒設淡入淡出的 cue 沿用 Arena 的 transition」，那樣只有設了淡入淡出的層才會被改。\n"
                "! 「播放 column」的 cue 要先有播完時間才能淡入。",
                "Fades use each Arena layer's Transition:\n"
                "• Fade in: just before the cue fires, the layer's Transition time is set to the fade-in seconds, so the clip fades in.\n"
                "• Fade out: the fade starts that many seconds before the end time and finishes exactly at it.\n"
                "• Clear layer: a “Clear layer” cue has no fade-in; its fade-out starts at the cue's time and lasts that many seconds.\n"
                "• Afterwards: about 1 second after a fade, the Transition goes back to 0.\n"
                "• Reset: right-click a fade field for a menu of two: “Fade in → 0 (cut)” (on the fade-out field, “Fade out → 0 (cut)”) sets that field back to 0, and “Both → 0” sets both.\n"
                "• Cues without fades: set the layer's Transition to 0, a hard cut, unless “Cues without fades keep Arena's own transition” is ticked in Advanced settings; then only layers with fades are changed.\n"
                "! A “Play column” cue needs end times before it can fade in."))};
    // Dual LTC: an opening paragraph, six bullets and a note, with no system-specific text. Each
    // bullet has a short term ("Input:", "Log:" and so on) for split_term to separate.
    case 5:
      return {tr("雙 LTC", "Dual LTC"),
              std::string(tr(
                "在進階設定勾選「第二組 LTC（Arena 的 SMPTE 2）」，就能再跟一組時間碼，例如 Arena 的 SMPTE 2。\n"
                "• 輸入：第一組下面多一組裝置與聲道，有自己的音量表。\n"
                "• 顯示：兩組時間碼並排、一樣大，中間有一條分隔線。\n"
                "• LTC 欄：每個 cue 多一欄 LTC（1 或 2），決定它跟哪一組時間碼。\n"
                "• 紀錄：第二組輸入的紀錄以「LTC 2 ·」開頭。\n"
                "• 中斷與恢復：「LTC 中斷與恢復」的設定只看第一組 LTC。\n"
                "• 只存在這台電腦：這個開關和第二組的裝置設定存在這台電腦上，不跟專案走。\n"
                "! 建議把兩組輸入的 clip 放在同一個 deck 的不同 layer：否則一組時間碼切換 deck，會停掉另一組正在播的東西。",
                "Tick “Second LTC input (Arena SMPTE 2)” in Advanced settings to follow a second timecode, such as Arena's SMPTE 2.\n"
                "• Input: a second device and channel appear under the first, with their own level meter.\n"
                "• Readouts: both timecodes are shown side by side at the same size, with a divider between them.\n"
                "• LTC column: every cue gets an LTC column (1 or 2) that says which timecode it follows.\n"
                "• Log: lines from the second input start with “LTC 2 ·”.\n"
                "• Loss and return: the “LTC lost / back” settings follow LTC 1 only.\n"
                "• This computer only: the switch and the second input's device are saved on this computer, not in the project.\n"
                "! Put the clips of both inputs in one deck, on different layers: otherwise a deck switch for one timecode stops what the other one is playing."))};
    // Timing: bullets and a note, with no placeholders. In "• Sending: commands leave about 10–15
    // ms…" the dash between the numbers is part of the text, not a marker, since only a line that
    // starts with "- " is a sub-item.
    case 6:
      return {tr("觸發時機", "Timing"),
              std::string(tr(
                "• 解碼補償：一格 LTC 要整格收完才解得出來，所以收到第 N 格時當作第 N+1 格，把解碼的時間補回來。\n"
                "• 送出：指令在那一格開始後大約 10–15 ms 送出。\n"
                "• 切換 deck：下一個 cue 在別的 deck 時，會提早大約 60 ms 先切 deck，讓 Arena 在 cue 到時已經切好。\n"
                "• 觸發提早量：在進階設定，以格為單位。正數提早、負數延後；畫面上顯示的時間碼不變。\n"
                "! 新的一段 LTC 一開始（剛開始監聽，或時間碼跳過去）的第一格就要切 deck 時，會晚大約 60 ms 再加一格。",
                "• Decoding: an LTC frame can only be read once it has fully arrived, so frame N is treated as frame N+1 to make up for it.\n"
                "• Sending: commands leave about 10–15 ms after the frame starts.\n"
                "• Deck changes: when the next cue is on another deck, the deck switch is sent about 60 ms early, so Arena has switched by the time the cue is due.\n"
                "• Trigger lookahead: in Advanced settings, in frames. Positive fires earlier, negative later; the timecode shown does not change.\n"
                "! A deck change on the very first frame of a new LTC run (just after listening starts, or after a jump) arrives about 60 ms plus one frame late."))};
    // Projects and safety takes three fills: file_manager in the backups bullet, and settings_file
    // and folder_hint in the last bullet. On Linux that bullet reads "…live in
    // ~/.config/ORVANE/settings-v2.json, with the backups and logs folders in that same folder
    // (the ORVANE folder under $XDG_CONFIG_HOME when that is set)." The fills are computed even
    // when a text would not use them.
    case 7:
      return {tr("專案與保護", "Projects and safety"),
              filled(tr(
                "• 選單：左上角的「檔案」（新專案、開啟、儲存、自動備份）、「設定」（進階設定、語言）和「說明」（這份說明、檢查更新）。\n"
                "• 專案檔：專案（.orvs）存 cue 表和演出設定。舊的 .tesmr 檔也能開。\n"
                "• 檔案對話框：一次只會開一個。已經有一個開著時，再開別的會被擋下，狀態列會請你先在開著的那個選好檔案或取消。\n"
                "• 自動備份：有變更時每分鐘備份一次，保留最近 20 份。「檔案 → 自動備份…」列出備份，可以還原；「打開備份資料夾」用{file_manager}打開那個資料夾。\n"
                "• 演出鎖定：右上角的鎖頭。鎖住 cue 表、專案與 Arena 設定；▶ 要按兩下才觸發；要結束 Orvane 得先解除鎖定。\n"
                "• 置頂：圖釘讓這個視窗浮在其他視窗上面。\n"
                "• 收起：圖釘左邊的三個按鈕可以收起紀錄、cue 工具列和音訊輸入。按鈕亮著表示那一塊已經收起。\n"
                "• 語言：在「設定」選單裡選。\n"
                "• 復原與重做：Ctrl+Z 和 Ctrl+Y（或 Ctrl+Shift+Z）。在欄位裡打字時，Ctrl+Z 和 Ctrl+Y 復原、重做的是這個欄位裡打的字，最多回到這次開始編輯的地方；離開欄位之後（按 Enter、Esc 或點別的地方），才是一次復原、重做 cue 表的一整個修改。編輯完跟原來一樣的話，不會多出一步復原。\n"
                "• 打字中存檔：專案已經有專案檔時，在欄位裡按 Ctrl+S 會連打到一半的內容一起存檔，欄位不會離開，可以接著打。「另存新檔…」（Ctrl+Shift+S），以及還沒有專案檔、要先選檔名的儲存，也會存進打的內容，但會先離開欄位。\n"
                "• 檔案放哪裡：設定存在 {settings_file}，備份和紀錄在同一個資料夾的 backups 與 logs 裡{folder_hint}。用 --settings 指定設定檔時，backups 和 logs 改放在那個檔案旁邊；只寫檔名、沒寫資料夾的設定檔，算在啟動 Orvane 時所在的資料夾裡。",
                "• Menus: at the top left, File (new, open, save, auto backups), Settings (advanced settings, language) and Help (this guide, updates).\n"
                "• Project file: a project (.orvs) holds the cue list and the show settings. Older .tesmr files still open.\n"
                "• File dialogs: only one is open at a time. While one is open, another is refused, and the status line asks you to choose a file in the open one or cancel it first.\n"
                "• Auto backups: while there are changes, a backup is written every minute and the last 20 are kept. File → Auto backups… lists them for restoring; “Open backup folder” opens the folder in {file_manager}.\n"
                "• Show lock: the padlock at the top right. It locks the cue list, the project and the Arena settings; ▶ needs a double-click, and quitting needs the lock released first.\n"
                "• Stay on top: the pin keeps this window above other windows.\n"
                "• Collapse: the three buttons left of the pin hide the log, the cue toolbar and the audio input. A lit button means that part is collapsed.\n"
                "• Language: pick it in the Settings menu.\n"
                "• Undo and redo: Ctrl+Z and Ctrl+Y (or Ctrl+Shift+Z). While you type in a field, Ctrl+Z and Ctrl+Y undo and redo the typing in that field, back to where this edit of it began; once the field is left (Enter, Esc or a click elsewhere), they undo and redo whole edits of the cue list, one at a time. An edit that ends as it began leaves no undo step.\n"
                "• Saving while typing: when the show already has its project file, Ctrl+S in a field saves what is typed so far, and the field keeps the keyboard, so you can type on. “Save as…” (Ctrl+Shift+S), and a save that first asks for a file name because there is no project file yet, save what is typed too, but leave the field.\n"
                "• Where files are: the settings live in {settings_file}, with the backups and logs folders in that same folder{folder_hint}. Started with --settings, backups and logs go beside that file instead; a settings file named without a folder is the one in the folder Orvane was started from."),
              {{"file_manager", file_manager(system)},
               {"settings_file", std::string(settings_file(system))},
               {"folder_hint", settings_folder_hint(system)}})};
    // Show logs fills file_manager and log_folder into the "Where" bullet. On Windows it ends
    // "…opens it in File Explorer. The folder is logs beside the settings file, usually
    // %APPDATA%\ORVANE\logs." The closing line has no marker, so it becomes a paragraph.
    case 8:
      return {tr("演出紀錄", "Show logs"),
              filled(tr(
                "• 下方的紀錄：最多顯示 200 行。捲回最底下時，會跟著最新的一行走。\n"
                "• 紀錄檔：每次開啟 Orvane 都寫一個紀錄檔，時間精確到毫秒：每一次觸發、送出的每一則 OSC、時間碼開始進來與跳動、中斷與恢復、錯誤；檔案開頭記下版本和演出設定。\n"
                "• 保留：最近 10 個檔案。正常結束時最後一行是「── 正常結束 ──」；沒有這一行，表示程式是被中斷的。\n"
                "• 在哪裡：進階設定的「打開紀錄資料夾」會用{file_manager}打開。資料夾是設定檔旁邊的 logs，通常是 {log_folder}。\n"
                "專案記的是應該發生什麼，紀錄記的是實際發生了什麼。演出結束後，把紀錄檔跟專案一起留著。",
                "• The log at the bottom: shows up to 200 lines. Scrolled back to the bottom, it follows the newest line.\n"
                "• Log files: every launch writes one log file with times to the millisecond: each trigger, every OSC message sent, when timecode arrives and jumps, loss and return, errors; the top of the file holds the version and the show settings.\n"
                "• Kept: the last 10 files. A normal exit ends the file with “── Exited normally ──”; without that line, the program was cut off.\n"
                "• Where: “Open log folder” in Advanced settings opens it in {file_manager}. The folder is logs beside the settings file, usually {log_folder}.\n"
                "The project says what should happen; the log says what did. After a show, keep the log file with the project."),
              {{"file_manager", file_manager(system)},
               {"log_folder", std::string(log_folder(system))}})};
    // Driving several Arenas: three numbered steps, bullets, a note and a closing paragraph.
    // own_ip sits between "System Settings → Network" and the full stop. On Linux, the English
    // text gains "; on this Linux computer, ip addr shows its own", and the Chinese text gains a
    // clause that begins with its full-width semicolon. Elsewhere the sentence ends at "Network".
    case 9:
      return {tr("同時帶動多台 Arena", "Driving several Arenas"),
              filled(tr(
                "1. 打開進階設定，在「其他 Arena」每台機器按一次「+ 新增一台」。\n"
                "2. 填上每台的 IP 和 OSC 埠（它的 OSC Input 埠，預設 7000），名稱可以不填。\n"
                "3. 勾選要一起送的機器。每一則訊息都會送到主要的 Arena 和每一台勾選的 Arena；OSC 埠旁邊的「+N 台」顯示有幾台。\n"
                "• 只能填 IP：不接受電腦名稱。Windows 上用 ipconfig 查 IP；macOS 在系統設定 → 網路{own_ip}。\n"
                "• 測試連線：用 ▶ 手動觸發一個 cue，看每一台 Arena 有沒有動。\n"
                "• 比較慢的機器：切換 deck 後某一台會漏掉 clip 的話，把「切 deck 後等待」調高（例如 300–500 ms）。\n"
                "• Deck 順序：deck 名稱只從主要的 Arena 讀，所以每一台的 deck 順序都要一樣。\n"
                "! 請用有線網路、固定 IP：OSC 走 UDP，掉了的訊息不會重送。\n"
                "只有這台電腦需要接 LTC；其他 Arena 都透過網路帶動。",
                "1. Open Advanced settings and, under “Other Arenas”, press “+ Add Arena” once per machine.\n"
                "2. Enter each machine's IP address and OSC port (its OSC Input port, 7000 by default); a name is optional.\n"
                "3. Tick the machines that should receive. Every message goes to the main Arena and to every ticked one; “+N more” beside the OSC port shows how many.\n"
                "• IP addresses only: machine names are not accepted. On Windows, ipconfig shows a machine's IP; on macOS, System Settings → Network{own_ip}.\n"
                "• Testing the link: fire a cue by hand with ▶ and watch every Arena.\n"
                "• Slower machines: if one misses clips after a deck switch, raise “Wait after deck switch” (for example to 300–500 ms).\n"
                "• Deck order: deck names are read from the main Arena only, so every machine needs the same deck order.\n"
                "! Use a wired network and fixed IP addresses: OSC travels over UDP, and a lost message is not sent again.\n"
                "Only this computer needs LTC; the other Arenas are driven over the network."),
              {{"own_ip", linux_only(system, tr("；這台 Linux 自己的 IP 可以用 ip addr 查",
                            "; on this Linux computer, ip addr shows its own"))}})};
    // Advanced settings, the longest topic, with no placeholders. "## " sub-headings mark
    // triggering, loss and return, the Arena connection and other machines. Plain lines such as
    // "On loss, choose one of:" have no marker, so they become paragraphs; the "- " options after
    // them become sub-items at indent 26.
    case 10:
      return {tr("進階設定", "Advanced settings"),
              std::string(tr(
                "在「設定 → 進階設定…」。每一項都附上預設值：\n"
                "## 觸發\n"
                "• 切 deck 後等待（60 ms）：選了 deck 之後等這麼久再觸發，讓 Arena 切好。設 0 偶爾會漏。\n"
                "• 觸發提早量（0 格）：正數提早、負數延後；0 已經自動補了一格解碼時間。\n"
                "• 換 column 前先清除全部（關）：「播放 column」之前先清除所有 layer。\n"
                "• 沿用 Arena 的 transition（關）：「沒設淡入淡出的 cue 沿用 Arena 的 transition」，見「淡入淡出」。\n"
                "• 第二組 LTC（關）：見「雙 LTC」。存在這台電腦，不跟專案走。\n"
                "• 演出紀錄：「打開紀錄資料夾」打開存紀錄檔的資料夾。\n"
                "## LTC 中斷與恢復\n"
                "• 判定 LTC 中斷（500 ms）：超過這段時間沒收到時間碼，就算中斷。\n"
                "中斷時可以選：\n"
                "- 不動作（畫面停住）：SMPTE clip 停在最後一格。\n"
                "- 繼續播放：Arena 暫時把那些 layer 改用 Timeline，LTC 恢復時切回 SMPTE；中斷期間 cue 暫停。要開 Arena 的 Webserver。\n"
                "- 清除全部：畫面變黑。\n"
                "- 改播備用畫面：播目前 deck 的某個 layer 的某一格，會先清除全部；那一格的 clip 不要設 SMPTE。\n"
                "- 自訂 OSC：送出你寫的訊息，寫法是「位址 空格 數值」。\n"
                "恢復時可以選：\n"
                "- 不動作：等下一個 cue。\n"
                "- 重新觸發目前這個 cue：LTC 一恢復就拿掉備用畫面（有的話），重送現在該播的 deck、column、clip。\n"
                "- 自訂 OSC：送出你寫的訊息。\n"
                "怎麼搭配：中斷時選「清除全部」或「改播備用畫面」，恢復時就選「重新觸發目前這個 cue」：不然「清除全部」之後畫面會黑到下一個 cue，「改播備用畫面」之後備用畫面會一直留著，直到有 cue 用到那一層。中斷時選「不動作（畫面停住）」或「繼續播放」，恢復時通常選「不動作（等下一個 cue）」就好。\n"
                "! 這些設定只看第一組 LTC；「繼續播放」則兩組都有效。\n"
                "! 「自動觸發」關著的時候，中斷和恢復時的動作都不會送出，紀錄裡會寫明，例如「LTC 中斷（自動觸發關閉，什麼都沒送出）」或「LTC 恢復（自動觸發關閉，恢復動作沒有送出）」。\n"
                "再打開「自動觸發」時：\n"
                "- 通常：只送出跟先前送過的不一樣的部分，常常什麼都不必送。\n"
                "- 中斷時清過畫面：中斷時「清除全部」或「改播備用畫面」清掉了 Arena，而 LTC 恢復時「自動觸發」關著，或恢復時選的不是「重新觸發目前這個 cue」，打開後的下一格會先拿掉備用畫面（有的話），再重送現在該播的 deck、column 和 clip，紀錄寫「自動觸發開啟 → 重新觸發 LTC 中斷時清掉的畫面」。清除之後送過的 cue 不會重送。\n"
                "- 還在中斷中：時間碼回來時，照常執行「恢復時」選的動作。\n"
                "中斷時或中斷後重新開始監聽（按停止再開始監聽、換影格率、開關第二組 LTC）：中斷時放上的備用畫面，不管恢復時選的是什麼，都會在之後的第一格拿掉，再重送現在該播的 deck、column 和 clip；紀錄寫「重新監聽 → 拿掉 layer N 的備用畫面」。\n"
                "! 兩組 LTC：第一組 LTC 中斷時「清除全部」或「改播備用畫面」清掉 Arena，第二組的 clip 也會一起被清掉；第一組 LTC 恢復並重新觸發時，第二組會在它的下一格重送被清掉的畫面，第二組的紀錄寫「LTC 1 恢復 → 重新觸發 LTC 1 中斷時清掉的畫面」。\n"
                "## Arena 連線\n"
                "• Arena REST 埠（8080）：讀 deck 名稱用（Arena：Preferences → Webserver）。\n"
                "• Arena OSC 輸出埠（7001）：直接讀 Arena 時收回覆用（Arena：Preferences → OSC → Output）。\n"
                "• 「清除全部」位址：cue 動作「清除全部」、「換 column 前先清除全部」和中斷時的「清除全部」都用它，預設是 /composition/disconnectall。通常不用改。\n"
                "查 Arena 的 OSC 位址：Arena 選單 Shortcuts → Edit OSC，點那個控制項，右邊的 Shortcuts 面板會顯示它的位址。\n"
                "## 其他 Arena\n"
                "一起收到每一則訊息的其他機器：見「同時帶動多台 Arena」。",
                "Open it with Settings → Advanced settings…; each setting is listed with its default:\n"
                "## Triggering\n"
                "• Wait after deck switch (60 ms): after selecting a deck, wait this long before firing, so Arena has switched. 0 occasionally misses.\n"
                "• Trigger lookahead (0 frames): positive fires earlier, negative later; 0 already covers one frame of decoding.\n"
                "• Clear all before switch (off): “Clear all before switching column” clears every layer before a Play column cue.\n"
                "• Keep Arena's transition (off): “Cues without fades keep Arena's own transition”; see Fades.\n"
                "• Second LTC input (off): see Dual LTC. Saved on this computer, not in the project.\n"
                "• Show logs: “Open log folder” opens the folder with the log files.\n"
                "## LTC lost / back\n"
                "• LTC lost after (500 ms): no timecode for this long counts as lost.\n"
                "On loss, choose one of:\n"
                "- Do nothing (picture holds): SMPTE clips hold on their last frame.\n"
                "- Keep playing: Arena switches those layers to Timeline until LTC returns, then back to SMPTE; cues pause meanwhile. Needs Arena's Webserver.\n"
                "- Clear all: the output goes black.\n"
                "- Play a backup clip: plays one slot of one layer in the current deck, after clearing everything; don't set that clip to SMPTE.\n"
                "- Custom OSC: sends the message you write, as “address space value”.\n"
                "On return, choose one of:\n"
                "- Do nothing: wait for the next cue.\n"
                "- Re-fire the current cue: as soon as LTC returns, takes the backup clip away (if one is on) and sends the deck, column and clips that should be playing again.\n"
                "- Custom OSC: sends the message you write.\n"
                "Which goes with which: after “Clear all” or “Play a backup clip” on loss, pick “Re-fire the current cue” on return: otherwise, after “Clear all” the screen stays black until the next cue, and after “Play a backup clip” the backup clip stays on until a cue takes its layer. After “Do nothing (picture holds)” or “Keep playing”, “Do nothing (wait for the next cue)” on return is usually right.\n"
                "! These settings follow LTC 1 only; “Keep playing” works for both inputs.\n"
                "! While “Auto trigger” is off, neither the loss nor the return action is sent, and the log says so, such as “LTC lost (Auto trigger is off: nothing sent)” or “LTC restored (Auto trigger is off: recovery action not sent)”.\n"
                "When “Auto trigger” is turned on again:\n"
                "- Usually: only what differs from what was already sent goes out, often nothing.\n"
                "- After a clearing loss: when “Clear all” or “Play a backup clip” cleared Arena on loss and the return came while “Auto trigger” was off, or with a return action other than “Re-fire the current cue”, the next frame takes the backup clip away (if one is on), then sends the deck, column and clips that should be playing again; the log shows “Auto trigger on → re-fire what the LTC loss cleared”. Cues sent since the clear are not sent again.\n"
                "- Still lost: when the timecode comes back, the “On return” action runs as usual.\n"
                "Listening started again during a loss or after it (Stop and Start listening, another frame rate, the second LTC input turned on or off): the backup clip a loss put on is taken off at the first frame after it, whatever the return action, and the deck, column and clips that should be playing go out again; the log shows “Listening again → backup clip taken off layer N”.\n"
                "! Two inputs: when “Clear all” or “Play a backup clip” clears Arena on a loss of LTC 1, the second input's clips go too; when LTC 1 comes back and re-fires, the second input sends again what the clear took of its own at its next frame, and its log shows “LTC 1 restored → re-fire what its loss cleared”.\n"
                "## Arena connection\n"
                "• Arena REST port (8080): for deck names (Arena: Preferences → Webserver).\n"
                "• Arena OSC output port (7001): for reading Arena live (Arena: Preferences → OSC → Output).\n"
                "• “Clear all” address: used by the Clear all cue action, “Clear all before switching column” and Clear all on loss; the default is /composition/disconnectall. Usually left alone.\n"
                "To find an OSC address in Arena: choose Shortcuts → Edit OSC and click the control; the Shortcuts panel on the right shows its address.\n"
                "## Other Arenas\n"
                "More machines that receive every message: see Driving several Arenas."))};
    // Software update: this_copy follows the last paragraph. On Linux, the note about a copy that
    // cannot install itself becomes a paragraph of its own. On Windows the paragraph simply ends
    // at "Download from the website…".
    case 11:
      return {tr("軟體更新", "Software Update"),
              filled(tr(
                "Orvane 會在背景檢查新版本並下載好；什麼時候安裝由你決定。\n"
                "## 怎麼更新\n"
                "1. 新版下載好之後，右上角會出現「新版 x.y.z」按鈕。\n"
                "2. 按下去看新版內容，再按「更新並重新開啟」。\n"
                "3. 有未儲存的變更時，會先問要不要儲存。\n"
                "4. Orvane 會先結束，換成新版後自動重新開啟。設定與 cue 表都會保留。\n"
                "! 監聽中或演出鎖定時不能更新：先停止監聽或解除鎖定。\n"
                "## 設定\n"
                "• 說明 → 檢查更新…：顯示目前狀態和「立即檢查」按鈕。\n"
                "• 自動檢查：開啟時和之後大約每 12 小時檢查一次，監聽第一組 LTC 時不檢查。取消勾選「自動檢查並下載更新」就會關掉。\n"
                "• 檢查時送出的資料：只有程式版本和作業系統。\n"
                "## 不能自動更新的情況\n"
                "不能自己更新的安裝方式，例如免安裝的 zip 版，會顯示說明；這時請用「到官網下載…」。{this_copy}",
                "Orvane checks for new versions and downloads them in the background; you decide when to install.\n"
                "## How to update\n"
                "1. Once a new version is downloaded, an “Update x.y.z” button appears at the top right.\n"
                "2. Click it to see what's new, then click “Update and Reopen”.\n"
                "3. With unsaved changes you are asked first whether to save them.\n"
                "4. Orvane quits, switches to the new version and reopens. Settings and cues are kept.\n"
                "! Updating is refused while listening or with the show lock on: stop listening or release the lock first.\n"
                "## Settings\n"
                "• Help → Check for Updates…: shows the current state and the “Check now” button.\n"
                "• Automatic checks: at start-up and then about every 12 hours, never while LTC 1 is listening. Untick “Automatically check for and download updates” to turn them off.\n"
                "• What a check sends: only the program's version and the operating system.\n"
                "## When automatic updates don't work\n"
                "Installations that cannot update themselves, such as the portable zip, show a note instead; then use “Download from the website…”.{this_copy}"),
              {{"this_copy", linux_line(system, tr("在 Linux 上，Orvane 是從原始碼建置或自己解開的，旁邊沒有安裝程式，所以也屬於這種：它會檢查並告訴你有新版，但不能自己安裝；請用「到官網下載…」取得新版，或重新建置。",
                            "On Linux, Orvane is built from source or unpacked by hand, with no installer beside it, so it is such a copy too: it checks and tells you about new versions but cannot install them itself. Get the new version with “Download from the website…”, or build it again."))}})};
    // Troubleshooting: no_devices is a whole bullet, "• No audio devices: …". On Linux it is added
    // as its own line after the wrong-deck bullet, with linux_line supplying the line feed before
    // it; elsewhere the list runs straight on to "Looking back".
    case 12:
      return {tr("疑難排解", "Troubleshooting"),
              filled(tr(
                "• 一直停在「等待 LTC」：檢查聲道（左或右）、音量和訊號來源。低於大約 −40 dBFS 的訊號解不出來。輸入下方那一行會說明缺了什麼：沒有樣本、有樣本沒有訊號，或有訊號解不出時間碼。\n"
                "• 音訊輸入停了：裝置被拔掉、關掉了，或音訊服務停了的時候，輸入下方那一行會寫「音訊輸入停了：裝置回來就會自動重新開啟」。Orvane 會自己重新打開它，不用按「停止監聽」再按「開始監聽」；裝置回來後就繼續監聽。這時改了裝置、聲道或 LTC 2，也會繼續監聽：新的選擇能開就馬上打開；還開不了的話，下方的紀錄會寫「音訊輸入……還開不了：……請檢查裝置、線材和音訊服務，或改選別的輸入；能開的時候會自動開啟」，Orvane 大約每秒自己再試一次。\n"
                "• 音訊服務沒有回應：系統的音訊服務卡住或太忙時，輸入大約 3 秒後會停下，輸入下方那一行寫「音訊輸入停了：裝置回來就會自動重新開啟」。Orvane 等音訊服務放開舊的串流 2 秒；它沒放開的話，紀錄會寫「音訊服務 2 秒內沒有回應：音訊輸入……的舊串流留給它處理，監聽繼續」。監聽會自己繼續，什麼都不用按：音訊服務一回應，輸入就會回來。音訊服務沒有回應時改了裝置、聲道或 LTC 2，也會繼續監聽，就算是在剛開始的幾秒、輸入還沒停下之前：Orvane 等音訊服務打開新的選擇 2 秒；它沒回應的話，紀錄會寫「音訊輸入……還開不了：音訊服務 2 秒內沒有回應。請檢查裝置、線材和音訊服務，或改選別的輸入；能開的時候會自動開啟」，輸入下方那一行寫「音訊輸入停了：裝置回來就會自動重新開啟」，音訊服務一回應，新的選擇就會自己打開。只有沒在監聽時按「開始監聽」，才會看到「開啟音訊失敗：音訊服務 2 秒內沒有回應」；等一下再按一次。一直這樣的話，重新啟動音訊服務或這台電腦；音訊服務一直不放開的串流，要等 Orvane 結束才會釋放。\n"
                "• 「LTC 中斷」：超過「判定 LTC 中斷」（預設 500 ms）沒收到時間碼：來源停了、線鬆了，或換了聲道。接下來會做什麼，看進階設定的「中斷時」。\n"
                "• 影格率警告：例如「⚠ 設定 25 fps，收到 30」，表示影格率設定跟訊號不同，cue 會在錯的時間觸發。改成「自動偵測」或訊號的影格率。\n"
                "• 格號超過影格率：25 fps 的演出裡第 27 格並不存在，這樣的 cue 會晚到下一秒的第 0 格才觸發。cue 表上方的警告會算出有幾個。\n"
                "• 在 Arena 調換 deck 順序後觸發錯 deck：cue 是用編號記 deck 的，換了順序 cue 也跟著錯。用 deck 名稱的 cue 不受影響；請改編號，或改用名稱選 deck。{no_devices}\n"
                "• 事後查原因：那一次開啟的紀錄檔（進階設定 → 打開紀錄資料夾）有每一次觸發和每一則 OSC，時間精確到毫秒。",
                "• Stuck on “Waiting for LTC”: check the channel (left or right), the level and the source. Signals below about −40 dBFS are not decoded. The line under the input says what is missing: no samples, samples but no signal, or a signal but no timecode.\n"
                "• Input stopped: when the device is unplugged or switched off, or the audio service stops, the line under the input says “Audio input stopped: it is opened again by itself once the device is back”. Orvane opens it again by itself: there is no need to press “Stop listening” and then “Start listening”; listening goes on once the device is back. Changing the device, the channel or LTC 2 meanwhile does not stop listening either: the new choice is opened at once if it can be; if not, the log at the bottom says “Audio input … cannot be opened yet: … Check the device, its cable and the audio service, or choose another input; it is opened by itself once it can be”, and Orvane tries it again by itself about once a second.\n"
                "• Audio service not answering: when the system's audio service is stuck or too busy, the input stops after about 3 s and the line under it says “Audio input stopped: it is opened again by itself once the device is back”. Orvane waits 2 s for the service to let the old stream go; if it does not, the log says “The audio service did not answer within 2 s: the old stream of audio input … is left to it; listening goes on”. Listening goes on by itself, with nothing to press: the input comes back once the service answers. A change of the device, the channel or LTC 2 while the service does not answer keeps listening too, even in the first seconds, before the input has stopped: Orvane waits 2 s for the service to open the new choice; if it does not answer, the log says “Audio input … cannot be opened yet: the audio service did not answer within 2 s. Check the device, its cable and the audio service, or choose another input; it is opened by itself once it can be”, the line under the input says “Audio input stopped: it is opened again by itself once the device is back”, and the new choice is opened by itself once the service answers. Only when nothing is listening does “Start listening” say “Could not open audio: the audio service did not answer within 2 s”; wait a moment and press it again. If it keeps happening, restart the audio service or the computer; a stream the service never lets go is freed when Orvane ends.\n"
                "• “LTC lost”: no timecode for longer than “LTC lost after” (500 ms by default): the source stopped, a cable is loose, or the channel changed. What happens next is set under “On loss” in Advanced settings.\n"
                "• Frame-rate warning: such as “⚠ Set 25 fps, receiving 30”: the frame-rate setting doesn't match the signal, so cues fire at the wrong time. Choose “Auto detect” or the signal's rate.\n"
                "• Frames beyond the frame rate: frame 27 doesn't exist in a 25 fps show, so such a cue fires at frame 0 of the next second. The warning above the cue list counts them.\n"
                "• Wrong deck after reordering in Arena: cues name their deck by number, so reordering decks moves them too. Cues that use the deck name are not affected; renumber, or pick decks by name.{no_devices}\n"
                "• Looking back: the log file of that launch (Advanced settings → Open log folder) holds every trigger and every OSC message, timed to the millisecond."),
              {{"no_devices", linux_line(system, tr("• 找不到音訊裝置：Orvane 透過 ALSA 和 PulseAudio（或 PipeWire）讀音訊。確認音訊服務有在跑、裝置沒有被別的程式獨占，再按 ↻ 重新整理裝置清單。",
                            "• No audio devices: Orvane reads audio through ALSA and PulseAudio (or PipeWire). Check that the audio service is running and that no other program holds the device exclusively, then press ↻ to refresh the device list."))}})};
  }
  // Reached only when the clamped index matches no case above, which needs kGuideSectionCount
  // above 13; the result is then a default GuideSection.
  return {};
}

std::string guide_about_line() {
  // ORVANE_VERSION is joined to its neighbours by string-literal concatenation, so it must expand
  // to a string literal. The separator has two spaces on each side of the middle dot.
  return std::string("Orvane " ORVANE_VERSION "  ·  ") + std::string(tr("© Orvane 開發團隊", "© The Orvane developers"));
}

}  // namespace orvane
