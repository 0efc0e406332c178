// The session-wide variables every part of the door reads and writes.
//
// One visit is one process, so these live in one object, `session`. Each field
// notes who sets it; everyone else only reads it. Flags are plain bools; 16-bit
// counters are ints whose writers keep them in range. Tests reset the whole
// object with `ResetSession()` before each case.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "krv_lib/terminal/exit_reason.h"

struct Session {
  // ---- constant texts (program entry) -----------------------------------
  std::string GameTitle = "Vexa-Lorn";
  std::string GameVersion = "v4.0";
  std::string FileBaseName = "VEXALORN";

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
  int HandsPerDay = 1;
  int MaxExtraDays = 0;
  int PlayAheadDay = 31;            // working copy (raised to 32 while days are missed)
  int ConfiguredPlayAheadDay = 31;  // as read from the configuration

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
  // Time box on the game panel: time-in row/col, time-out row/col, fg, bg.
  std::array<int, 6> TimeBox = {10, 15, 10, 29, 11, 0};

  // ---- the game board -------------------------------------------------------
  bool BoardShown = false;

  // ---- the caller's totals and the day being played (records, hand loop) --
  std::int32_t ScoreTotal = 0;
  int DaysPlayed = 0;
  int HandsWon = 0;
  int FreeHandsWon = 0;
  std::string LastPlayed;  // mm-dd-yyyy, empty for a record created this visit
  std::string DayMarks = std::string(31, 'O');
  int HandsAllowed = 0;
  int RecordNumber = 0;
  bool PlayAllowed = false;
  int MissedDays = 0;
  int Today = 0;
  int PlayDay = 0;
  int HandNumber = 0;
  int ExtraDaysPlayed = 0;
};

inline Session session;

inline void ResetSession() { session = Session{}; }
