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

using enum krv::Colour;

namespace {

constexpr krv::Colour kFrameFg = krv::Colour::kLightBlue;
constexpr int kBlock = 219;
constexpr int kPileRow = 18, kPileCol = 20;
constexpr int kStockRow = 18, kStockCol = 12;

struct Piece {
  krv::Colour fg, bg;
  std::string text;
};

const std::string kBlockText = Glyphs(1, kBlock);

std::string Edge(int code) { return kBlockText + Glyphs(27, code) + kBlockText; }

// A framed panel row: the left edge and what follows in frame colours, the
// label, then spaces up to the right edge.
std::vector<Piece> LabelRow(const std::string& label, krv::Colour label_fg, int spaces_after) {
  return {{kFrameFg, kBlack, kBlockText + " "},
          {label_fg, kBlack, label},
          {kFrameFg, kBlack, std::string(spaces_after, ' ') + kBlockText}};
}

std::vector<std::vector<Piece>> FrameRows() {
  const std::vector<Piece> edge = {{kFrameFg, kBlack, Edge(205)}};
  const std::vector<Piece> blank = {{kFrameFg, kBlack, Edge(' ')}};
  const std::string gap(17, ' ');
  return {
      edge,
      {{kFrameFg, kBlack, kBlockText + "   "},
       {kLightRed, kBlack, "* "},
       {kWhite, kBlack, "V E X A - L O R N "},
       {kLightRed, kBlack, "*"},
       {kFrameFg, kBlack, "   " + kBlockText}},
      edge,
      LabelRow("Name:", kYellow, 21),
      LabelRow("Day :", kYellow, 21),
      LabelRow("Playing Hand    of", kYellow, 8),
      LabelRow("Hands You Won  :", kYellow, 10),
      LabelRow("Free Hands Won :", kYellow, 10),
      LabelRow("Days Played    :", kYellow, 10),
      LabelRow("Time In:     Time Out:", kYellow, 4),
      {{kFrameFg, kBlack, kBlockText + " "},
       {kLightRed, kBlack, "Score: "},
       {kLightRed, kGrey, std::string(18, ' ')},
       {kFrameFg, kBlack, " " + kBlockText}},
      edge,
      blank,
      blank,
      blank,
      blank,
      edge,
      {{kFrameFg, kBlack, kBlockText + " "},
       {kWhite, kBlack, "Card"},
       {kGrey, kBlack, gap},
       {kWhite, kBlack, "Play"},
       {kFrameFg, kBlack, " " + kBlockText}},
      {{kFrameFg, kBlack, kBlockText + " "},
       {kLightRed, kBlack, "--->"},
       {kGrey, kBlack, gap},
       {kLightRed, kBlack, "<---"},
       {kFrameFg, kBlack, " " + kBlockText}},
      {{kFrameFg, kBlack, kBlockText + " "},
       {kWhite, kBlack, "Pile"},
       {kGrey, kBlack, gap},
       {kWhite, kBlack, "Card"},
       {kFrameFg, kBlack, " " + kBlockText}},
      {{kFrameFg, kBlack, kBlockText + "  "},
       {kLightRed, kBlack, "  ## "},
       {kYellow, kBlack, "Cards Remaining"},
       {kFrameFg, kBlack, "     " + kBlockText}},
      {{kFrameFg, kBlack, kBlockText + Glyphs(27, 220) + kBlockText + Glyphs(46, 220)}},
  };
}

// Counters are left-aligned; the spaces after the number blank the digits of
// a longer value written there before (hands allowed falling from 10 to 9).
void ShowCounter(int row, int col, int width, int value, krv::Colour fg, krv::Colour bg) {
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
  krv::PutAt(5, 12, kLightCyan, kBlack, text);
}

void DrawStockBack() {
  const std::string back = Glyphs(5, 177);
  krv::PutAt(kStockRow, kStockCol, kRed, kBlack, back);
  krv::PutAt(kStockRow + 1, kStockCol, kKeep, kKeep, back);
  krv::PutAt(kStockRow + 2, kStockCol, kKeep, kKeep, back);
}

// Five spaces on three lines, the first on background 0.
void BlankCardPlace(int row, int col, krv::Colour fg) {
  const std::string spaces(5, ' ');
  krv::PutAt(row, col, fg, kBlack, spaces);
  krv::PutAt(row + 1, col, kKeep, kKeep, spaces);
  krv::PutAt(row + 2, col, kKeep, kKeep, spaces);
}

}  // namespace

