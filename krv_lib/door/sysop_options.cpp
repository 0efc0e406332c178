#include "krv_lib/door/sysop_options.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "krv_lib/door/config.h"
#include "krv_lib/door/error_handler.h"
#include "krv_lib/door/file_case.h"
#include "krv_lib/door/setup_check.h"
#include "krv_lib/platform/error_hook.h"
#include "krv_lib/platform/files.h"
#include "krv_lib/terminal/door_identity.h"
#include "krv_lib/terminal/text_helpers.h"

namespace krv {
namespace {

// A word of a BBS's command line never starts with "-": such a word is the
// sysop's option.
bool IsOption(const std::string& word) { return !word.empty() && word[0] == '-'; }

void PrintLines(const std::vector<std::string>& lines, std::FILE* out) {
  for (const std::string& line : lines) std::fprintf(out, "%s\n", line.c_str());
}

int RunCheck(const SysopOptions& options) {
  std::vector<std::string> words = options.words;
  bool local = !words.empty() && UpperCase(words.back()) == "LOCAL";
  if (local) words.pop_back();
  std::string config = words.empty() ? FindFileAnyCase(Identity().file_base_name + ".CFG") : words[0];
  std::printf("Checking %s as %s visit in %s reads it:\n", config.c_str(),
              local ? "a LOCAL" : "a caller's", FullPath(".").c_str());
  // File errors are reported here, line by line; they end nothing.
  InstallErrorHook(nullptr);
  return PrintCheck(CheckDoorSetup(config, local), stdout) == 0 ? 0 : 1;
}

}  // namespace

SysopOptions ReadSysopOptions(const std::vector<std::string>& args) {
  SysopOptions options;
  std::size_t at = 0;
  if (at < args.size() && args[at] == "-C") {
    if (at + 1 >= args.size()) return {SysopAsk::kBad, "", {}, "-C needs a directory"};
    options.door_dir = args[at + 1];
    at += 2;
  }
  std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(at), args.end());
  if (rest.empty() || !IsOption(rest[0])) {
    options.words = rest;
    return options;
  }
  const std::string& option = rest[0];
  std::vector<std::string> after(rest.begin() + 1, rest.end());
  if ((option == "--help" || option == "-h") && after.empty()) {
    options.ask = SysopAsk::kHelp;
  } else if (option == "--version" && after.empty()) {
    options.ask = SysopAsk::kVersion;
  } else if (option == "--check" &&
             (after.size() <= 1 || (after.size() == 2 && UpperCase(after[1]) == "LOCAL"))) {
    options.ask = SysopAsk::kCheck;
    options.words = after;
  } else {
    options.ask = SysopAsk::kBad;
    options.problem = "cannot use " + option + (after.empty() ? "" : " with " + after[0]);
  }
  return options;
}

int RunSysopOption(const SysopOptions& options) {
  switch (options.ask) {
    case SysopAsk::kHelp:
      PrintLines(UsageText(), stdout);
      return 0;
    case SysopAsk::kVersion:
      std::printf("%s Door Game %s\n", Identity().title.c_str(), Identity().version.c_str());
      return 0;
    case SysopAsk::kCheck:
      if (!options.door_dir.empty() && chdir(options.door_dir.c_str()) != 0) {
        std::printf("PROBLEM cannot change to the door directory %s: %s.\n",
                    FullPath(options.door_dir).c_str(), std::strerror(errno));
        return 1;
      }
      return RunCheck(options);
    case SysopAsk::kBad:
      std::fprintf(stderr, "%s: %s\n", ProgramName().c_str(), options.problem.c_str());
      PrintLines(UsageText(), stderr);
      return 2;
    case SysopAsk::kVisit:
      break;
  }
  return 0;
}

void ChangeToDoorDirectory(const std::string& dir) {
  if (dir.empty() || chdir(dir.c_str()) == 0) return;
  int code = errno == ENOENT ? error_code::kPathNotFound : ErrorCodeForErrno(errno);
  StartupError(code, {"Door Directory Not Found...",
                      "Folder: " + FullPath(dir) + " (" + ErrorCodeText(code) + ")"});
}

}  // namespace krv
