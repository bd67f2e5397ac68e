// The system's error texts on Windows: errno values worded as Linux words
// them, Windows error codes as the system words them (or as the errno value
// they mean).

#include <windows.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "platform/files.h"
#include "platform/paths_windows.h"

namespace orvane {

namespace {

// The texts Linux gives for the errno values this system defines. The C
// library here has no text for the values above 100 (the socket ones among
// them) and words a few others differently.
struct ErrnoText {
  int err;
  const char* text;
};
// Searched front to back by system_error_text, so the first entry with a matching value gives the
// text. Where two names share a value on a system (EAGAIN and EWOULDBLOCK, ENOTSUP and
// EOPNOTSUPP), both entries carry the same words, so the order does not change the result.
constexpr ErrnoText kErrnoTexts[] = {
    {E2BIG, "Argument list too long"},
    {EACCES, "Permission denied"},
    {EADDRINUSE, "Address already in use"},
    {EADDRNOTAVAIL, "Cannot assign requested address"},
    {EAFNOSUPPORT, "Address family not supported by protocol"},
    {EAGAIN, "Resource temporarily unavailable"},
    {EALREADY, "Operation already in progress"},
    {EBADF, "Bad file descriptor"},
    {EBADMSG, "Bad message"},
    {EBUSY, "Device or resource busy"},
    {ECANCELED, "Operation canceled"},
    {ECHILD, "No child processes"},
    {ECONNABORTED, "Software caused connection abort"},
    {ECONNREFUSED, "Connection refused"},
    {ECONNRESET, "Connection reset by peer"},
    {EDEADLK, "Resource deadlock avoided"},
    {EDESTADDRREQ, "Destination address required"},
    {EDOM, "Numerical argument out of domain"},
    {EEXIST, "File exists"},
    {EFAULT, "Bad address"},
    {EFBIG, "File too large"},
    {EHOSTUNREACH, "No route to host"},
    {EIDRM, "Identifier removed"},
    {EILSEQ, "Invalid or incomplete multibyte or wide character"},
    {EINPROGRESS, "Operation now in progress"},
    {EINTR, "Interrupted system call"},
    {EINVAL, "Invalid argument"},
    {EIO, "Input/output error"},
    {EISCONN, "Transport endpoint is already connected"},
    {EISDIR, "Is a directory"},
    {ELOOP, "Too many levels of symbolic links"},
    {EMFILE, "Too many open files"},
    {EMLINK, "Too many links"},
    {EMSGSIZE, "Message too long"},
    {ENAMETOOLONG, "File name too long"},
    {ENETDOWN, "Network is down"},
    {ENETRESET, "Network dropped connection on reset"},
    {ENETUNREACH, "Network is unreachable"},
    {ENFILE, "Too many open files in system"},
    {ENOBUFS, "No buffer space available"},
    {ENODATA, "No data available"},
    {ENODEV, "No such device"},
    {ENOENT, "No such file or directory"},
    {ENOEXEC, "Exec format error"},
    {ENOLCK, "No locks available"},
    {ENOLINK, "Link has been severed"},
    {ENOMEM, "Cannot allocate memory"},
    {ENOMSG, "No message of desired type"},
    {ENOPROTOOPT, "Protocol not available"},
    {ENOSPC, "No space left on device"},
    {ENOSR, "Out of streams resources"},
    {ENOSTR, "Device not a stream"},
    {ENOSYS, "Function not implemented"},
    {ENOTCONN, "Transport endpoint is not connected"},
    {ENOTDIR, "Not a directory"},
    {ENOTEMPTY, "Directory not empty"},
    {ENOTRECOVERABLE, "State not recoverable"},
    {ENOTSOCK, "Socket operation on non-socket"},
    {ENOTSUP, "Operation not supported"},
    {ENOTTY, "Inappropriate ioctl for device"},
    {ENXIO, "No such device or address"},
    {EOPNOTSUPP, "Operation not supported"},
    {EOVERFLOW, "Value too large for defined data type"},
    {EOWNERDEAD, "Owner died"},
    {EPERM, "Operation not permitted"},
    {EPIPE, "Broken pipe"},
    {EPROTO, "Protocol error"},
    {EPROTONOSUPPORT, "Protocol not supported"},
    {EPROTOTYPE, "Protocol wrong type for socket"},
    {ERANGE, "Numerical result out of range"},
    {EROFS, "Read-only file system"},
    {ESPIPE, "Illegal seek"},
    {ESRCH, "No such process"},
    {ETIME, "Timer expired"},
    {ETIMEDOUT, "Connection timed out"},
    {ETXTBSY, "Text file busy"},
    {EWOULDBLOCK, "Resource temporarily unavailable"},
    {EXDEV, "Invalid cross-device link"},
};

// The errno value a Windows error code means exactly, 0 when none does.
int same_errno(unsigned long code) {
  // Only codes with an exact errno meaning are listed here. Both errno_of_windows_error and
  // windows_error_text check this first, so such a code gets the Linux wording:
  // ERROR_PATH_NOT_FOUND becomes ENOENT, then "No such file or directory".
  switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return ENOENT;
    // Winsock codes share the switch with the file codes because both arrive as the same unsigned
    // long, for example from GetLastError.
    case ERROR_ACCESS_DENIED:
    case WSAEACCES:
      return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    case ERROR_DIR_NOT_EMPTY:
      return ENOTEMPTY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_FILENAME_EXCED_RANGE:
      return ENAMETOOLONG;
    case ERROR_WRITE_PROTECT:
      return EROFS;
    case ERROR_BROKEN_PIPE:
      return EPIPE;
    case WSAEINTR:
      return EINTR;
    case WSAEBADF:
      return EBADF;
    case WSAEFAULT:
      return EFAULT;
    case WSAEINVAL:
      return EINVAL;
    case WSAEMFILE:
      return EMFILE;
    case WSAEWOULDBLOCK:
      return EWOULDBLOCK;
    case WSAEINPROGRESS:
      return EINPROGRESS;
    case WSAEALREADY:
      return EALREADY;
    case WSAENOTSOCK:
      return ENOTSOCK;
    case WSAEDESTADDRREQ:
      return EDESTADDRREQ;
    case WSAEMSGSIZE:
      return EMSGSIZE;
    case WSAEPROTOTYPE:
      return EPROTOTYPE;
    case WSAENOPROTOOPT:
      return ENOPROTOOPT;
    case WSAEPROTONOSUPPORT:
      return EPROTONOSUPPORT;
    case WSAEOPNOTSUPP:
      return EOPNOTSUPP;
    case WSAEAFNOSUPPORT:
      return EAFNOSUPPORT;
    case WSAEADDRINUSE:
      return EADDRINUSE;
    case WSAEADDRNOTAVAIL:
      return EADDRNOTAVAIL;
    case WSAENETDOWN:
      return ENETDOWN;
    case WSAENETUNREACH:
      return ENETUNREACH;
    case WSAENETRESET:
      return ENETRESET;
    case WSAECONNABORTED:
      return ECONNABORTED;
    case WSAECONNRESET:
      return ECONNRESET;
    case WSAENOBUFS:
      return ENOBUFS;
    case WSAEISCONN:
      return EISCONN;
    case WSAENOTCONN:
      return ENOTCONN;
    case WSAETIMEDOUT:
      return ETIMEDOUT;
    case WSAECONNREFUSED:
      return ECONNREFUSED;
    case WSAELOOP:
      return ELOOP;
    case WSAENAMETOOLONG:
      return ENAMETOOLONG;
    case WSAEHOSTUNREACH:
      return EHOSTUNREACH;
    case WSAENOTEMPTY:
      return ENOTEMPTY;
    // No errno value is 0, so 0 can mean "no exact match" without clashing with a real value.
    default:
      return 0;
  }
}

}  // namespace

