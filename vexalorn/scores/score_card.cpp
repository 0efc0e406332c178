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

using enum krv::Colour;

namespace {

constexpr std::size_t kRanksPerPage = 10;
constexpr int kFirstRankRow = 10;
constexpr int kPromptRow = 21;
constexpr int kPromptCol = 26;

void ClearScreen() { krv::PutAt(1, 1, kClearScreen, kBlack, ""); }

std::string Rule(char c) { return std::string(78, c); }

void ChampionLine(int row, const char* label, const std::string& stored_name, std::int32_t score,
                  int fixed_words) {
  const std::string name = ShownName(stored_name);
  const std::string score_text = krv::FormatThousands(std::to_string(score));
  krv::PutAt(row, ChampionLineColumn(name, score_text, fixed_words), kYellow, kKeep, label);
  krv::PutNext(kLightRed, kKeep, "is ");
  krv::PutNext(kLightCyan, kKeep, name);
  krv::PutNext(kLightRed, kKeep, " with ");
  krv::PutNext(kLightCyan, kKeep, score_text);
}

void DrawHeading() {
  const ChampionRecord& champion = Champion();
  krv::PutAt(1, 28, kWhite, kKeep, "- Vexa-Lorn Score Card -");
  krv::PutAt(2, 2, kLightBlue, kKeep, Rule('\xdf'));
  ChampionLine(3, "All Time Champion ", champion.AllTimeName, champion.AllTimeScore, kAllTimeWords);
  krv::PutAt(4, 5, kLightBlue, kKeep, std::string(70, '\xc4'));
  ChampionLine(5, "Last Months Champion ", champion.LastChampName, champion.LastChampScore, kLastMonthWords);
  krv::PutAt(6, 2, kLightBlue, kKeep, Rule('\xcd'));
  krv::PutAt(7, 2, kYellow, kKeep, "Rank       Players               Total        Last      Days    Hands   Free ");
  krv::PutAt(8, 2, kKeep, kKeep, " ##         Name                 Score       Played    Played    Won    Hands");
  krv::PutAt(9, 2, kLightBlue, kKeep, Rule('\xcd'));
  krv::PutAt(20, 2, kKeep, kKeep, Rule('\xdf'));
}

void DrawRankLine(int row, int rank, const PlayerRecord& player) {
  krv::PutAt(row, 2, kWhite, kKeep, (rank <= 9 ? " " : "") + std::to_string(rank) + ". ");
  krv::PutNext(kLightCyan, kKeep, record_fields::Padded(krv::WithControlsReplaced(player.PlayerName), 21));
  krv::PutNext(kWhite, kKeep, krv::RightAlign(krv::FormatThousands(std::to_string(player.ScoreTotal)), 14));
  krv::PutNext(kLightRed, kKeep, "    " + player.LastPlayed);
  krv::PutNext(kYellow, kKeep, krv::RightAlign(std::to_string(player.DaysPlayed), 6));
  krv::PutNext(kWhite, kKeep, krv::RightAlign(std::to_string(player.HandsWon), 8));
  krv::PutNext(kWhite, kKeep, krv::RightAlign(std::to_string(player.FreeHandsWon), 8));
}

void ErasePrompt() { krv::PutAt(kPromptRow, kPromptCol, kKeep, kKeep, std::string(28, ' ')); }

// True when the caller wants the next page, false to stop here.
bool AskNextPage() {
  krv::PutAt(kPromptRow, kPromptCol, kLightRed, kKeep, "*** ");
  krv::PutNext(kWhite, kKeep, "[ ]ontinue   [ ]bort ");
  krv::PutNext(kLightRed, kKeep, "***");
  krv::PutAt(kPromptRow, 31, kKeep, kKeep, "C");
  krv::PutAt(kPromptRow, 44, kKeep, kKeep, "A");
  krv::GetKey(krv::KeyClass::kAny);
  if (krv::UpperCase(krv::visit.InKey) == "A") return false;
  ErasePrompt();
  krv::PutNext(kKeep, kBlack, "");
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
  krv::PutAt(kPromptRow, kPromptCol, kWhite, kKeep, "Press any key to continue...");
  krv::GetKey(krv::KeyClass::kAny);
  ErasePrompt();
}

void GameOverScreen() {
  game.BoardShown = false;
  ClearPanel();
  krv::PutAt(13, 8, kLightRed, kBlack, "*");
  krv::PutNext(kWhite, kKeep, " G A M E  O V E R ");
  krv::PutNext(kLightRed, kKeep, "*");
  krv::PutAt(15, 10, kWhite, kKeep, "View Score Board");
  krv::PutAt(16, 12, kYellow, kKeep, "[ ]es / [ ]o");
  krv::PutAt(16, 13, kLightRed, kKeep, "Y");
  krv::PutAt(16, 21, kKeep, kKeep, "N");
  for (;;) {
    krv::GetKey(krv::KeyClass::kLetters);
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
