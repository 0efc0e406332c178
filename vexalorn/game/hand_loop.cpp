/*
 * Drives a visit as a loop of steps. Each step draws its part of the board or panel, waits for
 * keys, and returns the GameStep to run next; RunSteps repeats until it reaches the stop step. The
 * steps share the global game record and Hand. extra_day carries the limits that ExtraDayOffer
 * sets into ChooseExtraDay. A new hand runs PrepareBoard and then HandStart, which shuffles and
 * deals. A redraw sets RedrawMode so the same cards are laid out again. Every menu that reads
 * END_CHAT repaints the board and returns its own step to ask again.
 */
#include "vexalorn/game/hand_loop.h"

#include <string>

#include "krv_lib/terminal/input.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/text_helpers.h"
#include "krv_lib/terminal/time_limit.h"
#include "krv_lib/terminal/visit_state.h"
#include "vexalorn/game/board.h"
#include "vexalorn/game/cards.h"
#include "vexalorn/game/play.h"
#include "vexalorn/game/scoring.h"
#include "vexalorn/game/tree.h"
#include "vexalorn/game_state.h"
#include "vexalorn/scores/calendar.h"
#include "vexalorn/scores/days_in_month.h"
#include "vexalorn/scores/player_file.h"
#include "vexalorn/scores/score_card.h"

