// A visit that plays: a card goes from the tree to the pile and scores, the
// end-of-hand menu's Continue returns to the same hand, a second hand is
// dealt, and the record on disk holds what was played.
#include <gtest/gtest.h>

#include <string>

#include "support/door/door_dir.h"
#include "support/e2e/door_process.h"
#include "support/e2e/visit.h"
#include "vexalorn/scores/player_file.h"

namespace {

using e2e::Explain;

using e2e::BottomCardCol;
using e2e::kBottomRow;
using e2e::kPileCol;
using e2e::kPileRow;

std::string TreeArea(const CallerScreen& screen) {
  std::string tree;
  for (int row = 1; row <= 21; ++row) tree += screen.Text(row, 33, 48) + "\n";
  return tree;
}

TEST(PlayVisit, PlaysACardContinuesTheHandAndKeepsTheRecord) {
  DoorDir dir(StdioConfig({{11, "3"}}));
  e2e::PrepareDoorDir(dir, true);
  DoorProcess door(e2e::CallerOptions(dir));
  ASSERT_TRUE(e2e::ReachMenu(door, true)) << Explain(door);

  ASSERT_TRUE(PressFor(door, "1", "] - Play Card")) << Explain(door);
  EXPECT_EQ(door.screen().Text(21, 9, 2), "23");

  int k = -1;
  ASSERT_TRUE(e2e::ScoreFirstCard(door, k))
      << (k < 0 ? "no bottom-row card fitted any stock card\n" : "") << Explain(door);
  EXPECT_EQ(door.screen().Text(kBottomRow, BottomCardCol(k), 5), "     ") << "card still in the tree";
  door.Drain(0.2);
  const std::string tree = TreeArea(door.screen());
  const std::string pile = door.screen().Text(kPileRow, kPileCol, 5);

  ASSERT_TRUE(PressFor(door, "D", "2 Hands Remaining")) << Explain(door);
  EXPECT_TRUE(door.WaitForText("[P]lay Another Hand"));
  EXPECT_TRUE(door.WaitForText("[Q]uit Game  [C]ontinue"));
  ASSERT_TRUE(PressFor(door, "C", "] - Play Card")) << Explain(door);
  door.Drain(0.2);
  EXPECT_EQ(TreeArea(door.screen()), tree) << "not the same hand";
  EXPECT_EQ(door.screen().Text(kPileRow, kPileCol, 5), pile);

  ASSERT_TRUE(PressFor(door, "D", "2 Hands Remaining")) << Explain(door);
  ASSERT_TRUE(Press(door, "P", [](const CallerScreen& s) {
    return s.Text(6, 19, 1) == "2" && s.Dump().find("] - Play Card") != std::string::npos;
  })) << Explain(door);
  EXPECT_EQ(door.screen().Text(21, 9, 2), "23") << "a fresh stock";
  ASSERT_TRUE(PressFor(door, "D", "1 Hands Remaining")) << Explain(door);
  ASSERT_TRUE(PressFor(door, "Q", "G A M E  O V E R")) << Explain(door);
  SendWhenQuiet(door, "N");
  ASSERT_EQ(door.WaitExit(5), 0) << Explain(door);
  EXPECT_EQ(e2e::LastLogLine(dir), "OUT: 12:00 Normal Exit");

  const std::string records = dir.Read("VEXALORN.DAT");
  ASSERT_EQ(records.size(), static_cast<size_t>(vl::kPlayerRecordSize));
  const vl::PlayerRecord record = vl::DecodePlayerRecord(records);
  EXPECT_EQ(record.ScoreTotal, 100);
  EXPECT_EQ(record.HandsLeft, 1);
  EXPECT_EQ(record.DaysPlayed, 1);
  EXPECT_EQ(record.LastPlayed, "12-12-2026");
  EXPECT_EQ(record.DayMarks[11], 'X');
}

}  // namespace
