// What the door layer keeps about the visit: the configuration's lines 1-10
// as start-up read them, where the start-up is (for its error messages) and
// the activity log's first line. Each field says who sets it; everyone else
// only reads it.
#pragma once

#include <string>

namespace krv {

// The step the start-up is in: a failure there gets that step's message
// (error_handler.cpp). Every step sets its own.
enum class ErrorStage : int {
  kNone = 0,
  kCommandLineWords = 1,  // more than two words
  kCommandLineMode = 2,   // a second word that is not LOCAL
  kConfigOpen = 3,
  kConfigRead = 4,
  kDropFileOpen = 6,
  kDropFileRead = 7,
  kTimeLimit = 8,  // and the rest of a caller's set-up
  // The line DOOR32.SYS names is checked and taken over; CallerLineProblem()
  // then says what is wrong with it.
  kCallerLine = 9,
  kDropFileFormat = 10,
  // The checks made before a caller is greeted (door directory, score table,
  // bulletin folders): it has no message of its own, a failing check says
  // what is wrong.
  kDoorSetupCheck = 11,
};

struct DoorState {
  // ---- the configuration (config.cpp) --------------------------------------
  std::string ConfigFileName;  // as typed on the command line, upper case
  std::string PortSetting;     // line 1, and for a caller its part before "/"
  std::string IrqSetting;      // line 1 after "/"
  std::string BbsName;
  std::string SysopName;
  std::string DropFileName;
  std::string DropFileDir;  // line 6 joined with the drop file's name (line 5)
  std::string LogSwitch;
  std::string AsciiBulletinPath;
  std::string AnsiBulletinPath;
  std::string DoorName;

  // ---- the start-up's errors ------------------------------------------------
  krv::ErrorStage ErrorStage = krv::ErrorStage::kNone;
  bool FatalReportDone = false;  // error_handler.cpp: a report is written once

  // ---- the activity log -------------------------------------------------------
  std::string LogInLine;  // "IN: ..." (startup.cpp)
};

inline DoorState door;

// Tests start each case from a fresh state.
inline void ResetDoorState() { door = DoorState{}; }

}  // namespace krv