namespace vl {

using enum krv::Colour;

namespace {

// What the extra-day offer settled for the day dialog.
struct ExtraDayLimits {
  int MaxDayAllowed = 0;
  bool OfferAhead = false;  // days after today may be chosen
};
// Written only by ExtraDayOffer. ChooseExtraDay and DayOpen read it, including after a chat
// repaint.
ExtraDayLimits extra_day;

// Menu keys: letters, digits and space, compared upper-cased.
std::string MenuKey() {
  krv::GetKey(krv::KeyClass::kAlphanumeric);
  // Upper-casing lets "p" and "P" pick the same choice.
  return krv::UpperCase(krv::visit.InKey);
}

void ShowEmptiedRows() {
  for (int tree_row = 1; tree_row <= kTreeRows; ++tree_row) RowBonus(ScreenRowOfTreeRow(tree_row));
}

// The counters and the cards of the hand: dealt fresh, or as they lie when
// the board is being redrawn.
void LayOutHand() {
  ShowTotals();
  game.BoardShown = true;
  krv::CheckTimeLimit(krv::TimeCheck::kForced);
  // In redraw mode DealtDeck is left as it is, so DealBoard puts back the hand in progress.
  if (!Hand.RedrawMode) ShuffleDeck();
  DealBoard();
  // Banners of rows already emptied are shown again. RowBonus awards nothing while RedrawMode is
  // set.
  if (Hand.RedrawMode) ShowEmptiedRows();
}

// A sysop chat leaves its own screen behind; a menu waiting on the panel puts
// the board back under itself before asking again.
void RepaintBoardAfterChat() {
  Hand.RedrawMode = true;
  game.BoardShown = false;
  DrawBoardFrame();
  ShowPlayerName();
  LayOutHand();
  // Cleared before the menu carries on, so later plays score normally.
  Hand.RedrawMode = false;
  // After a cleared tree no card is selected, so no marker is drawn.
  if (!Hand.TreeCleared) ShowCursor();
}

GameStep BoardStart() {
  DrawBoardFrame();
  ShowPlayerName();
  return GameStep::HandStart;
}

GameStep HandStart() {
  LayOutHand();
  ShowHelpPanel();
  Hand.RedrawMode = false;
  ShowCursor();
  return GameStep::KeyLoop;
}

GameStep EndOfHandMenu() {
  ClearPanel();
  const int remaining = game.HandsAllowed - game.HandNumber;
  // With no hands left there is no Play line on row 15, so the single choices line moves up to it.
  const int choices_row = remaining > 0 ? 16 : 15;
  krv::PutAt(13, 10, kYellow, kBlack, std::to_string(remaining > 0 ? remaining : 0));
  krv::PutNext(kWhite, kKeep, " Hands Remaining");
  if (remaining > 0) {
    krv::PutAt(15, 9, kYellow, kBlack, "[ ]lay Another Hand");
    krv::PutAt(15, 10, kLightRed, kKeep, "P");
  }
  // With hands left and an empty tree there is nothing to continue, so only Quit is offered, alone
  // on row 16.
  if (remaining > 0 && Hand.TreeCleared) {
    krv::PutAt(16, 13, kYellow, kBlack, "[ ]uit Game");
    krv::PutAt(16, 14, kLightRed, kKeep, "Q");
  } else {
    krv::PutAt(choices_row, 7, kYellow, kBlack, "[ ]uit Game  [ ]ontinue");
    krv::PutAt(choices_row, 8, kLightRed, kKeep, "Q");
    krv::PutAt(choices_row, 21, kLightRed, kKeep, "C");
  }
  for (;;) {
    const std::string key = MenuKey();
    if (key == "P" && remaining > 0) {
      Hand.TreeCleared = false;
      SaveRecord();
      PrepareBoard();
      return GameStep::HandStart;
    }
    if (key == "Q") {
      Hand.TreeCleared = false;
      // Quitting with hands still left ends the game. With none left, for example HandsAllowed 5
      // and HandNumber 5, the player is offered an extra day instead.
      return remaining > 0 ? GameStep::GameOver : GameStep::ExtraDayOffer;
    }
    // Continue works only while the tree still holds a free card.
    if (key == "C" && !Hand.TreeCleared) {
      ClearPanel();
      ShowHelpPanel();
      return GameStep::KeyLoop;
    }
    if (key == "END_CHAT") {
      RepaintBoardAfterChat();
      return GameStep::EndOfHandMenu;
    }
  }
}

GameStep ExtraDayOffer() {
  if (game.MissedDays > 0) {
    // 32 is above any day of a month. For example, with Today 14 and MissedDays 2 the check below
    // holds and extra_day becomes {14, false}, so only days up to today can be chosen.
    game.PlayAheadDay = 32;  // make-up days come first
  } else if (game.Today < game.PlayAheadDay) {
    // Without missed days, extra play opens only from PlayAheadDay on. For example, PlayAheadDay
    // 20 with Today 14 ends the game here.
    return GameStep::GameOver;
  }
  if (game.ExtraDaysPlayed >= game.MaxExtraDays) return GameStep::GameOver;
  if (game.Today < game.PlayAheadDay) {
    extra_day = {game.Today, false};
  } else {
    // From the play-ahead day on, any day up to the month's last may be chosen.
    extra_day = {DaysInMonth(), true};
  }
  ShowMonthCalendar(extra_day.OfferAhead, 36);
  ClearPanel();
  if (game.MissedDays > 0) {
    krv::PutAt(14, 9, kWhite, kBlack, "Make-Up Missed Days?");
  } else {
    krv::PutAt(14, 11, kWhite, kBlack, "Play Days Ahead?");
  }
  krv::PutAt(15, 13, kYellow, kKeep, "[ ]es / [ ]o");
  krv::PutAt(15, 14, kLightRed, kKeep, "Y");
  krv::PutAt(15, 22, kKeep, kKeep, "N");
  for (;;) {
    const std::string key = MenuKey();
    if (key == "Y") return GameStep::ChooseExtraDay;
    if (key == "N") return GameStep::GameOver;
    if (key == "END_CHAT") {
      RepaintBoardAfterChat();
      return GameStep::ExtraDayOffer;
    }
  }
}

// An empty string passes this check, and the caller treats it as day 0.
bool AllDigits(const std::string& text) {
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool DayOpen(int day) {
  // Only days marked 'O' can be chosen; the size check keeps day - 1 inside DayMarks.
  return day <= extra_day.MaxDayAllowed && day <= static_cast<int>(game.DayMarks.size()) &&
         game.DayMarks[static_cast<std::size_t>(day - 1)] == 'O';
}

void StartExtraDay(int day) {
  // Marking the day 'X' stops it from being chosen again. PlayAheadDay goes back to its configured
  // value, which undoes the 32 set by the offer.
  game.DayMarks[static_cast<std::size_t>(day - 1)] = 'X';
  game.PlayAheadDay = game.ConfiguredPlayAheadDay;
  --game.MissedDays;
  game.PlayDay = day;
  game.HandNumber = 0;
  game.HandsAllowed = game.HandsPerDay;
  ++game.DaysPlayed;
  ++game.ExtraDaysPlayed;
}

GameStep ChooseExtraDay() {
  ClearPanel();
  if (game.MissedDays > 0) {
    krv::PutAt(14, 13, kWhite, kBlack, "Make-Up Day");
  } else {
    krv::PutAt(14, 11, kWhite, kBlack, "Play Ahead Day");
  }
  krv::PutAt(15, 10, kYellow, kKeep, "Enter Day Number:");
  for (;;) {
    int col = 28;
    krv::ReadInput(15, col, kWhite, kBlack, 2, krv::KeyClass::kDigits, krv::FieldEcho::kAtCursor);
    const std::string answer = krv::visit.InKey;
    if (answer == "END_CHAT") {
      RepaintBoardAfterChat();
      ShowMonthCalendar(extra_day.OfferAhead, 36);
      return GameStep::ChooseExtraDay;
    }
    // A cursor key from the sysop's keyboard ends the field with its name:
    // that is no answer, so the question stands.
    if (AllDigits(answer)) {
      // Enter alone or "00" gives 0 and ends the game.
      const int day = answer.empty() ? 0 : std::stoi(answer);
      if (day <= 0) return GameStep::GameOver;
      if (DayOpen(day)) {
        StartExtraDay(day);
        SaveRecord();
        PrepareBoard();
        return GameStep::HandStart;
      }
    }
    // The entry was not an open day: the two-character field is blanked and the question is asked
    // again.
    krv::PutAt(15, 28, kKeep, kBlack, "  ");
  }
}

}  // namespace

void PrepareBoard() {
  // Counted before ResetHandState, which keeps TreeCleared. The callers have already set
  // TreeCleared to false.
  ++game.HandNumber;
  ResetHandState();
  ClearPanel();
  krv::PutAt(14, 9, kWhite, kBlack, "Preparing Board...");
  // Rows 18-20 at column 20 are the three lines of the pile card.
  for (int row = 18; row <= 20; ++row) krv::PutAt(row, 20, kKeep, kKeep, std::string(5, ' '));
  ClearTree();
  krv::PutAt(14, 9, kKeep, kBlack, std::string(18, ' '));
}

GameStep RunStep(GameStep step) {
  switch (step) {
    case GameStep::BoardStart: return BoardStart();
    case GameStep::HandStart: return HandStart();
    case GameStep::KeyLoop: return GameKeyLoop();
    case GameStep::EndOfHandMenu: return EndOfHandMenu();
    case GameStep::ExtraDayOffer: return ExtraDayOffer();
    case GameStep::ChooseExtraDay: return ChooseExtraDay();
    case GameStep::GameOver: break;
  }
  // GameOver leaves the switch and shows the game-over screen instead of returning a next step.
  GameOverScreen();
}

void RunSteps(GameStep first, GameStep last) {
  // `last` is checked before each run, so it is never run here.
  for (GameStep step = first; step != last;) step = RunStep(step);
}

void PlayGame() {
  ResetHandState();
  // RunSteps stops short of GameOver, so the game-over screen is shown on the next line.
  RunSteps(GameStep::BoardStart, GameStep::GameOver);
  GameOverScreen();
}

}  // namespace vl
