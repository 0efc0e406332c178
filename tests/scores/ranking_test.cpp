// The month's ranking as the score card and the bulletins take it from the
// player file: only the part they show, in the same order as a full sort.
#include "vexalorn/scores/ranking.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "support/game/game_fixture.h"
#include "support/game/score_files.h"

using score_files::Field;
using score_files::Player;

namespace {

std::vector<vl::PlayerRecord> WithTotals(const std::vector<std::int32_t>& totals) {
  std::vector<vl::PlayerRecord> players;
  for (std::size_t i = 0; i < totals.size(); ++i) players.push_back(Player("P" + std::to_string(i), totals[i]));
  return players;
}

TEST(RankOrder, HigherTotalsFirstTiesInRecordOrderOverTheWholeRange) {
  const auto players = WithTotals({0, INT32_MIN, -1, INT32_MAX, 5, -1, INT32_MAX, 1});
  EXPECT_EQ(vl::RankOrder(players), (std::vector<std::size_t>{3, 6, 4, 7, 0, 2, 5, 1}));
}

class RankingFromTheFile : public FreshGameTest {};

// Many ties and more than one block of the file: every page and the top ten
// read from the file agree with the full sort of all records.
TEST_F(RankingFromTheFile, PagesAndTopTenMatchTheFullRanking) {
  std::vector<std::int32_t> totals;
  for (int i = 0; i < 20000; ++i) totals.push_back((i * 7919) % 50 - 10);
  const auto players = WithTotals(totals);
  score_files::WritePlayers(players);
  const std::vector<std::size_t> order = vl::RankOrder(players);

  for (std::size_t first : {1u, 11u, 9991u, 19991u, 19995u, 20001u}) {
    SCOPED_TRACE(first);
    const vl::RankPage page = vl::ReadRankPage(first, 10);
    EXPECT_EQ(page.ranks, players.size());
    const std::size_t shown = first > order.size() ? 0 : std::min<std::size_t>(10, order.size() - first + 1);
    ASSERT_EQ(page.records.size(), shown);
    for (std::size_t i = 0; i < shown; ++i) {
      EXPECT_EQ(page.records[i].PlayerName, Field(players[order[first - 1 + i]].PlayerName, 30))
          << "rank " << first + i;
    }
  }
  const std::vector<vl::PlayerRecord> best = vl::ReadBestPlayers(10);
  ASSERT_EQ(best.size(), 10u);
  for (std::size_t i = 0; i < best.size(); ++i)
    EXPECT_EQ(best[i].PlayerName, Field(players[order[i]].PlayerName, 30)) << "rank " << i + 1;
}

TEST_F(RankingFromTheFile, NoPlayersNoRanks) {
  EXPECT_TRUE(vl::ReadBestPlayers(10).empty());
  EXPECT_EQ(vl::ReadRankPage(1, 10).ranks, 0u);
}

}  // namespace
