// What the door layer keeps about the visit: the configuration's lines 1-10
// as start-up read them, where the start-up is (for its error messages) and
// the activity log's first line. Each field says who sets it; everyone else
// only reads it.
#pragma once

#include <string>

namespace krv {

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
  int ErrorStage = 0;  // the step start-up is in: every step sets its own
  bool FatalReportDone = false;  // error_handler.cpp: a report is written once

  // ---- the activity log -------------------------------------------------------
  std::string LogInLine;  // "IN: ..." (startup.cpp)
};

inline DoorState door;

// Tests start each case from a fresh state.
inline void ResetDoorState() { door = DoorState{}; }

}  // namespace krv
