#include "vexalorn/scores/score_card.h"

#include <string>

#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/cp437.h"
#include "krv_lib/terminal/input.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/text_helpers.h"
#include "krv_lib/terminal/visit_state.h"
#include "vexalorn/game/board.h"
#include "vexalorn/game_state.h"
#include "vexalorn/scores/exit_door.h"
#include "vexalorn/scores/maintenance.h"
#include "vexalorn/scores/player_file.h"
#include "vexalorn/scores/ranking.h"
#include "vexalorn/scores/record_fields.h"

namespace vl {
namespace {

constexpr std::size_t kRanksPerPage = 10;
constexpr int kFirstRankRow = 10;
constexpr int kPromptRow = 21;
constexpr int kPromptCol = 26;

void ClearScreen() { krv::PutAt(1, 1, 16, 0, ""); }

std::string Rule(char c) { return std::string(78, c); }

void ChampionLine(int row, const char* label, const std::string& stored_name, std::int32_t score,
                  int fixed_words) {
  const std::string name = ShownName(stored_name);
  const std::string score_text = krv::FormatThousands(std::to_string(score));
  krv::PutAt(row, ChampionLineColumn(name, score_text, fixed_words), 14, -1, label);
  krv::PutNext(12, -1, "is ");
  krv::PutNext(11, -1, name);
  krv::PutNext(12, -1, " with ");
  krv::PutNext(11, -1, score_text);
}

void DrawHeading() {
  const ChampionRecord& champion = Champion();
  krv::PutAt(1, 28, 15, -1, "- Vexa-Lorn Score Card -");
  krv::PutAt(2, 2, 9, -1, Rule('\xdf'));
  ChampionLine(3, "All Time Champion ", champion.AllTimeName, champion.AllTimeScore, kAllTimeWords);
  krv::PutAt(4, 5, 9, -1, std::string(70, '\xc4'));
  ChampionLine(5, "Last Months Champion ", champion.LastChampName, champion.LastChampScore, kLastMonthWords);
  krv::PutAt(6, 2, 9, -1, Rule('\xcd'));
  krv::PutAt(7, 2, 14, -1, "Rank       Players               Total        Last      Days    Hands   Free ");
  krv::PutAt(8, 2, -1, -1, " ##         Name                 Score       Played    Played    Won    Hands");
  krv::PutAt(9, 2, 9, -1, Rule('\xcd'));
  krv::PutAt(20, 2, -1, -1, Rule('\xdf'));
}

void DrawRankLine(int row, int rank, const PlayerRecord& player) {
  krv::PutAt(row, 2, 15, -1, (rank <= 9 ? " " : "") + std::to_string(rank) + ". ");
  krv::PutNext(11, -1, record_fields::Padded(krv::WithControlsReplaced(player.PlayerName), 21));
  krv::PutNext(15, -1, krv::RightAlign(krv::FormatThousands(std::to_string(player.ScoreTotal)), 14));
  krv::PutNext(12, -1, "    " + player.LastPlayed);
  krv::PutNext(14, -1, krv::RightAlign(std::to_string(player.DaysPlayed), 6));
  krv::PutNext(15, -1, krv::RightAlign(std::to_string(player.HandsWon), 8));
  krv::PutNext(15, -1, krv::RightAlign(std::to_string(player.FreeHandsWon), 8));
}

void ErasePrompt() { krv::PutAt(kPromptRow, kPromptCol, -1, -1, std::string(28, ' ')); }

// True when the caller wants the next page, false to stop here.
bool AskNextPage() {
  krv::PutAt(kPromptRow, kPromptCol, 12, -1, "*** ");
  krv::PutNext(15, -1, "[ ]ontinue   [ ]bort ");
  krv::PutNext(12, -1, "***");
  krv::PutAt(kPromptRow, 31, -1, -1, "C");
  krv::PutAt(kPromptRow, 44, -1, -1, "A");
  krv::GetKey(0);
  if (krv::UpperCase(krv::visit.InKey) == "A") return false;
  ErasePrompt();
  krv::PutNext(-1, 0, "");
  for (int row = kFirstRankRow; row < kFirstRankRow + static_cast<int>(kRanksPerPage); ++row)
    krv::ClearLineFrom(row, 1);
  return true;
}

}  // namespace

std::string ShownName(std::string_view stored_name) {
  return krv::Trim(krv::WithControlsReplaced(stored_name));
}

int ChampionLineColumn(std::string_view name, std::string_view score, int fixed_words) {
  const double length = static_cast<double>(name.size() + score.size() + static_cast<std::size_t>(fixed_words));
  return static_cast<int>(krv::RoundHalfEven(40.0 - length / 2.0));
}

void ShowScoreCard(bool save_first) {
  if (save_first) SaveRecord();
  ClearScreen();
  DrawHeading();
  // Each page is read afresh and the file closed again before the key
  // wait, so a caller resting at a page prompt never keeps the file from
  // other nodes.
  for (std::size_t first = 1;;) {
    const RankPage page = ReadRankPage(first, kRanksPerPage);
    int row = kFirstRankRow;
    for (const PlayerRecord& player : page.records) DrawRankLine(row++, static_cast<int>(first++), player);
    if (page.records.size() < kRanksPerPage || first > page.ranks) break;
    if (!AskNextPage()) return;
  }
  krv::PutAt(kPromptRow, kPromptCol, 15, -1, "Press any key to continue...");
  krv::GetKey(0);
  ErasePrompt();
}

void GameOverScreen() {
  game.BoardShown = false;
  ClearPanel();
  krv::PutAt(13, 8, 12, 0, "*");
  krv::PutNext(15, -1, " G A M E  O V E R ");
  krv::PutNext(12, -1, "*");
  krv::PutAt(15, 10, 15, -1, "View Score Board");
  krv::PutAt(16, 12, 14, -1, "[ ]es / [ ]o");
  krv::PutAt(16, 13, 12, -1, "Y");
  krv::PutAt(16, 21, -1, -1, "N");
  for (;;) {
    krv::GetKey(2);
    const std::string key = krv::UpperCase(krv::visit.InKey);
    if (key == "Y") {
      ShowScoreCard(true);
      break;
    }
    if (key == "N") break;
  }
  ClearScreen();
  ExitDoor(krv::ExitReason::kNormal);
}

}  // namespace vl
