// A caller's visit to the door as installed: run by install_check.sh once it
// has installed the build into a temporary prefix and prepared a door
// directory there with vexalorn-newnode (not part of test_e2e).
//   VL_INSTALLED_DOOR  the installed bin/vexalorn
//   VL_DOOR_DIR        the prepared door directory (configuration line 1 "0")
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "support/door/door_dir.h"
#include "support/e2e/door_process.h"
#include "support/e2e/typing.h"
#include "support/e2e/visit.h"
#include "support/platform/files.h"

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

TEST(InstalledDoor, CallerOnStdioPlaysAHandAndLeavesTheLogAndBulletins) {
  const std::string program = Env("VL_INSTALLED_DOOR");
  const std::string dir = Env("VL_DOOR_DIR");
  ASSERT_FALSE(program.empty() || dir.empty()) << "run by tests/e2e/install_check.sh";
  WriteFile(dir + "/DOOR.SYS", DoorSys("John Smith", 60, /*colour=*/true));

  DoorProcessOptions options;
  options.dir = dir;
  options.program = program;
  options.args = {"VEXALORN.CFG"};
  options.env = e2e::FixedDate();
  DoorProcess door(options);

  // The installed opening screen and instructions are in the directory.
  ASSERT_TRUE(e2e::ReachMenu(door, /*colour=*/true)) << e2e::Explain(door);
  EXPECT_NE(door.output().find("a tree solitaire, once a day"), std::string::npos);
  ASSERT_TRUE(PressFor(door, "1", "] - Play Card")) << e2e::Explain(door);
  ASSERT_TRUE(PressFor(door, "D", "0 Hands Remaining")) << e2e::Explain(door);
  ASSERT_TRUE(PressFor(door, "Q", "G A M E  O V E R")) << e2e::Explain(door);
  SendWhenQuiet(door, "N");
  ASSERT_EQ(door.WaitExit(5), 0) << e2e::Explain(door);

  const std::string log = ReadFile(dir + "/VEXALORN.LOG");
  EXPECT_NE(log.find("IN: JOHN SMITH 12:00 12-12-2026 38400 Color\r\nOUT: 12:00 Normal Exit\r\n"),
            std::string::npos)
      << log;
  // The sample configuration names the bulletins VLSCORE.ASC and VLSCORE.ANS.
  for (const char* bulletin : {"VLSCORE.ASC", "VLSCORE.ANS"}) {
    EXPECT_NE(ReadFile(dir + "/" + bulletin).find("JOHN SMITH"), std::string::npos) << bulletin;
  }
  EXPECT_TRUE(std::filesystem::exists(dir + "/VEXALORN.DAT"));
}

}  // namespace