// Values the table lacks, including negative ones, give their decimal number: 9999 becomes
// "Unknown error 9999".
std::string system_error_text(int err) {
  for (const ErrnoText& entry : kErrnoTexts) {
    if (entry.err == err) return entry.text;
  }
  return "Unknown error " + std::to_string(err);
}

int errno_of_windows_error(unsigned long code) {
  // Exact matches come first, and the looser ones below apply only when an errno is asked for.
  // windows_error_text never uses them, so ERROR_SHARING_VIOLATION is worded by the system, yet it
  // converts to EACCES here.
  if (const int same = same_errno(code); same != 0) return same;
  switch (code) {
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
      return ENOENT;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_NETWORK_ACCESS_DENIED:
    case ERROR_CANNOT_MAKE:
    case ERROR_DRIVE_LOCKED:
    case ERROR_DELETE_PENDING:
      return EACCES;
    case ERROR_DIRECTORY:
      return ENOTDIR;
    case ERROR_TOO_MANY_OPEN_FILES:
      return EMFILE;
    case ERROR_INVALID_HANDLE:
      return EBADF;
    case ERROR_INVALID_PARAMETER:
      return EINVAL;
    case ERROR_NOT_SAME_DEVICE:
      return EXDEV;
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_CANT_RESOLVE_FILENAME:
      return ELOOP;
    case ERROR_NOT_SUPPORTED:
      return ENOSYS;
    case ERROR_BUSY:
      return EBUSY;
    // Every unmatched code becomes EIO, so the result is never 0.
    default:
      return EIO;
  }
}

std::string error_code_text(const std::error_code& ec) {
  // Values in the generic category are errno values and take the Linux wording. Values in the
  // system category are Windows codes and go through windows_error_text.
  if (ec.category() == std::generic_category()) return system_error_text(ec.value());
  if (ec.category() == std::system_category()) return windows_error_text(static_cast<unsigned long>(ec.value()));
  // Any other category words its own values.
  return ec.message();  // check-sources: allow the one place an error code words itself
}

std::string windows_error_text(unsigned long code) {
  // An exact errno match skips FormatMessageW entirely, so ERROR_FILE_NOT_FOUND reads the same as
  // ENOENT does elsewhere.
  if (const int same = same_errno(code); same != 0) return system_error_text(same);
  wchar_t* text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through the pointer passed in, which is why &text is cast to wchar_t*. The buffer is released
  // with LocalFree below. Because inserts are ignored, placeholders in a message stay as written,
  // and language 0 lets the system choose.
  const DWORD length =
      ::FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  // When the lookup fails, text stays null and the view is empty, so the fallback below applies.
  std::wstring_view wide(text != nullptr ? text : L"", text != nullptr ? length : 0);
  while (!wide.empty() && (wide.back() == L'\r' || wide.back() == L'\n' || wide.back() == L' ')) wide.remove_suffix(1);
  if (wide.ends_with(L'.')) wide.remove_suffix(1);
  // The view points into the system's buffer, so it must be converted before LocalFree. Reversing
  // these two lines would read freed memory.
  std::string out = utf8_text(wide);
  if (text != nullptr) ::LocalFree(text);
  // This is reached when the lookup failed or the message held only trailing characters. The code
  // is printed in decimal, so an HRESULT cast to unsigned long shows as a large number.
  if (out.empty()) out = "Unknown error " + std::to_string(code);
  return out;
}

}  // namespace orvane
