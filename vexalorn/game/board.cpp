#include "vexalorn/game/board.h"

#include <string>
#include <vector>

#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/session_hooks.h"
#include "krv_lib/terminal/text_helpers.h"
#include "krv_lib/terminal/visit_state.h"
#include "vexalorn/game/cards.h"
#include "vexalorn/game/glyphs.h"
#include "vexalorn/game/hand_state.h"
#include "vexalorn/game/tree.h"
#include "vexalorn/game_state.h"

namespace vl {
namespace {

constexpr int kFrameFg = 9;
constexpr int kBlock = 219;
constexpr int kPileRow = 18, kPileCol = 20;
constexpr int kStockRow = 18, kStockCol = 12;

struct Piece {
  int fg, bg;
  std::string text;
};

const std::string kBlockText = Glyphs(1, kBlock);

std::string Edge(int code) { return kBlockText + Glyphs(27, code) + kBlockText; }

// A framed panel row: the left edge and what follows in frame colours, the
// label, then spaces up to the right edge.
std::vector<Piece> LabelRow(const std::string& label, int label_fg, int spaces_after) {
  return {{kFrameFg, 0, kBlockText + " "},
          {label_fg, 0, label},
          {kFrameFg, 0, std::string(spaces_after, ' ') + kBlockText}};
}

std::vector<std::vector<Piece>> FrameRows() {
  const std::vector<Piece> edge = {{kFrameFg, 0, Edge(205)}};
  const std::vector<Piece> blank = {{kFrameFg, 0, Edge(' ')}};
  const std::string gap(17, ' ');
  return {
      edge,
      {{kFrameFg, 0, kBlockText + "   "},
       {12, 0, "* "},
       {15, 0, "V E X A - L O R N "},
       {12, 0, "*"},
       {kFrameFg, 0, "   " + kBlockText}},
      edge,
      LabelRow("Name:", 14, 21),
      LabelRow("Day :", 14, 21),
      LabelRow("Playing Hand    of", 14, 8),
      LabelRow("Hands You Won  :", 14, 10),
      LabelRow("Free Hands Won :", 14, 10),
      LabelRow("Days Played    :", 14, 10),
      LabelRow("Time In:     Time Out:", 14, 4),
      {{kFrameFg, 0, kBlockText + " "},
       {12, 0, "Score: "},
       {12, 7, std::string(18, ' ')},
       {kFrameFg, 0, " " + kBlockText}},
      edge,
      blank,
      blank,
      blank,
      blank,
      edge,
      {{kFrameFg, 0, kBlockText + " "},
       {15, 0, "Card"},
       {7, 0, gap},
       {15, 0, "Play"},
       {kFrameFg, 0, " " + kBlockText}},
      {{kFrameFg, 0, kBlockText + " "},
       {12, 0, "--->"},
       {7, 0, gap},
       {12, 0, "<---"},
       {kFrameFg, 0, " " + kBlockText}},
      {{kFrameFg, 0, kBlockText + " "},
       {15, 0, "Pile"},
       {7, 0, gap},
       {15, 0, "Card"},
       {kFrameFg, 0, " " + kBlockText}},
      {{kFrameFg, 0, kBlockText + "  "},
       {12, 0, "  ## "},
       {14, 0, "Cards Remaining"},
       {kFrameFg, 0, "     " + kBlockText}},
      {{kFrameFg, 0, kBlockText + Glyphs(27, 220) + kBlockText + Glyphs(46, 220)}},
  };
}

// Counters are left-aligned; the spaces after the number blank the digits of
// a longer value written there before (hands allowed falling from 10 to 9).
void ShowCounter(int row, int col, int width, int value, int fg, int bg) {
  std::string text = std::to_string(value);
  if (static_cast<int>(text.size()) < width) text.resize(static_cast<std::size_t>(width), ' ');
  krv::PutAt(row, col, fg, bg, text);
}

void ShowDayLine() {
  int month = 0;
  std::string text = krv::MonthName(month);
  text += ' ';
  text += krv::OrdinalDay(game.PlayDay);
  text += ' ';
  krv::PutAt(5, 12, 11, 0, text);
}

void DrawStockBack() {
  const std::string back = Glyphs(5, 177);
  krv::PutAt(kStockRow, kStockCol, 4, 0, back);
  krv::PutAt(kStockRow + 1, kStockCol, -1, -1, back);
  krv::PutAt(kStockRow + 2, kStockCol, -1, -1, back);
}

// Five spaces on three lines, the first on background 0.
void BlankCardPlace(int row, int col, int fg) {
  const std::string spaces(5, ' ');
  krv::PutAt(row, col, fg, 0, spaces);
  krv::PutAt(row + 1, col, -1, -1, spaces);
  krv::PutAt(row + 2, col, -1, -1, spaces);
}

}  // namespace

void InstallBoardHooks() {
  krv::Hooks().BoardShown = [] { return game.BoardShown; };
  krv::Hooks().TimeBox = {10, 15, 10, 29, 11, 0};
}

void DrawBoardFrame() {
  krv::PutAt(1, 1, 16, 0, "");
  int row = 1;
  for (const auto& pieces : FrameRows()) {
    bool first = true;
    for (const auto& piece : pieces) {
      if (first) {
        krv::PutAt(row, 4, piece.fg, piece.bg, piece.text);
      } else {
        krv::PutNext(piece.fg, piece.bg, piece.text);
      }
      first = false;
    }
    ++row;
  }
}

void ShowPlayerName() { krv::PutAt(4, 12, 11, 0, krv::visit.UserName.substr(0, 20)); }

void ShowTotals() {
  ShowScore();
  ShowDayLine();
  ShowHandCount();
  ShowHandsWon(-1, -1);
  ShowFreeHandsWon(-1, -1);
  ShowDaysPlayed(-1, -1);
}

void ShowScore() {
  const std::string digits = std::to_string(game.ScoreTotal);
  krv::PutAt(11, 14, 0, 7, krv::RightAlign(krv::FormatThousands(digits), 16));
}

void ShowHandCount() {
  ShowCounter(6, 19, 3, game.HandNumber, 11, 0);
  ShowCounter(6, 25, 7, game.HandsAllowed, -1, -1);
}

void ShowHandsWon(int fg, int bg) { ShowCounter(7, 23, 9, game.HandsWon, fg, bg); }
void ShowFreeHandsWon(int fg, int bg) { ShowCounter(8, 23, 9, game.FreeHandsWon, fg, bg); }
void ShowDaysPlayed(int fg, int bg) { ShowCounter(9, 23, 9, game.DaysPlayed, fg, bg); }

void ShowCardsLeft() {
  std::string text = std::to_string(Hand.StockLeft);
  if (Hand.StockLeft < 10) text = " " + text;
  krv::PutAt(21, 9, 12, 0, text);
}

void DrawCard(int position, int row, int col) {
  const Card& card = *DealtDeck[position];
  krv::PutAt(row, col, card.Colour, 7, card.TopLine);
  krv::PutAt(row + 1, col, card.Colour, -1, card.MidLine);
  krv::PutAt(row + 2, col, card.Colour, -1, card.BottomLine);
}

void DealBoard() {
  krv::PutAt(14, 11, 15, 0, "Dealing Cards");
  krv::PutNext(11, -1, "...");
  for (int position = 1; position <= kTreeCards; ++position) {
    if (DealtDeck[position]->InTree) DrawCard(position, CardTopRow(position), CardLeftColumn(position));
  }
  DrawCard(Hand.PileTop, kPileRow, kPileCol);
  if (Hand.StockLeft > 0) DrawStockBack();
  ShowCardsLeft();
  krv::PutAt(14, 11, 15, 0, std::string(16, ' '));
}

void ClearPanel() {
  for (int row = 13; row <= 16; ++row) krv::PutAt(row, 5, -1, 0, std::string(27, ' '));
}

void ClearTree() {
  krv::PutNext(-1, 0, "");
  for (int row = 1; row <= 21; ++row) krv::ClearLineFrom(row, 33);
}

void RemoveTreeCard(int position) {
  BlankCardPlace(CardTopRow(position), CardLeftColumn(position), -1);
}

void BlankStock() { BlankCardPlace(kStockRow, kStockCol, 4); }

}  // namespace vl
