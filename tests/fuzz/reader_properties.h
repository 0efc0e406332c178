// What the configuration and drop-file readers must do with any bytes at
// all: never crash, and either give the values the file's lines call for or
// fail with the door's error code at the right start-up stage. Shared by the
// libFuzzer targets and the randomized unit tests; each check returns a
// description of the first broken property, empty when all hold.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "krv_lib/door/config.h"
#include "krv_lib/door/door_state.h"
#include "krv_lib/door/drop_file.h"
#include "krv_lib/door/error_handler.h"
#include "krv_lib/door/startup.h"
#include "krv_lib/platform/caller_connections.h"
#include "krv_lib/platform/error_hook.h"
#include "krv_lib/platform/files.h"
#include "krv_lib/platform/process_end.h"
#include "krv_lib/platform/system_log.h"
#include "krv_lib/terminal/text_helpers.h"
#include "krv_lib/terminal/visit_state.h"

namespace reader_properties {

// How a step ended: the error it raised (with the stage), or the start-up
// ended with its own message (what it told the system log).
struct Raised {
  int code;
  int stage;
  std::string said = {};
};
inline constexpr int kEndedWithMessage = -1;

inline std::string& LastLogEntry() {
  static std::string entry;
  return entry;
}

inline bool Trimmed(const std::string& value) {
  if (value.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return false;
  return value.empty() || (value.front() != ' ' && value.back() != ' ');
}

inline bool HasLowerCase(const std::string& text) {
  for (char ch : text)
    if (ch >= 'a' && ch <= 'z') return true;
  return false;
}

// Runs `step`; the error it raised (code and stage), the end of the
// start-up it made, or code 0.
template <typename Step>
Raised Run(Step&& step) {
  LastLogEntry().clear();
  try {
    step();
  } catch (const Raised& raised) {
    return raised;
  } catch (const krv::ProcessEnding&) {
    return {kEndedWithMessage, static_cast<int>(krv::door.ErrorStage), LastLogEntry()};
  }
  return {0, static_cast<int>(krv::door.ErrorStage)};
}

inline bool Says(const Raised& raised, const std::string& text) {
  return raised.code == kEndedWithMessage && raised.said.find(text) != std::string::npos;
}

// Reads `config` as the configuration file FUZZ.CFG in the current directory
// (with `drop_file` as ./DOOR.SYS and ./DOOR32.SYS), in a LOCAL game or for
// a caller. No line is opened and no descriptor is taken over.
inline std::string CheckConfigurationReader(std::string_view config, std::string_view drop_file,
                                            bool local) {
  krv::ResetVisitState();
  krv::ResetDoorState();
  std::remove("VEXALORN.ERR");  // start-up errors append to it, run after run
  { std::ofstream("FUZZ.CFG", std::ios::binary) << config; }
  { std::ofstream("DOOR.SYS", std::ios::binary) << drop_file; }
  { std::ofstream("DOOR32.SYS", std::ios::binary) << drop_file; }
  krv::InstallErrorHook([](int code) { throw Raised{code, static_cast<int>(krv::door.ErrorStage)}; });
  krv::UseConsoleStarter([](krv::ConsoleKind) {});
  krv::UseLineOpener([](const krv::LineRequest&) {});
  krv::UseSystemLogSink([](krv::LogSeverity, std::string_view entry) { LastLogEntry() = entry; });
  struct Restore {
    ~Restore() {
      krv::InstallErrorHook(nullptr);
      krv::UseConsoleStarter(nullptr);
      krv::UseLineOpener(nullptr);
      krv::UseSystemLogSink(nullptr);
    }
  } restore;

  std::vector<std::string> lines = krv::SplitLines(config);
  krv::SetCommandLineText(local ? "FUZZ.CFG LOCAL" : "FUZZ.CFG");
  Raised setup = Run(krv::ReadSessionSetup);
  if (lines.size() < 13) {
    if (setup.stage != 4 || !Says(setup, "The configuration is short: line " +
                                             std::to_string(lines.size() + 1) + " ("))
      return "a short file must end the start-up at stage 4 naming its first missing line";
    return "";
  }
  for (const std::string* value : {&krv::door.BbsName, &krv::door.SysopName, &krv::door.DropFileName,
                                   &krv::door.LogSwitch, &krv::door.AsciiBulletinPath,
                                   &krv::door.AnsiBulletinPath, &krv::door.DoorName}) {
    if (!Trimmed(*value)) return "value not trimmed: \"" + *value + "\"";
  }
  if (krv::visit.MultiNode != (krv::UpperCase(krv::Trim(lines[1])) == "Y")) return "multi-node flag";
  if (krv::door.DropFileDir != krv::Trim(lines[5]) + krv::Trim(lines[4])) return "drop file path";

  if (setup.stage == static_cast<int>(krv::ErrorStage::kDoorSetupCheck)) {
    // The directory is the door's own and writable: only a bulletin folder
    // that is not there may stop the start-up here.
    if (!Says(setup, "Bulletin Folder Not Found...")) return "set-up check: " + setup.said;
    return "";
  }
  if (local) {
    if (setup.code != 0) return "a LOCAL game with 13 lines raised " + std::to_string(setup.code);
    if (krv::visit.UserName != krv::UpperCase(krv::door.SysopName)) return "local user name";
    if (krv::visit.SecondsLeft != 99 * 60 - 5) return "local time limit";
  } else {
    std::string port = krv::Trim(lines[0]);
    bool unsplittable = port.size() > 1 && port.find('/') == std::string::npos;
    if (unsplittable && (setup.stage != 4 || !Says(setup, "need \"/\" and an IRQ")))
      return "port setting \"" + port + "\" must end the start-up at stage 4";
    if (!unsplittable && setup.code != 0 && setup.stage < 6)
      return "caller's set-up failed before the drop file, code " + std::to_string(setup.code);
    if (setup.code == 0 && krv::visit.SecondsLeft > 99 * 60 - 5) return "more than 99 minutes";
    if (setup.code == 0 && HasLowerCase(krv::visit.UserName)) return "user name not upper case";
  }

  krv::door.ErrorStage = krv::ErrorStage::kNone;
  std::vector<std::string> program_lines;
  Raised program = Run([&] { program_lines = krv::ReadProgramLines(); });
  if (program.code != 0) return "the program's lines raised " + std::to_string(program.code);
  if (program_lines != std::vector<std::string>(lines.begin() + 10, lines.begin() + 13))
    return "the program's lines are not lines 11-13 as written";
  return "";
}

// The connection DOOR32.SYS asks for must be usable exactly when its type
// and handle are plain numbers in range, and a refusal must read cleanly on
// the sysop's screen.
inline std::string CheckHandedOverLine(const krv::DropFileFacts& facts, const std::string& type,
                                       const std::string& handle) {
  auto number = [](const std::string& line, long long most) {
    std::string digits = krv::Trim(line);
    if (digits.empty() || digits.size() > 10) return -1LL;
    for (char ch : digits)
      if (ch < '0' || ch > '9') return -1LL;
    long long value = std::stoll(digits);
    return value <= most ? value : -1LL;
  };
  long long kind = number(type, 2);
  long long fd = number(handle, 2147483647);
  bool usable = kind == 0 || (kind > 0 && fd >= 0);
  if (facts.line_problem.empty() != usable) return "usable type and handle";
  if (facts.local != (kind == 0)) return "local exactly for type 0";
  if (kind > 0 && usable && facts.handle != fd) return "handle";
  if ((facts.line != krv::CallerLine::kConfiguredPort) != (kind > 0 && usable))
    return "a handed-over line without a usable handle";
  if (facts.line_problem.size() > 78) return "problem too long for the screen";
  for (char ch : facts.line_problem)
    if (ch < 32 || ch > 126) return "problem shows a control or high byte";
  return "";
}

// Parses `bytes` as each kind of drop file.
inline std::string CheckDropFileParser(std::string_view bytes) {
  std::vector<std::string> lines = krv::SplitLines(bytes);
  std::vector<std::string> first_sixty(lines.begin(),
                                       lines.begin() + std::min<std::size_t>(lines.size(), 60));
  auto line = [&](std::size_t n) { return n <= first_sixty.size() ? first_sixty[n - 1] : std::string(); };
  struct Format {
    const char* name;
    bool known;
    std::size_t colour_line;
    bool (*colour)(const std::string& line);
  };
  static const Format kFormats[] = {
      {"DOOR.SYS", true, 20, [](const std::string& l) { return l == "GR"; }},
      {"door.sys", true, 20, [](const std::string& l) { return l == "GR"; }},
      {"DOOR32.SYS", true, 10, [](const std::string& l) { return krv::LeadingNumber(l) >= 1; }},
      {"door32.sys", true, 10, [](const std::string& l) { return krv::LeadingNumber(l) >= 1; }},
      {"CALLINFO.BBS", true, 6, [](const std::string& l) { return l == "COLOR"; }},
      {"SFDOORS.DAT", true, 9, [](const std::string& l) { return l == "TRUE"; }},
      {"DORINFO1.DEF", true, 10, [](const std::string& l) { return l != "0"; }},
      {"dorinfo1.def", false, 0, nullptr},
      {"CHAIN.TXT", false, 0, nullptr}};
  for (const Format& f : kFormats) {
    krv::DropFileFacts facts = krv::ParseDropFile(f.name, lines);
    std::string what = std::string(f.name) + ": ";
    if (facts.known_format != f.known) return what + "format";
    if (!f.known) continue;
    krv::DropFileFacts capped = krv::ParseDropFile(f.name, first_sixty);
    if (capped.user_name != facts.user_name || capped.minutes != facts.minutes ||
        capped.baud_text != facts.baud_text || capped.local != facts.local ||
        capped.line_problem != facts.line_problem)
      return what + "a line after the sixtieth mattered";
    if (!Trimmed(facts.user_name)) return what + "user name not trimmed";
    if (HasLowerCase(facts.user_name)) return what + "user name not upper case";
    if (facts.minutes < -32768 || facts.minutes > 32767) return what + "minutes beyond 16 bits";
    if (facts.colour != f.colour(line(f.colour_line))) return what + "colour";
    if (facts.local && facts.baud_text != "Local") return what + "local call without \"Local\"";
    if (krv::UpperCase(f.name) == "DOOR32.SYS") {
      std::string broken = CheckHandedOverLine(facts, line(1), line(2));
      if (!broken.empty()) return what + broken;
    } else if (facts.line != krv::CallerLine::kConfiguredPort || !facts.line_problem.empty()) {
      return what + "a handed-over line outside DOOR32.SYS";
    }
    if (std::string(f.name) == "DORINFO1.DEF" && facts.baud_text.find(' ') != std::string::npos)
      return what + "speed runs past its first space";
  }
  return "";
}

}  // namespace reader_properties
