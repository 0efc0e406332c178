// What a sysop sees of a door that cannot start, and of the options given to
// it at a shell: messages on the sysop's terminal or stderr and in the error
// file, never on the caller's line; --help, --version and --check.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "support/door/door_dir.h"
#include "support/e2e/door_process.h"

namespace {

std::string Explain(DoorProcess& door) {
  return "screen:\n" + door.screen().Dump() + "\nstdout:\n" + door.output() + "\nstderr:\n" +
         door.errors();
}

TEST(SysopMessages, StartUpProblemsReachStderrAndNotTheCaller) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* expected;  // on stderr
  };
  const Case cases[] = {
      {"no set-up program to start", {}, "File not found"},
      {"missing configuration", {"NOSUCH.CFG"}, "Configuration File 'NOSUCH.CFG' Not Found..."},
      {"three words", {"A", "B", "C"}, "Too Many Command Line Parameters..."},
  };
  for (const Case& c : cases) {
    DoorDir dir(StdioConfig());
    DoorProcessOptions options;
    options.dir = dir.path;
    options.args = c.args;
    DoorProcess door(options);
    EXPECT_EQ(door.WaitExit(10), 0) << c.name;
    EXPECT_NE(door.errors().find(c.expected), std::string::npos) << c.name << ":\n"
                                                                 << door.errors();
    EXPECT_EQ(door.output().find(c.expected), std::string::npos) << c.name;
    EXPECT_EQ(dir.Read("VEXALORN.ERR").rfind("Vexa-Lorn ERROR ", 0), 0u) << c.name;
  }
}

