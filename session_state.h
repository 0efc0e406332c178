// The session-wide variables every part of the door reads and writes.
//
// One visit is one process, so these live in one object, `session`. Each field
// notes who sets it; everyone else only reads it. Flags are plain bools; 16-bit
// counters are ints whose writers keep them in range. Tests reset the whole
// object with `ResetSession()` before each case.
#pragma once

#include <cstdint>
#include <string>

#include "krv_lib/terminal/exit_reason.h"

struct Session {
  // ---- output and input (terminal layer) --------------------------------
  std::string InKey;    // result of the last input call: a character, CR or a key name
  int CurrentFg = 7;    // colours last selected by SetColor
  int CurrentBg = 0;
  bool ChatEnded = false;       // input call returns "END_CHAT" on its next turn
  std::int32_t LastActivity = 0;  // day-clock second of the last key (inactivity time-out)

  // ---- who is connected and how (configuration, drop file, carrier watch)
  bool LocalMode = false;  // no caller on the line: nothing sent or read there
  bool LineOpen = false;   // the caller's connection has been opened
  int DisplayMode = 0;     // 1 colour, 2 monochrome, 0 unknown (start-up only)
  bool MultiNode = false;
  std::string UserName;  // upper case
  std::string BaudText;

  // ---- configuration file -------------------------------------------------
  std::string ConfigFileName;
  std::string PortSetting;
  std::string IrqSetting;
  std::string BbsName;
  std::string SysopName;
  std::string DropFileName;
  std::string DropFileDir;  // after start-up: the drop file's full path
  std::string LogSwitch;
  std::string AsciiBulletinPath;
  std::string AnsiBulletinPath;
  std::string DoorName;

  // ---- session flow, errors, log -----------------------------------------
  int SessionPhase = 1;  // 1 during start-up, 2 from the game on
  krv::ExitReason ExitReason = krv::ExitReason::kNone;  // NoteExitReason (visit_end)
  int ErrorStage = 0;
  bool FatalReportDone = false;
  std::string LogInLine;

  // ---- time limit (day-clock seconds; SessionEnd may pass 86399) ----------
  std::int32_t SessionStart = 0;
  std::int32_t SessionEnd = 0;
  std::int32_t SecondsLeft = 0;
  std::int32_t AdjustedMinutes = 0;
  int MinutesLeft = 0;
  int LastShownMinutes = 0;
  bool WarningDue = false;
};

inline Session session;

inline void ResetSession() { session = Session{}; }
