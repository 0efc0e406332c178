// What the door library keeps about the visit in progress: the caller, the
// caller's line, the keyboard and screen, the time limit and how the visit
// ends. Each field says who sets it; everyone else only reads it. A field
// set through a function names that function: it is written there alone.
// The door layer's own state (configuration, start-up errors) is in
// krv_lib/door/door_state.h; the program keeps its own.
#pragma once

#include <cstdint>
#include <string>

#include "krv_lib/platform/colour.h"
#include "krv_lib/terminal/exit_reason.h"
#include "krv_lib/terminal/output.h"

namespace krv {

// Before the game a time limit that runs out is only noted; in the game it
// ends the visit.
enum class VisitPhase { kStartup = 1, kGame = 2 };

struct VisitState {
  // ---- the caller (the door's start-up: config.cpp, drop_file.cpp) ------
  std::string UserName;  // upper case
  std::string BaudText;
  // Configuration line 2: nodes share the door's files, and the visit ends
  // before midnight (config.cpp).
  bool MultiNode = false;
  // Set through SetDisplayMode (output.cpp): by start-up, the caller's
  // answer, the game's toggle.
  krv::DisplayMode DisplayMode = krv::DisplayMode::kUnknown;

  // ---- the caller's line (caller_line.cpp) --------------------------------
  // No caller on the line: nothing is sent or read there. Set through
  // MakeVisitLocal: by start-up for a local visit, by the carrier watch
  // once the caller has gone.
  bool LocalMode = false;
  bool LineOpen = false;  // opened for this visit and not yet closed

  // ---- keys and colours ------------------------------------------------------
  // The result of the last input call: a character, CR or a key name
  // (input.cpp, and the chat's own key reads).
  std::string InKey;
  // Colours last selected by SetColor (output.cpp); input.cpp and
  // time_limit.cpp put them back after drawing elsewhere.
  Colour CurrentFg = Colour::kGrey;
  Colour CurrentBg = Colour::kBlack;
  // The input call returns "END_CHAT" on its next turn (sysop_keys.cpp sets
  // it as the chat starts, input.cpp clears it).
  bool ChatEnded = false;
  // Day-clock second of the last key, for the inactivity time-out
  // (input.cpp, chat.cpp; time_limit.cpp when the sysop changes the time).
  std::int32_t LastActivity = 0;

  // ---- time limit (time_limit.cpp; day-clock seconds, SessionEnd may pass 86399)
  std::int32_t SessionStart = 0;
  std::int32_t SessionEnd = 0;
  std::int32_t SecondsLeft = 0;
  std::int32_t AdjustedMinutes = 0;  // a multi-node visit cut at midnight
  int MinutesLeft = 0;  // status_line.cpp works it out too as it draws
  int LastShownMinutes = 0;
  bool WarningDue = false;

  // ---- the visit's course ---------------------------------------------------
  VisitPhase SessionPhase = VisitPhase::kStartup;  // startup.cpp
  krv::ExitReason ExitReason = krv::ExitReason::kNone;  // NoteExitReason (visit_end.cpp)
};

inline VisitState visit;

// Tests start each case from a fresh state.
inline void ResetVisitState() { visit = VisitState{}; }

}  // namespace krv
