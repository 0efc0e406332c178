// The program-wide error hook and its reports.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace krv {

// Installs HandleError as the error hook.
void InstallDoorErrorHandler();
// Returns only for a sharing conflict in multi-node operation (after a
// wait of at most a second for the file to come free); otherwise reports
// and ends.
void HandleError(int code);
// The general report; `path`, when given, is the file whose operation
// failed, named to caller and sysop.
[[noreturn]] void FatalErrorReport(int code, std::string path = {});

// Ends the start-up under the current stage: its message, then `detail`
// (what exactly is wrong, naming the file), on the sysop's screen only, in
// the system log and with `code` in the error file. A stage without a
// message and no detail gets the general report.
[[noreturn]] void StartupError(int code, const std::vector<std::string>& detail = {});

// The usage, with the program's name as the sysop runs it.
std::vector<std::string> UsageText();
// The meaning of an error code as the general report words it.
std::string ErrorCodeText(int code);
// The error file's line for a failure the door got over by itself, the
// visit going on: the usual line with what was done about it after a colon.
void NoteMendedError(int code, std::string_view what_was_done);

}  // namespace krv
