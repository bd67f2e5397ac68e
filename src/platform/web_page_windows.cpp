#include "platform/web_page.h"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include "platform/files.h"
#include "platform/paths_windows.h"

namespace orvane {

Status<std::string> open_web_page(const std::string& address) {
  // Some handlers of the verb are COM objects: the calling thread needs COM.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  const std::wstring target = wide_text(address);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  // The failure comes back as an error rather than as a message box; the
  // call returns once the address is handed over.
  info.fMask = SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = L"open";
  info.lpFile = target.c_str();
  info.nShow = SW_SHOWNORMAL;
  const bool opened = ShellExecuteExW(&info);
  const DWORD error = opened ? 0 : GetLastError();
  if (SUCCEEDED(com)) CoUninitialize();
  if (!opened) return fail(windows_error_text(error));
  return ok();
}

}  // namespace orvane
