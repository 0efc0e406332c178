/*
 * Carries out the caller's keys during a hand. GameKeyLoop maps each key to a cursor move, a play,
 * a stock draw, a redraw or the end-of-hand menu, and returns a GameStep when control must leave
 * the loop. Plays and moves update the global Hand: the pile top, the cursor position, row and
 * column, and the last direction. The InTree flags in DealtDeck record which tree cards are gone.
 * IsFree relies on the numbering in which position p of tree row r is covered by p + r and p + r +
 * 1.
 */
#include "vexalorn/game/play.h"

#include <string>

#include "krv_lib/door/text_display.h"
#include "krv_lib/terminal/input.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/text_helpers.h"
#include "krv_lib/terminal/visit_state.h"
#include "vexalorn/game/board.h"
#include "vexalorn/game/cards.h"
#include "vexalorn/game/scoring.h"
#include "vexalorn/game/tree.h"
#include "vexalorn/game_state.h"

namespace vl {

using enum krv::Colour;

namespace {

constexpr int kPileRow = 18, kPileCol = 20;

// Dereferences the slot, so the position must hold a dealt card.
bool InTree(int position) { return DealtDeck[position]->InTree; }

// Every redraw ends the hand's screen: the time box and the warning stay off
// until the hand start has put the board back.
GameStep Redraw() {
  Hand.RedrawMode = true;
  game.BoardShown = false;
  return GameStep::BoardStart;
}

void ToggleDisplayMode() {
  if (krv::visit.DisplayMode == krv::DisplayMode::kColour) {
    krv::SetDisplayMode(krv::DisplayMode::kMono);
    // Mono turns hearts and diamonds black, and colour turns them red again. The Redraw that
    // follows repaints the cards.
    RecolourRedSuits(kBlack);
  } else {
    krv::SetDisplayMode(krv::DisplayMode::kColour);
    RecolourRedSuits(kRed);
  }
}

}  // namespace

bool IsFree(int position) {
  const int row = TreeRowOf(position);
  // Nothing lies below the bottom row.
  if (row == kTreeRows) return true;
  // For example, position 2 in row 2 is covered by positions 4 and 5 in row 3.
  return !InTree(position + row) && !InTree(position + row + 1);
}

void ShowCursor() { krv::PutAt(Hand.CursorRow, Hand.CursorCol, kLightGreen, kBlack, ">"); }
void EraseCursor() { krv::PutAt(Hand.CursorRow, Hand.CursorCol, kLightGreen, kBlack, " "); }

GameStep MoveCursor(Direction direction) {
  Hand.MoveDir = direction;
  EraseCursor();
  const int step = direction == Direction::Left ? -1 : 1;
  bool found = false;
  // At most 28 tries, so an empty tree ends the search. Positions wrap from 0 to 28 and from 29 to
  // 1, and the current card itself is checked last.
  for (int tries = 0; tries < kTreeCards && !found; ++tries) {
    Hand.CursorPos += step;
    if (Hand.CursorPos < 1) Hand.CursorPos = kTreeCards;
    if (Hand.CursorPos > kTreeCards) Hand.CursorPos = 1;
    Hand.CursorRow = CardTopRow(Hand.CursorPos);
    found = InTree(Hand.CursorPos) && IsFree(Hand.CursorPos);
  }
  if (!found) {
    Hand.TreeCleared = true;
    return GameStep::EndOfHandMenu;
  }
  // The marker sits one column left of the card.
  Hand.CursorCol = CardLeftColumn(Hand.CursorPos) - 1;
  ShowCursor();
  return GameStep::KeyLoop;
}

GameStep PlayCard() {
  const int selected = Hand.CursorPos;
  // A card that does not fit changes nothing. For example, a king on the pile takes only an ace or
  // a queen.
  if (!FitsOnPile(DealtDeck[selected]->Rank, DealtDeck[Hand.PileTop]->Rank)) return GameStep::KeyLoop;
  Hand.PileTop = selected;
  DrawCard(selected, kPileRow, kPileCol);
  DealtDeck[selected]->InTree = false;
  RemoveTreeCard(selected);
  // Runs after InTree is cleared so the row check sees this card gone. CursorRow still holds the
  // played card's row at this point.
  RowBonus(Hand.CursorRow);
  AddPoints(kPointsPerCard);
  ShowScore();
  // The cursor moves on in the direction last chosen.
  return MoveCursor(Hand.MoveDir);
}

void DrawFromStock() {
  // With the stock empty, Enter does nothing.
  if (Hand.StockLeft == 0) return;
  ++Hand.StockPos;
  // The turned card becomes the pile top, so PileTop takes stock positions 30..52.
  Hand.PileTop = Hand.StockPos;
  --Hand.StockLeft;
  DrawCard(Hand.PileTop, kPileRow, kPileCol);
  if (Hand.StockLeft == 0) BlankStock();
  ShowCardsLeft();
}

void ShowHelpPanel() {
  krv::PutAt(13, 6, kYellow, kBlack, "[");
  krv::PutNext(kLightRed, kKeep, "<- 4");
  krv::PutNext(kYellow, kKeep, "] Left  [");
  krv::PutNext(kLightRed, kKeep, "6 ->");
  krv::PutNext(kYellow, kKeep, "] Right");
  krv::PutAt(14, 6, kLightBlue, kBlack, "   ");
  krv::PutNext(kYellow, kKeep, "[");
  krv::PutNext(kLightRed, kKeep, "Space");
  krv::PutNext(kYellow, kKeep, "] - Play Card   ");
  krv::PutAt(15, 6, kLightBlue, kBlack, "   ");
  krv::PutNext(kYellow, kKeep, "[");
  krv::PutNext(kLightRed, kKeep, "Enter");
  krv::PutNext(kYellow, kKeep, "] - Draw Card   ");
  krv::PutAt(16, 6, kYellow, kBlack, "[");
  krv::PutNext(kLightRed, kKeep, "R");
  krv::PutNext(kYellow, kKeep, "]edraw  [");
  krv::PutNext(kLightRed, kKeep, "D");
  krv::PutNext(kYellow, kKeep, "]one  [");
  krv::PutNext(kLightRed, kKeep, "H");
  krv::PutNext(kYellow, kKeep, "]elp ");
}

GameStep GameKeyLoop() {
  for (;;) {
    krv::GetKey(krv::KeyClass::kAny);
    const std::string key = krv::UpperCase(krv::visit.InKey);
    GameStep next = GameStep::KeyLoop;
    // Ending a sysop chat redraws the board just as R does.
    if (key == "R" || key == "END_CHAT") {
      return Redraw();
    } else if (key == "4" || key == "ARROW_LF") {
      next = MoveCursor(Direction::Left);
    } else if (key == "6" || key == "ARROW_RT") {
      next = MoveCursor(Direction::Right);
    } else if (key == " " || key == "5") {
      next = PlayCard();
    } else if (key == "\r") {
      DrawFromStock();
    } else if (key == "D") {
      Hand.TreeCleared = false;
      return GameStep::EndOfHandMenu;
    } else if (key == "H") {
      // Cleared before the instructions screen covers the board.
      game.BoardShown = false;
      krv::ShowInstructions(220, kLightBlue, kYellow, kWhite, kLightRed);
      return Redraw();
    } else if (key == "A") {
      ToggleDisplayMode();
      return Redraw();
    }
    // KeyLoop means stay in this loop. A move or play that empties the tree returns EndOfHandMenu.
    if (next != GameStep::KeyLoop) return next;
  }
}

}  // namespace vl
