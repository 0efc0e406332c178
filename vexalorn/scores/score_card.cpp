#include "vexalorn/scores/score_card.h"

#include <string>

#include "krv_lib/platform/clock.h"
#include "krv_lib/terminal/input.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/text_helpers.h"
#include "session_state.h"
#include "vexalorn/scores/record_fields.h"
#include "vexalorn/game/board.h"
#include "vexalorn/scores/exit_door.h"
#include "vexalorn/scores/maintenance.h"
#include "vexalorn/scores/player_file.h"

namespace vl {
namespace {

constexpr int kRanksPerPage = 10;
constexpr int kFirstRankRow = 10;
constexpr int kPromptRow = 21;
constexpr int kPromptCol = 26;
constexpr int kNormalExit = 4;

void Put(int row, int col, int fg, int bg, const std::string& text) {
  session.OutText = text;
  krv::PutText(row, col, fg, bg, 0);
}

void PutHere(int fg, int bg, const std::string& text) {
  session.OutText = text;
  krv::PutTextHere(fg, bg);
}

void ClearScreen() { Put(1, 1, 16, 0, ""); }

std::string Rule(char c) { return std::string(78, c); }

void ChampionLine(int row, const char* label, const std::string& stored_name, std::int32_t score,
                  int fixed_words) {
  const std::string name = krv::Trim(stored_name);
  const std::string score_text = krv::FormatThousands(std::to_string(score));
  Put(row, ChampionLineColumn(name, score_text, fixed_words), 14, -1, label);
  PutHere(12, -1, "is ");
  PutHere(11, -1, name);
  PutHere(12, -1, " with ");
  PutHere(11, -1, score_text);
}

void DrawHeading() {
  const ChampionRecord& champion = Champion();
  Put(1, 28, 15, -1, "- Vexa-Lorn Score Card -");
  Put(2, 2, 9, -1, Rule('\xdf'));
  ChampionLine(3, "All Time Champion ", champion.AllTimeName, champion.AllTimeScore, kAllTimeWords);
  Put(4, 5, 9, -1, std::string(70, '\xc4'));
  ChampionLine(5, "Last Months Champion ", champion.LastChampName, champion.LastChampScore, kLastMonthWords);
  Put(6, 2, 9, -1, Rule('\xcd'));
  Put(7, 2, 14, -1, "Rank       Players               Total        Last      Days    Hands   Free ");
  Put(8, 2, -1, -1, " ##         Name                 Score       Played    Played    Won    Hands");
  Put(9, 2, 9, -1, Rule('\xcd'));
  Put(20, 2, -1, -1, Rule('\xdf'));
}

void DrawRankLine(int row, int rank, const PlayerRecord& player) {
  Put(row, 2, 15, -1, (rank <= 9 ? " " : "") + std::to_string(rank) + ". ");
  PutHere(11, -1, record_fields::Padded(player.PlayerName, 21));
  PutHere(15, -1, krv::RightAlign(krv::FormatThousands(std::to_string(player.ScoreTotal)), 14));
  PutHere(12, -1, "    " + player.LastPlayed);
  PutHere(14, -1, krv::RightAlign(std::to_string(player.DaysPlayed), 6));
  PutHere(15, -1, krv::RightAlign(std::to_string(player.HandsWon), 8));
  PutHere(15, -1, krv::RightAlign(std::to_string(player.FreeHandsWon), 8));
}

void ErasePrompt() { Put(kPromptRow, kPromptCol, -1, -1, std::string(28, ' ')); }

// True when the caller wants the next page, false to stop here.
bool AskNextPage() {
  Put(kPromptRow, kPromptCol, 12, -1, "*** ");
  PutHere(15, -1, "[ ]ontinue   [ ]bort ");
  PutHere(12, -1, "***");
  Put(kPromptRow, 31, -1, -1, "C");
  Put(kPromptRow, 44, -1, -1, "A");
  krv::GetKey(0);
  if (krv::UpperCase(session.InKey) == "A") return false;
  ErasePrompt();
  PutHere(-1, 0, "");
  for (int row = kFirstRankRow; row < kFirstRankRow + kRanksPerPage; ++row) krv::ClearLineFrom(row, 1);
  return true;
}

}  // namespace

int ChampionLineColumn(std::string_view name, std::string_view score, int fixed_words) {
  const double length = static_cast<double>(name.size() + score.size() + static_cast<std::size_t>(fixed_words));
  return static_cast<int>(krv::RoundHalfEven(40.0 - length / 2.0));
}

void ShowScoreCard(bool save_first) {
  if (save_first) SaveRecord();
  ClearScreen();
  DrawHeading();
  // Read whole and closed before the first key wait, so a caller resting at
  // a page prompt never keeps the file from other nodes.
  const std::vector<PlayerRecord> players = ReadPlayerRecords();
  const std::vector<std::size_t> order = RankOrder(players);
  const int ranks = static_cast<int>(order.size());
  int line = 0;
  for (int rank = 1; rank <= ranks; ++rank) {
    ++line;
    DrawRankLine(line + kFirstRankRow - 1, rank, players[order[static_cast<std::size_t>(rank - 1)]]);
    if (rank % kRanksPerPage == 0 && rank != ranks) {
      if (!AskNextPage()) return;
      line = 0;
    }
  }
  Put(kPromptRow, kPromptCol, 15, -1, "Press any key to continue...");
  krv::GetKey(0);
  ErasePrompt();
}

void GameOverScreen() {
  session.BoardShown = false;
  ClearPanel();
  Put(13, 8, 12, 0, "*");
  PutHere(15, -1, " G A M E  O V E R ");
  PutHere(12, -1, "*");
  Put(15, 10, 15, -1, "View Score Board");
  Put(16, 12, 14, -1, "[ ]es / [ ]o");
  Put(16, 13, 12, -1, "Y");
  Put(16, 21, -1, -1, "N");
  for (;;) {
    krv::GetKey(2);
    const std::string key = krv::UpperCase(session.InKey);
    if (key == "Y") {
      ShowScoreCard(true);
      break;
    }
    if (key == "N") break;
  }
  ClearScreen();
  session.ExitReason = kNormalExit;
  ExitDoor();
}

}  // namespace vl
