#include "platform/file_dialog.h"

#include <windows.h>
#include <objbase.h>
#include <shobjidl.h>

#include "platform/com_windows.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/paths_windows.h"

namespace orvane {

namespace {

// The classes of the system's two dialogs (kept here so that no GUID library
// is needed).
constexpr CLSID kFileOpenDialog = {0xDC1C5A9C, 0xE88A, 0x4DDE, {0xA5, 0xA1, 0x60, 0xF8, 0x2A, 0x20, 0xAE, 0xF7}};
constexpr CLSID kFileSaveDialog = {0xC0B4E2F3, 0xBA21, 0x4773, {0x8D, 0xBA, 0x33, 0x5E, 0xC9, 0x46, 0xEB, 0x8B}};

DialogPick failed(HRESULT hr) {
  return fail(DialogError{DialogError::Kind::System, windows_error_text(static_cast<unsigned long>(hr)), 0});
}

}  // namespace

DialogPick system_pick(const FileDialogRequest& request) {
  // Each dialog runs on a thread of its own.
  ComScope com(COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  // A thread already in a multi-threaded apartment can still show it.
  if (!com.usable()) return failed(com.result());
  const bool save = request.kind == FileDialogRequest::Kind::Save;
  ComPtr<IFileDialog> dialog;
  HRESULT hr = CoCreateInstance(save ? kFileSaveDialog : kFileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(dialog.out()));
  if (FAILED(hr)) return failed(hr);

  FILEOPENDIALOGOPTIONS options = 0;
  dialog->GetOptions(&options);
  options |= FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST;
  // A save dialog asks before it lets an existing file be chosen.
  options |= save ? FOS_OVERWRITEPROMPT : FOS_FILEMUSTEXIST;
  dialog->SetOptions(options);

  // The filters: the name shown, then the patterns ("*.orvs;*.tesmr").
  std::vector<std::wstring> names;
  std::vector<std::wstring> patterns;
  for (const FileFilter& filter : request.filters) {
    std::string globs;
    for (const std::string& ext : filter.extensions) {
      if (!globs.empty()) globs += ';';
      globs += "*." + ext;
    }
    names.push_back(wide_text(filter.name));
    patterns.push_back(wide_text(globs));
  }
  std::vector<COMDLG_FILTERSPEC> types;
  for (std::size_t i = 0; i < names.size(); ++i) types.push_back({names[i].c_str(), patterns[i].c_str()});
  if (!types.empty()) dialog->SetFileTypes(static_cast<UINT>(types.size()), types.data());

  if (request.start_folder && !request.start_folder->empty()) {
    ComPtr<IShellItem> folder;
    // A folder that does not exist is left to the dialog's own default.
    if (SUCCEEDED(SHCreateItemFromParsingName(request.start_folder->c_str(), nullptr, IID_PPV_ARGS(folder.out())))) {
      dialog->SetFolder(folder.get());
    }
  }
  if (save && !request.suggested_name.empty()) dialog->SetFileName(wide_text(request.suggested_name).c_str());

  hr = dialog->Show(static_cast<HWND>(file_dialog_owner()));
  if (hr == HRESULT_FROM_WIN32(ERROR_CANCELLED)) return DialogPick(std::nullopt);
  if (FAILED(hr)) return failed(hr);
  ComPtr<IShellItem> item;
  hr = dialog->GetResult(item.out());
  if (FAILED(hr)) return failed(hr);
  PWSTR chosen = nullptr;
  hr = item->GetDisplayName(SIGDN_FILESYSPATH, &chosen);
  if (FAILED(hr)) return failed(hr);
  std::filesystem::path path{std::wstring(chosen)};
  CoTaskMemFree(chosen);
  if (path.empty()) return DialogPick(std::nullopt);
  return DialogPick(std::move(path));
}

bool system_ask(std::string_view question) {
  const std::wstring text = wide_text(question);
  // No is the default answer. Without an owner the question still keeps
  // this thread's windows from input until it is answered.
  const HWND owner = static_cast<HWND>(file_dialog_owner());
  const int answer = MessageBoxW(owner, text.c_str(), L"Orvane",
                                 MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2 | MB_SETFOREGROUND |
                                     (owner != nullptr ? MB_APPLMODAL : MB_TASKMODAL));
  return answer == IDYES;
}

}  // namespace orvane
