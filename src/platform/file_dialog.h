#pragma once

// Native open and save dialogs and a yes/no question. On Windows they are
// the system's common item dialogs and a message box; on Linux the dialog is
// zenity, started with an argument vector (no shell), so no chosen or
// suggested name is ever read as a command, and ended by the system when the
// program ends while it is open. What goes wrong is reported as the system
// says it; the program's file dialogs (app/file_dialogs.h) word it.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "util/result.h"

namespace orvane {

struct FileFilter {
  std::string name;                     // shown to the user
  std::vector<std::string> extensions;  // without the dot
};

struct FileDialogRequest {
  enum class Kind { Open, Save };
  Kind kind = Kind::Open;
  std::vector<FileFilter> filters;
  std::string suggested_name;                       // save dialogs; may be empty
  std::optional<std::filesystem::path> start_folder;
};

// Why a dialog could not be shown, as the system reports it (the caller
// words it): the system's text, or a dialog program that ended with an
// error status.
struct DialogError {
  enum class Kind { System, Status } kind = Kind::System;
  std::string cause;  // System: the system's text (zenity's after "<program>: "); Status: the program
  int status = 0;     // Status: what the program ended with (128 + the signal when killed)
};

// What a dialog gives: the chosen path, or none when the user cancelled.
using DialogPick = Result<std::optional<std::filesystem::path>, DialogError>;

// The arguments (after the program name) zenity is started with.
std::vector<std::string> zenity_arguments(const FileDialogRequest& request);
// The arguments of a question with the plain text `question` (a file name in
// it may hold markup characters); No is the default.
std::vector<std::string> zenity_question_arguments(std::string_view question);

// Linux only: the dialog shown by the zenity program found at `program`
// (looked up in PATH when it has no slash), waited for. A program that cannot
// be started, ends with an error status, or cannot reach the display gives
// an error; status 1 otherwise is a cancel.
DialogPick zenity_pick(const std::string& program, const FileDialogRequest& request);
// Linux only: asks `question` through zenity and waits for the answer. Yes
// only when the question was shown and answered yes (status 0).
bool zenity_ask(const std::string& program, std::string_view question);

// The system's dialog, waited for: on Windows the common item dialog, where a
// save dialog asks itself before a file is replaced; on Linux zenity.
DialogPick system_pick(const FileDialogRequest& request);
// Asks the yes/no `question` and waits for the answer; false when the user
// says no or the question cannot be shown. On Windows a message box (No by
// default); on Linux zenity.
bool system_ask(std::string_view question);

// The window the system's dialogs belong to, as the window system names it
// (on Windows its HWND), or none. On Windows a dialog with an owner stays in
// front of it, also while it is kept on top of other windows, and the owner
// takes no input until the dialog is answered. The GUI host sets it once its
// window exists and clears it (nullptr) before the window goes away; any
// thread may read it. Linux's dialogs take no owner.
void set_file_dialog_owner(void* window);
void* file_dialog_owner();

}  // namespace orvane
