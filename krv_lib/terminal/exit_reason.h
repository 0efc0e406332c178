// Why a visit ended, and the words the activity log gives each reason.
#pragma once

#include <string_view>

namespace krv {

enum class ExitReason : int {
  kNone = 0,  // the visit is not ending
  kProgramError = 1,
  kPlayedToday = 2,
  kQuitBeforePlaying = 3,
  kNormal = 4,
  kNoAnsi = 5,
  kRefusedTimeAdjustment = 6,
  kNoInput = 7,
  kCarrierDropped = 8,
  kTimeLimit = 9,
  kSysopForcedOff = 10,
  // The caller's name is already in the door at another node: the visit is
  // refused before anything of the caller's was loaded.
  kPlayingElsewhere = 11,
  kMaintenanceLockTimedOut = 99,
};

// The reason as the activity log's "OUT:" line words it.
constexpr std::string_view ExitReasonText(ExitReason reason) {
  switch (reason) {
    case ExitReason::kProgramError: return "Program Error Occured";
    case ExitReason::kPlayedToday: return "Already Played Today";
    case ExitReason::kQuitBeforePlaying: return "Quit Before Playing";
    case ExitReason::kNormal: return "Normal Exit";
    case ExitReason::kNoAnsi: return "None ANSI - Aborted Game";
    case ExitReason::kRefusedTimeAdjustment: return "Selected No, To Time Adjustment";
    case ExitReason::kNoInput: return "No-Input Time-Out";
    case ExitReason::kCarrierDropped: return "Carrier Dropped";
    case ExitReason::kTimeLimit: return "Time Limit Exceeded";
    case ExitReason::kSysopForcedOff: return "Forced Off By Sysop";
    case ExitReason::kPlayingElsewhere: return "Already Playing On Another Node";
    case ExitReason::kMaintenanceLockTimedOut: return "Maintenance Lock Timed Out";
    case ExitReason::kNone: break;
  }
  return "";
}

}  // namespace krv