void InstallBoardHooks() {
  krv::Hooks().BoardShown = [] { return game.BoardShown; };
  krv::Hooks().TimeBox = {10, 15, 10, 29, kLightCyan, kBlack};
}

void DrawBoardFrame() {
  krv::PutAt(1, 1, kClearScreen, kBlack, "");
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

void ShowPlayerName() { krv::PutAt(4, 12, kLightCyan, kBlack, krv::visit.UserName.substr(0, 20)); }

void ShowTotals() {
  ShowScore();
  ShowDayLine();
  ShowHandCount();
  ShowHandsWon(kKeep, kKeep);
  ShowFreeHandsWon(kKeep, kKeep);
  ShowDaysPlayed(kKeep, kKeep);
}

void ShowScore() {
  const std::string digits = std::to_string(game.ScoreTotal);
  krv::PutAt(11, 14, kBlack, kGrey, krv::RightAlign(krv::FormatThousands(digits), 16));
}

void ShowHandCount() {
  ShowCounter(6, 19, 3, game.HandNumber, kLightCyan, kBlack);
  ShowCounter(6, 25, 7, game.HandsAllowed, kKeep, kKeep);
}

void ShowHandsWon(krv::Colour fg, krv::Colour bg) { ShowCounter(7, 23, 9, game.HandsWon, fg, bg); }
void ShowFreeHandsWon(krv::Colour fg, krv::Colour bg) { ShowCounter(8, 23, 9, game.FreeHandsWon, fg, bg); }
void ShowDaysPlayed(krv::Colour fg, krv::Colour bg) { ShowCounter(9, 23, 9, game.DaysPlayed, fg, bg); }

void ShowCardsLeft() {
  std::string text = std::to_string(Hand.StockLeft);
  if (Hand.StockLeft < 10) text = " " + text;
  krv::PutAt(21, 9, kLightRed, kBlack, text);
}

void DrawCard(int position, int row, int col) {
  const Card& card = *DealtDeck[position];
  krv::PutAt(row, col, card.Colour, kGrey, card.TopLine);
  krv::PutAt(row + 1, col, card.Colour, kKeep, card.MidLine);
  krv::PutAt(row + 2, col, card.Colour, kKeep, card.BottomLine);
}

void DealBoard() {
  krv::PutAt(14, 11, kWhite, kBlack, "Dealing Cards");
  krv::PutNext(kLightCyan, kKeep, "...");
  for (int position = 1; position <= kTreeCards; ++position) {
    if (DealtDeck[position]->InTree) DrawCard(position, CardTopRow(position), CardLeftColumn(position));
  }
  DrawCard(Hand.PileTop, kPileRow, kPileCol);
  if (Hand.StockLeft > 0) DrawStockBack();
  ShowCardsLeft();
  krv::PutAt(14, 11, kWhite, kBlack, std::string(16, ' '));
}

void ClearPanel() {
  for (int row = 13; row <= 16; ++row) krv::PutAt(row, 5, kKeep, kBlack, std::string(27, ' '));
}

void ClearTree() {
  krv::PutNext(kKeep, kBlack, "");
  for (int row = 1; row <= 21; ++row) krv::ClearLineFrom(row, 33);
}

void RemoveTreeCard(int position) {
  BlankCardPlace(CardTopRow(position), CardLeftColumn(position), kKeep);
}

void BlankStock() { BlankCardPlace(kStockRow, kStockCol, kRed); }

}  // namespace vl
