#include "krv_lib/door/config.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "krv_lib/door/door_state.h"
#include "krv_lib/terminal/visit_state.h"
#include "support/door/door_dir.h"
#include "support/door/startup_fixture.h"

namespace {

class ConfigTest : public DoorStartupTest {
 protected:
  // The command line is set before ReadSessionSetup reads it, so each call sees only this test's
  // words.
  bool Run(const std::string& command_line) {
    krv::SetCommandLineText(command_line);
    return Ends(krv::ReadSessionSetup);
  }
  // Every line, the last included, is followed by end, so the file always ends with a line end.
  static std::string Join(const std::vector<std::string>& lines, const std::string& end) {
    std::string out;
    for (const std::string& line : lines) out += line + end;
    return out;
  }
};

// ---- command line ------------------------------------------------------------

struct CommandCase {
  std::string command_line;
  std::string message;  // first line on the sysop's screen; "" when start-up goes on
  // Only cases that go on set local; error cases leave it false because it is not checked for
  // them.
  bool local = false;
};

class CommandLineTest : public ConfigTest, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(CommandLineTest, TurnsTheWordsIntoConfigurationAndMode) {
  const CommandCase& c = GetParam();
  WriteConfig(StdioConfig());
  WriteFile("DOOR.SYS", DoorSys("ann", 30, true));
  bool ended = Run(c.command_line);
  // A start-up that goes on is checked for the upper-case file name and for local or remote mode.
  // A local visit takes the sysop's name from the configuration and opens no port. A remote one
  // reads DOOR.SYS for "ann" and opens the port.
  if (c.message.empty()) {
    ASSERT_FALSE(ended);
    EXPECT_EQ(krv::door.ConfigFileName, "VEXALORN.CFG");
    EXPECT_EQ(krv::visit.LocalMode, c.local);
    EXPECT_EQ(krv::visit.UserName, c.local ? "SAM SYSOP" : "ANN");
    EXPECT_EQ(port_opened.has_value(), !c.local);
    return;
  }
  ASSERT_TRUE(ended);
  EXPECT_TRUE(LocalScreenHas(c.message)) << c.message;
}

INSTANTIATE_TEST_SUITE_P(
    Words, CommandLineTest,
    ::testing::Values(CommandCase{"vexalorn.cfg local", "", true},
                      CommandCase{"VEXALORN.CFG   LOCAL", "", true},
                      CommandCase{"   VEXALORN.CFG LOCAL   ", "", true},
                      CommandCase{"VEXALORN.CFG", "", false},
                      CommandCase{"A B C", "Too Many Command Line Parameters..."},
                      CommandCase{"VEXALORN.CFG SETUP", "Invalid Parameters..."},
                      CommandCase{"VEXALORN.CFG REMOTE", "Invalid Parameters..."},
                      CommandCase{"NOSUCH.CFG LOCAL", "Configuration File 'NOSUCH.CFG' Not Found..."}));

TEST_F(ConfigTest, SetupOrNothingStartsTheSetupProgram) {
  // No VL_SETUP.COM here, so the start fails: the general report follows.
  for (std::string words : {"", "   ", "SETUP", "setup", "Setup LOCAL"}) {
    SCOPED_TRACE("command line \"" + words + "\"");
    std::filesystem::remove("VEXALORN.ERR");
    krv::ResetVisitState();
    krv::ResetDoorState();
    ASSERT_TRUE(Run(words));
    EXPECT_TRUE(LocalScreenHas("File not found"));
    EXPECT_EQ(ReadFile("VEXALORN.ERR"), "Vexa-Lorn ERROR 53 on 12-12-2026 at 12:00:00\r\n");
    EXPECT_TRUE(krv::door.ConfigFileName.empty());
  }
}

TEST_F(ConfigTest, SetupProgramReplacesTheDoor) {
  // Run in a child: a successful start never comes back.
  WriteFile("VL_SETUP.COM", "#!/bin/sh\necho started > SETUP.RAN\n");
  std::filesystem::permissions("VL_SETUP.COM", std::filesystem::perms::owner_all);
  // ReadSessionSetup runs in a child process. If the program starts, the script replaces the child
  // and the shell exits 0. If the call returns or throws, the child exits 3, so status 0 shows the
  // replacement happened.
  pid_t child = fork();
  if (child == 0) {
    krv::SetCommandLineText("SETUP");
    try {
      krv::ReadSessionSetup();
    } catch (...) {
    }
    _exit(3);
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadFile("SETUP.RAN"), "started\n");
}

TEST_F(ConfigTest, FileNamedInLowerCaseOnDiskIsFoundAsTyped) {
  // The file on disk is lower case and is found as typed, yet the name is kept in upper case and
  // its contents are read.
  WriteConfig(StdioConfig(), "node1.cfg");
  ASSERT_FALSE(Run("node1.cfg LOCAL"));
  EXPECT_EQ(krv::door.ConfigFileName, "NODE1.CFG");
  EXPECT_EQ(krv::door.BbsName, "Test BBS");
}

// ---- the ten start-up lines ------------------------------------------------

TEST_F(ConfigTest, ReadsTenLinesWithAnyLineEnds) {
  std::vector<std::string> lines = {"0",          " y ",         "  The Lorn Exchange  ",
                                    "Sam Sysop",  "DOOR.SYS",    "C:\\BBS",
                                    " Log ",      "VLSCORE.ASC", "VLSCORE.ANS",
                                    "Vexa-Lorn",  "3",           "2",
                                    "20"};
  for (std::string end : {"\r\n", "\n", "\r"}) {
    SCOPED_TRACE(end == "\r\n" ? "CR LF" : end == "\n" ? "LF" : "CR");
    krv::ResetVisitState();
    krv::ResetDoorState();
    WriteFile("VEXALORN.CFG", Join(lines, end));
    ASSERT_FALSE(Run("VEXALORN.CFG LOCAL"));
    EXPECT_TRUE(krv::visit.MultiNode);
    EXPECT_EQ(krv::door.BbsName, "The Lorn Exchange");
    EXPECT_EQ(krv::door.SysopName, "Sam Sysop");
    EXPECT_EQ(krv::door.DropFileName, "DOOR.SYS");
    EXPECT_EQ(krv::door.DropFileDir, "C:\\BBSDOOR.SYS");
    EXPECT_EQ(krv::door.LogSwitch, "Log");
    EXPECT_EQ(krv::door.AnsiBulletinPath, "VLSCORE.ANS");
    EXPECT_EQ(krv::door.DoorName, "Vexa-Lorn");
    EXPECT_EQ(krv::visit.UserName, "SAM SYSOP");
    EXPECT_EQ(krv::visit.BaudText, "Local");
    EXPECT_EQ(krv::visit.SecondsLeft, 99 * 60 - 5);
  }
}

TEST_F(ConfigTest, NulBytesAreDroppedAndYesIsNotY) {
  // Overrides use 1-based line numbers. The NUL byte in the sysop's name is dropped, and "YES" is
  // not taken for yes, so MultiNode stays off.
  std::vector<std::string> lines = StdioConfig({{2, "YES"}, {4, std::string("Sam\0 Sysop", 10)}});
  WriteConfig(lines);
  ASSERT_FALSE(Run("VEXALORN.CFG LOCAL"));
  EXPECT_FALSE(krv::visit.MultiNode);
  EXPECT_EQ(krv::door.SysopName, "Sam Sysop");
}

TEST_F(ConfigTest, ShortConfigurationEndsStartUpNamingTheMissingLine) {
  // Twelve lines used to pass start-up and end the visit after the banner
  // with "Unexplainable Error"; every short file now stops before it.
  struct Case {
    std::size_t lines;
    std::string detail;
  };
  for (const Case& c : {Case{0, "line 1 (Caller's line) is missing."},
                        Case{9, "line 10 (Door name) is missing."},
                        Case{12, "line 13 (Start day) is missing."}}) {
    SCOPED_TRACE(c.lines);
    krv::ResetVisitState();
    krv::ResetDoorState();
    std::filesystem::remove("VEXALORN.ERR");
    std::vector<std::string> lines = StdioConfig();
    // The file is cut to 0, 9 and 12 lines. Each time start-up stops and names the first missing
    // line with its number and label, writes error 62, and sends nothing to the caller.
    lines.resize(c.lines);
    WriteConfig(lines);
    ASSERT_TRUE(Run("VEXALORN.CFG LOCAL"));
    EXPECT_EQ(LocalRow(1), "Error Reading Configuration File... Aborting...");
    EXPECT_EQ(LocalRow(2), "File: " + dir + "/VEXALORN.CFG");
    EXPECT_EQ(LocalRow(3), "The configuration is short: " + c.detail);
    EXPECT_EQ(ReadFile("VEXALORN.ERR"), "Vexa-Lorn ERROR 62 on 12-12-2026 at 12:00:00\r\n");
    EXPECT_EQ(TakeSent(), "");
  }
}

struct PortCase {
  std::string setting;
  // A port of -1 marks a setting start-up refuses; the irq is then not checked.
  int port, irq;  // -1: start-up ends with the configuration message
};

class PortSettingTest : public ConfigTest, public ::testing::WithParamInterface<PortCase> {};

TEST_P(PortSettingTest, SplitsPortAndIrq) {
  const PortCase& c = GetParam();
  WriteConfig(StdioConfig({{1, c.setting}}));
  WriteFile("DOOR.SYS", DoorSys("ann", 30, true));
  bool ended = Run("VEXALORN.CFG");
  if (c.port < 0) {
    ASSERT_TRUE(ended);
    EXPECT_TRUE(LocalScreenHas("Error Reading Configuration File... Aborting..."));
    EXPECT_TRUE(LocalScreenHas("Line 1, Caller's line: " + c.setting +
                               " - two or more characters need \"/\" and an IRQ"));
    EXPECT_FALSE(port_opened.has_value());
    return;
  }
  ASSERT_FALSE(ended);
  ASSERT_TRUE(port_opened.has_value());
  EXPECT_EQ(port_opened->port, c.port);
  EXPECT_EQ(port_opened->irq, c.irq);
}

INSTANTIATE_TEST_SUITE_P(Settings, PortSettingTest,
                         ::testing::Values(PortCase{"1", 1, 0}, PortCase{"2/3", 2, 3},
                                           PortCase{"1016/4", 1016, 4}, PortCase{"", 0, 0},
                                           PortCase{"0", 0, 0}, PortCase{"10", -1, -1},
                                           PortCase{"COM1", -1, -1}));

TEST_F(ConfigTest, LocalGameNeedsNoPortSettingOrDropFile) {
  WriteConfig(StdioConfig({{1, "10"}, {5, "NOSUCH.SYS"}}));
  ASSERT_FALSE(Run("VEXALORN.CFG LOCAL"));
  EXPECT_EQ(krv::door.PortSetting, "10");
  EXPECT_FALSE(port_opened.has_value());
}

// ---- the program's lines ---------------------------------------------------

struct ProgramLinesCase {
  std::string line11, line12, line13;
};

class ProgramLinesTest : public ConfigTest, public ::testing::WithParamInterface<ProgramLinesCase> {};

TEST_P(ProgramLinesTest, AreHandedOverAsTheyStand) {
  const ProgramLinesCase& c = GetParam();
  WriteConfig(StdioConfig({{11, c.line11}, {12, c.line12}, {13, c.line13}}));
  ASSERT_FALSE(Run("VEXALORN.CFG LOCAL"));
  // ConflictsBefore(4) is called before the read. Afterwards SharingConflictsInARow must be 0, so
  // a read that returns its lines leaves that count at zero.
  ConflictsBefore(4);
  std::vector<std::string> lines;
  ASSERT_FALSE(Ends([&] { lines = krv::ReadProgramLines(); }));
  EXPECT_EQ(lines, (std::vector<std::string>{c.line11, c.line12, c.line13}));
  EXPECT_EQ(krv::SharingConflictsInARow(), 0);
}

INSTANTIATE_TEST_SUITE_P(Numbers, ProgramLinesTest,
                         ::testing::Values(ProgramLinesCase{"3", "2", "20"},
                                           ProgramLinesCase{"0", "0", "0"},
                                           ProgramLinesCase{"", "", ""},
                                           ProgramLinesCase{"9", "-2", "45"},
                                           ProgramLinesCase{" 2.5 hands", "7 days", "31"},
                                           ProgramLinesCase{"-4", "x", "1"}));

TEST_F(ConfigTest, ConfigurationCutShortAfterStartUpFailsWhenTheProgramsLinesAreRead) {
  WriteConfig(StdioConfig());
  ASSERT_FALSE(Run("VEXALORN.CFG LOCAL"));
  std::vector<std::string> lines = StdioConfig();
  lines.resize(12);
  WriteConfig(lines);
  krv::door.ErrorStage = krv::ErrorStage::kNone;  // the banner has been shown by then
  // This late failure shows "Unexplainable Error" and the file's full path, and writes the same
  // error 62 as a short file at start-up.
  ASSERT_TRUE(Ends([] { krv::ReadProgramLines(); }));
  EXPECT_TRUE(LocalScreenHas("Unexplainable Error"));
  EXPECT_TRUE(LocalScreenHas("File: " + (std::filesystem::current_path() / "VEXALORN.CFG").string()));
  EXPECT_EQ(ReadFile("VEXALORN.ERR"), "Vexa-Lorn ERROR 62 on 12-12-2026 at 12:00:00\r\n");
}

}  // namespace
