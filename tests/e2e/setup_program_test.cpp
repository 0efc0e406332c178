// The set-up program on a real terminal (a pty the size of the PC screen):
// values typed as a sysop types them, refusals, the file it leaves, and every
// way out leaving the terminal as it found it.
#include <signal.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/door/door_dir.h"
#include "support/e2e/door_process.h"

namespace {

const std::string kUp = "\x1bOA";  // the cursor key as an xterm sends it
const std::string kQuestion = "Save this configuration?";
// What ncurses sends last when it gives the terminal back.
const std::string kScreenRestored = "\x1b[?1049l";

DoorProcessOptions SetupOptions(const DoorDir& dir, const std::string& file) {
  DoorProcessOptions options;
  options.dir = dir.path;
  options.program = VL_SETUP_BINARY;
  options.args = {file};
  options.use_pty = true;
  options.env = {{"TERM", "xterm"}, {"LC_ALL", "C"}};
  return options;
}

std::string Explain(DoorProcess& setup) {
  return "screen:\n" + setup.screen().Dump() + "\nstderr:\n" + setup.errors();
}

TEST(SetupProgram, NewFileIsWrittenWithTheTypedValuesAndNotTheRefusedOne) {
  DoorDir dir(StdioConfig());
  DoorProcess setup(SetupOptions(dir, "NODE1.CFG"));
  ASSERT_TRUE(setup.WaitForText("VEXALORN.CFG is in this folder.")) << Explain(setup);
  setup.Send("n");
  ASSERT_TRUE(setup.WaitForText("(new file: suggested values)")) << Explain(setup);

  // Line 1 refused twice (no such port; a base address without its IRQ),
  // then put right; the rest typed or kept, with a trip back up to line 3.
  setup.Send("9\r");
  ASSERT_TRUE(setup.WaitForText("Not accepted: Use 0 (stdin/stdout)")) << Explain(setup);
  setup.Send("\b1016\r");
  ASSERT_TRUE(setup.WaitForText("Not accepted: A base address needs its IRQ")) << Explain(setup);
  setup.Send("/4\r");
  setup.Send("y\rThe Lorn Exchange\rSam Sysop\r" + kUp + kUp + std::string(8, '\b') + "Room\r\r");
  setup.Send("dorinfo2.def\r/srv/bbs/node2\r");
  ASSERT_TRUE(setup.WaitForText("Check: The folder /srv/bbs/node2/ does not exist (yet)."))
      << Explain(setup);
  setup.Send("\rnone\r\r\rLorn Solitaire\r");
  setup.Send("7\r");  // hands per day: refused
  ASSERT_TRUE(setup.WaitForText("Not accepted: Enter a number from 1 to 5.")) << Explain(setup);
  EXPECT_EQ(setup.screen().Text(14, 28, 2), "7 ") << "the refused value is kept for editing";
  setup.Send("\b4\r0\r31\r");
  ASSERT_TRUE(setup.WaitForText(kQuestion)) << Explain(setup);
  EXPECT_FALSE(dir.Exists("NODE1.CFG")) << "written before the answer";
  setup.Send("y");

  ASSERT_EQ(setup.WaitExit(5), 0) << Explain(setup);
  EXPECT_EQ(dir.Read("NODE1.CFG"),
            CrLfLines({"1016/4", "Y", "The Lorn Room", "Sam Sysop", "DORINFO2.DEF", "/srv/bbs/node2/",
                       "NONE", "VLSCORE.ASC", "VLSCORE.ANS", "Lorn Solitaire", "4", "0", "31"}));
  EXPECT_NE(setup.output().find("Saved NODE1.CFG."), std::string::npos);
}

TEST(SetupProgram, ANewNodeStartsFromTheValuesOfTheNodeBesideIt) {
  std::vector<std::string> node1 = StdioConfig({{2, "Y"}, {3, "The Lorn Exchange"}, {6, "./"}});
  DoorDir dir(node1);
  std::filesystem::create_directory(dir.path + "/node2");
  DoorProcess setup(SetupOptions(dir, "NODE2.CFG"));
  ASSERT_TRUE(setup.WaitForText("Start from its values?")) << Explain(setup);
  setup.Send("y");
  ASSERT_TRUE(setup.WaitForText("(new file: values of VEXALORN.CFG)")) << Explain(setup);
  ASSERT_TRUE(setup.WaitForText("line 6 is its drop-file directory")) << Explain(setup);
  setup.Send("node2/\x1b");
  ASSERT_TRUE(setup.WaitForText(kQuestion)) << Explain(setup);
  setup.Send("y");
  ASSERT_EQ(setup.WaitExit(5), 0) << Explain(setup);
  std::vector<std::string> node2 = node1;
  node2[5] = "node2/";
  EXPECT_EQ(dir.Read("NODE2.CFG"), CrLfLines(node2));
}

TEST(SetupProgram, AFileThatCannotBeWrittenKeepsTheFormForAnotherTry) {
  DoorDir dir(StdioConfig());
  DoorProcess setup(SetupOptions(dir, "NODE9/NODE9.CFG"));
  ASSERT_TRUE(setup.WaitForText("(new file: suggested values)")) << Explain(setup);
  setup.Send("2\x1b");
  ASSERT_TRUE(setup.WaitForText(kQuestion)) << Explain(setup);
  setup.Send("y");
  ASSERT_TRUE(setup.WaitForText("Cannot write the file (no such directory); Y tries again."))
      << Explain(setup);
  std::filesystem::create_directory(dir.path + "/NODE9");
  setup.Send("y");
  ASSERT_EQ(setup.WaitExit(5), 0) << Explain(setup);
  EXPECT_EQ(dir.Read("NODE9/NODE9.CFG").substr(0, 6), "2\r\nN\r\n") << "typed value lost";
}

TEST(SetupProgram, ExistingFileIsShownAndEveryWayOutButYesLeavesItAlone) {
  const std::vector<std::string> lines = {"2/3", "Y", "Board", "Al",  "DOOR.SYS", "/bbs/", "LOG",
                                          "a.asc", "b.ans", "Door", "4",   "1",        "15"};
  constexpr int kHangUp = -1;
  struct Case {
    const char* name;
    std::string keys;  // after line 1 was changed to "1"
    int signal;        // sent instead of keys when not 0; kHangUp closes the terminal
  };
  const Case cases[] = {
      {"N at the question", "\x1b", 0},
      {"Ctrl-C", "\x03", 0},
      {"SIGTERM", "", SIGTERM},
      {"SIGHUP", "", SIGHUP},
      {"SIGINT", "", SIGINT},
      {"terminal closed", "", kHangUp},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorDir dir(lines);
    const std::string before = dir.Read("VEXALORN.CFG");
    DoorProcess setup(SetupOptions(dir, "VEXALORN.CFG"));
    auto shows_the_file = [&](const CallerScreen& s) {
      for (int i = 0; i < 13; ++i)
        if (s.Text(4 + i, 28, static_cast<int>(lines[i].size()) + 1) != lines[i] + " ") return false;
      return s.Dump().find("(current values)") != std::string::npos;
    };
    ASSERT_TRUE(setup.WaitFor(shows_the_file)) << Explain(setup);

    setup.Send("1\r");
    ASSERT_TRUE(setup.WaitFor([](const CallerScreen& s) { return s.Text(4, 28, 4) == "1   "; }))
        << Explain(setup);
    if (c.signal == kHangUp) {
      setup.HangUp();
    } else if (c.signal != 0) {
      kill(setup.pid(), c.signal);
    } else {
      setup.Send(c.keys);
      if (c.keys == "\x1b") {
        ASSERT_TRUE(setup.WaitForText(kQuestion)) << Explain(setup);
        setup.Send("n");
      }
    }
    EXPECT_EQ(setup.WaitExit(5), 1) << Explain(setup);
    EXPECT_EQ(dir.Read("VEXALORN.CFG"), before);
    if (c.signal == kHangUp) continue;  // nobody left to give the terminal back to
    const size_t restored = setup.output().rfind(kScreenRestored);
    ASSERT_NE(restored, std::string::npos) << "terminal not given back";
    // The terminal's own line ends are back: the last message ends in CR LF.
    EXPECT_NE(setup.output().find("VEXALORN.CFG left as it was.\r\n", restored), std::string::npos)
        << setup.output().substr(restored);
  }
}

}  // namespace
