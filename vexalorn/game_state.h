// What the game keeps about the visit: its settings, the board, the
// caller's record and the day being played. Each field says who sets it;
// everyone else only reads it. The door library never sees these: it asks
// the game what it must know through its hooks (the board, its time box).
#pragma once

#include <cstdint>
#include <string>

namespace vl {

struct GameState {
  // ---- the game's lines of the configuration, 11-13 (settings.cpp) ------
  int HandsPerDay = 1;
  int MaxExtraDays = 0;
  int ConfiguredPlayAheadDay = 31;  // as read from the configuration
  // A working copy the extra-day offer raises to 32 while days are missed,
  // and puts back once one is chosen (hand_loop.cpp).
  int PlayAheadDay = 31;

  // ---- the board (hand_loop.cpp, play.cpp, score_card.cpp, main.cpp) ----
  // On the screen with its time box and panel; the library asks through
  // the BoardShown hook (board.cpp).
  bool BoardShown = false;

  // ---- the caller's record (player_file.cpp) and its totals in play -----
  int RecordNumber = 0;
  std::int32_t ScoreTotal = 0;   // scoring.cpp adds to it
  int DaysPlayed = 0;            // hand_loop.cpp counts an extra day
  int HandsWon = 0;              // scoring.cpp
  int FreeHandsWon = 0;          // scoring.cpp
  std::string LastPlayed;        // mm-dd-yyyy, empty for a record created this visit
  std::string DayMarks = std::string(31, 'O');  // hand_loop.cpp marks an extra day
  int HandsAllowed = 0;          // scoring.cpp adds the free hands, hand_loop.cpp an extra day's
  bool PlayAllowed = false;
  int MissedDays = 0;            // hand_loop.cpp counts an extra day off

  // ---- the day being played (maintenance.cpp, then hand_loop.cpp) -------
  int Today = 0;
  int PlayDay = 0;
  int HandNumber = 0;  // title_menu.cpp starts hand 1, hand_loop.cpp counts on
  int ExtraDaysPlayed = 0;
};

inline GameState game;

// Tests start each case from a fresh state.
inline void ResetGameState() { game = GameState{}; }

}  // namespace vl
