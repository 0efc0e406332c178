// What a caller's line really brings: keys that arrive together in one read,
// and a caller who never stops sending.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "support/door/door_dir.h"
#include "support/e2e/door_process.h"
#include "support/e2e/visit.h"

namespace {

using e2e::Explain;

bool MarkerAt(const CallerScreen& s, int col) { return s.Text(e2e::kBottomRow, col, 1) == ">"; }

TEST(CallerKeys, TwoLeftsInOneWriteMoveTheCursorAndNeverEndTheHand) {
  DoorDir dir(StdioConfig());
  e2e::PrepareDoorDir(dir, true);
  DoorProcess door(e2e::CallerOptions(dir, true));
  ASSERT_TRUE(e2e::ReachMenu(door, true)) << Explain(door);
  ASSERT_TRUE(PressFor(door, "1", "] - Play Card")) << Explain(door);
  const int leftmost = e2e::BottomCardCol(0) - 1, rightmost = e2e::BottomCardCol(6) - 1;
  ASSERT_TRUE(door.WaitFor([&](const CallerScreen& s) { return MarkerAt(s, leftmost); }))
      << Explain(door);

  // The last whole key of the burst counts: one step left, round to the
  // rightmost card.
  SendWhenQuiet(door, "\x1b[D\x1b[D");
  ASSERT_TRUE(door.WaitFor([&](const CallerScreen& s) { return MarkerAt(s, rightmost); }))
      << Explain(door);
  door.Drain(0.3);
  EXPECT_EQ(door.screen().Dump().find("Hands Remaining"), std::string::npos) << Explain(door);
  EXPECT_TRUE(MarkerAt(door.screen(), rightmost));
}

TEST(CallerKeys, AFloodDoesNotKeepTheTimeLimitFromEndingTheVisit) {
  DoorDir dir(StdioConfig());
  e2e::PrepareDoorDir(dir, true);
  dir.Write("DOOR.SYS", DoorSys("John Smith", 1, true));
  DoorProcessOptions options = e2e::CallerOptions(dir);
  // Ten door seconds to the second: the visit's 55 seconds run out at
  // 12:00:25, some six seconds from now.
  options.env = e2e::FixedDate("2026-12-12 11:59:30 x10");
  DoorProcess door(options);
  ASSERT_TRUE(e2e::ReachMenu(door, true)) << Explain(door);

  // Keys the menu ignores, sent as fast as the line takes them.
  std::atomic<bool> flooding{true};
  std::thread caller([&] {
    const std::string keys(1 << 16, 'z');
    while (flooding) door.Send(keys);
  });
  const int status = door.WaitExit(30);
  flooding = false;
  caller.join();
  EXPECT_EQ(status, 0) << Explain(door);
  EXPECT_EQ(e2e::LastLogLine(dir), "OUT: 12:00 Time Limit Exceeded");
}

}  // namespace
