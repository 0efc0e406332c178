// Whole visits that end at the main menu: both menu variants with the
// opening screens, quitting before play, and the refused second visit.
#include <gtest/gtest.h>

#include "support/door/door_dir.h"
#include "support/e2e/door_process.h"
#include "support/e2e/visit.h"

namespace {

using e2e::Explain;
using e2e::LastLogLine;

const std::string kBlock = "\xDB";

TEST(MenuVisit, ColourAndMonoCallersSeeTheirMenuAndMayQuitBeforePlaying) {
  struct Case {
    bool colour;
    std::string art_text;   // from the opening screen of that variant
    std::string play_row;   // the menu's row 12 on the wire
    std::string log_mode;
  };
  const Case cases[] = {
      {true, "a tree solitaire, once a day",
       "\x1b[12;23H" + kBlock + "   \x1b[36m[\x1b[33m1\x1b[36m] Play VexaLorn          \x1b[34m" +
           kBlock + "\r\n",
       "Color"},
      // The log-in line is written before the caller picks a mode.
      {false, "a tree solitaire, once a day",
       "\x1b[12;23H" + kBlock + "   [1] Play VexaLorn          " + kBlock + "\r\n", "Mono"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.colour ? "colour" : "mono");
    DoorDir dir(StdioConfig());
    e2e::PrepareDoorDir(dir, c.colour, /*with_art=*/true);
    DoorProcess door(e2e::CallerOptions(dir));

    ASSERT_TRUE(e2e::ReachMenu(door, c.colour)) << Explain(door);
    EXPECT_NE(door.output().find(c.art_text), std::string::npos) << "opening screen not sent";
    EXPECT_NE(door.output().find(c.play_row), std::string::npos);
    EXPECT_EQ(door.screen().Text(12, 23, 32), kBlock + "   [1] Play VexaLorn          " + kBlock);
    EXPECT_EQ(door.screen().Text(18, 23, 32), kBlock + "        Choose Option         " + kBlock);

    ASSERT_TRUE(PressFor(door, "4", "quit before you play?")) << Explain(door);
    SendWhenQuiet(door, "y");
    EXPECT_EQ(door.WaitExit(5), 0) << Explain(door);

    const std::string log = dir.Read("VEXALORN.LOG");
    EXPECT_NE(log.find("IN: JOHN SMITH 12:00 12-12-2026 38400 " + c.log_mode + "\r\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(LastLogLine(dir), "OUT: 12:00 Quit Before Playing");
  }
}

TEST(MenuVisit, SecondVisitAfterTheDaysHandsAreUsedIsRefused) {
  // One hand a day and no extra days: ending the one hand ends the day.
  DoorDir dir(StdioConfig({{11, "1"}, {12, "0"}}));
  e2e::PrepareDoorDir(dir, true);
  {
    DoorProcess door(e2e::CallerOptions(dir));
    ASSERT_TRUE(e2e::ReachMenu(door, true)) << Explain(door);
    ASSERT_TRUE(PressFor(door, "1", "] - Play Card")) << Explain(door);
    ASSERT_TRUE(PressFor(door, "D", "0 Hands Remaining")) << Explain(door);
    ASSERT_TRUE(PressFor(door, "Q", "G A M E  O V E R")) << Explain(door);
    SendWhenQuiet(door, "N");
    ASSERT_EQ(door.WaitExit(5), 0) << Explain(door);
    ASSERT_EQ(LastLogLine(dir), "OUT: 12:00 Normal Exit");
  }
  DoorProcess door(e2e::CallerOptions(dir));
  ASSERT_TRUE(door.WaitForText("Press any key to continue...")) << Explain(door);
  ASSERT_TRUE(PressFor(door, " ", "Exiting Vexa-Lorn...")) << Explain(door);
  EXPECT_TRUE(door.WaitForText("This game may only be played once a day."));
  EXPECT_EQ(door.output().find("\x1b[9;23H"), std::string::npos) << "menu box shown";
  SendWhenQuiet(door, " ");  // cuts the farewell pause short
  EXPECT_EQ(door.WaitExit(3), 0) << Explain(door);
  EXPECT_EQ(LastLogLine(dir), "OUT: 12:00 Already Played Today");
}

}  // namespace