// On a pty the message goes to the terminal only when a sysop's shell
// started the door there; under a BBS the pty is the caller's, and only the
// error file (and the system log) keep it.
TEST(SysopMessages, OnAPtyOnlyTheSysopsShellShowsThem) {
  struct Case {
    const char* name;
    bool from_shell;
    std::vector<std::string> args;
    bool drop_file;
    std::string message;
  };
  const Case cases[] = {
      {"missing configuration at a shell",
       true,
       {"NOSUCH.CFG"},
       true,
       "Configuration File 'NOSUCH.CFG' Not Found..."},
      {"three words at a shell",
       true,
       {"A", "B", "C"},
       true,
       "Too Many Command Line Parameters..."},
      {"missing drop file at a shell",
       true,
       {"VEXALORN.CFG"},
       false,
       "Error Occured Opening DOOR.SYS file..."},
      {"missing configuration under a BBS",
       false,
       {"NOSUCH.CFG"},
       true,
       "Configuration File 'NOSUCH.CFG' Not Found..."},
      {"missing drop file under a BBS",
       false,
       {"VEXALORN.CFG"},
       false,
       "Error Occured Opening DOOR.SYS file..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorDir dir(StdioConfig());
    if (c.drop_file) dir.Write("DOOR.SYS", DoorSys("John Smith", 60, true));
    DoorProcessOptions options;
    options.dir = dir.path;
    options.args = c.args;
    options.use_pty = true;
    options.stderr_on_pty = true;
    options.from_shell = c.from_shell;
    DoorProcess door(options);
    EXPECT_EQ(door.WaitExit(10), 0) << Explain(door);
    EXPECT_EQ(door.screen().Dump().find(c.message) != std::string::npos, c.from_shell)
        << Explain(door);
    EXPECT_EQ(dir.Read("VEXALORN.ERR").rfind("Vexa-Lorn ERROR ", 0), 0u);
  }
}

// ---- the sysop's options ------------------------------------------------------

struct Outcome {
  int status;
  std::string out, err;
};

Outcome Door(const std::string& dir, const std::vector<std::string>& args) {
  DoorProcessOptions options;
  options.dir = dir;
  options.args = args;
  DoorProcess door(options);
  int status = door.WaitExit(10);
  return {status, door.output(), door.errors()};
}

TEST(SysopOptions, HelpAndVersionPrintAndEnd) {
  DoorDir dir(StdioConfig());
  Outcome help = Door(dir.path, {"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("Use  vexalorn VEXALORN.CFG LOCAL  for local mode."), std::string::npos);
  EXPECT_NE(help.out.find("Use  vexalorn --check VEXALORN.CFG"), std::string::npos);
  Outcome version = Door(dir.path, {"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "Vexa-Lorn Door Game v4.0\n");
  Outcome bad = Door(dir.path, {"--chek", "VEXALORN.CFG"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("vexalorn: cannot use --chek with VEXALORN.CFG"), std::string::npos);
  EXPECT_FALSE(dir.Exists("VEXALORN.ERR"));
}

// The sample door directory as scripts/play.sh uses it: it passes the check,
// from inside or through -C, and a local game starts at once.
TEST(SysopOptions, SampleDoorDirectoryPassesTheCheckAndStartsAGame) {
  DoorDir dir;
  std::filesystem::copy(
      std::string(VL_SOURCE_DIR) + "/door_dir", dir.path,
      std::filesystem::copy_options::overwrite_existing | std::filesystem::copy_options::recursive);
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--check", "VEXALORN.CFG"},
                                               {"--check", "VEXALORN.CFG", "LOCAL"},
                                               {"--check"}}) {
    Outcome check = Door(dir.path, args);
    EXPECT_EQ(check.status, 0) << check.out;
    EXPECT_NE(check.out.find("\nAll is well.\n"), std::string::npos) << check.out;
  }
  Outcome elsewhere = Door("/", {"-C", dir.path, "--check", "vexalorn.cfg"});
  EXPECT_EQ(elsewhere.status, 0) << elsewhere.out;

  DoorProcessOptions options;
  options.dir = dir.path;
  options.args = {"VEXALORN.CFG", "LOCAL"};
  options.use_pty = true;
  options.env = {{"TERM", "xterm"}, {"LC_ALL", "C"}};
  DoorProcess game(options);
  EXPECT_TRUE(game.WaitForText("Press any key to continue...")) << Explain(game);
}

// Whether `text` is said on a line of the check that reports a problem.
bool OnAProblemLine(const std::string& report, const std::string& text) {
  std::size_t at = report.find(text);
  if (at == std::string::npos) return false;
  std::size_t line = report.rfind('\n', at);
  return report.compare(line == std::string::npos ? 0 : line + 1, 8, "PROBLEM ") == 0;
}

// Every broken configuration and drop file the readers' tests know: the
// check names the problem, exits 1 and never crashes.
TEST(SysopOptions, CheckNamesTheProblemOfEveryBrokenSetUp) {
  struct Case {
    const char* name;
    std::map<int, std::string> lines;  // configuration lines unlike StdioConfig's
    std::size_t keep_lines;            // lines kept (13: all)
    std::map<std::string, std::string> files;
    std::string problem;  // part of a PROBLEM line
  };
  const Case cases[] = {
      {"empty configuration", {}, 0, {}, "has 0 lines: line 1 (Caller's line) is missing"},
      {"nine lines", {}, 9, {}, "line 10 (Door name) is missing"},
      {"twelve lines", {}, 12, {}, "line 13 (Play-ahead from day) is missing"},
      {"base address without its IRQ",
       {{1, "10"}},
       13,
       {},
       "Line 1, Caller's line: 10 - two or more"},
      {"port name", {{1, "COM1"}}, 13, {}, "Line 1, Caller's line: COM1 - two or more"},
      {"no such port", {{1, "7"}}, 13, {}, "it names no serial port"},
      {"unknown drop file",
       {{5, "CHAIN.TXT"}},
       13,
       {},
       "Line 5, Drop file name: CHAIN.TXT - none of"},
      {"lower-case dorinfo", {{5, "dorinfo1.def"}}, 13, {}, "dorinfo1.def - none of"},
      {"drop folder without its slash",
       {{6, "/srv/bbs/node1"}},
       13,
       {},
       "no trailing \"/\", so the door reads /srv/bbs/node1DOOR.SYS"},
      {"drop folder missing",
       {{6, "/nowhere/node1/"}},
       13,
       {},
       "the folder /nowhere/node1/ does not exist"},
      {"door32 handle not a number",
       {{5, "DOOR32.SYS"}},
       13,
       {{"DOOR32.SYS", "2\r\nfive\r\n57600\r\nBBS\r\n1\r\nAnn Lee\r\nann\r\n10\r\n30\r\n1\r\n1\r\n"}},
       "Line 2 (handle) is"},
      {"bulletin folder missing",
       {{8, "/nowhere/S.ASC"}},
       13,
       {},
       "the folder /nowhere does not exist"},
      {"junk configuration",
       {{1, std::string("\x01\xff\x00", 3)}, {5, "\xfe"}},
       13,
       {},
       "Line 5, Drop file name: \xfe - none of"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> lines = StdioConfig(c.lines);
    lines.resize(c.keep_lines);
    DoorDir dir(lines);
    for (const char* art : {"VEXALORN.HPS", "VEXALORN.ANS", "VEXALORN.ASC"})
      dir.Write(art, "x\r\n");
    for (const auto& [name, bytes] : c.files) dir.Write(name, bytes);
    Outcome check = Door(dir.path, {"--check", "VEXALORN.CFG"});
    EXPECT_EQ(check.status, 1) << check.out;
    EXPECT_TRUE(OnAProblemLine(check.out, c.problem)) << check.out;
  }
  DoorDir dir(StdioConfig());
  std::filesystem::create_directory(dir.path + "/DOOR.SYS");
  Outcome folder = Door(dir.path, {"--check", "VEXALORN.CFG"});
  EXPECT_TRUE(OnAProblemLine(folder.out, "The drop file " + dir.path + "/DOOR.SYS is a folder"))
      << folder.out;
  Outcome missing = Door(dir.path, {"--check", "NOSUCH.CFG"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(
      OnAProblemLine(missing.out, "Configuration " + dir.path + "/NOSUCH.CFG: File not found."))
      << missing.out;
}

}  // namespace
