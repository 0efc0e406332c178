// Mistakes in a door's set-up that start-up refuses before a caller is
// greeted, and the sysop's own options in front of a BBS's command line.
#include "krv_lib/door/setup_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "krv_lib/door/config.h"
#include "krv_lib/door/sysop_options.h"
#include "support/door/door_dir.h"
#include "support/door/startup_fixture.h"
#include "support/platform/processes.h"

namespace {

namespace fs = std::filesystem;

// Registers the two score file names for each test and clears them in TearDown before the base
// fixture's own tear-down, so the names do not outlast the test.
class DoorSetupTest : public DoorStartupTest {
 protected:
  void SetUp() override {
    DoorStartupTest::SetUp();
    krv::UseScoreFileNames({"VEXALORN.DAT", "VEXALORN.CHP"});
  }
  void TearDown() override {
    krv::UseScoreFileNames({});
    DoorStartupTest::TearDown();
  }
  // The command-line text is set first because ReadSessionSetup reads it; the result tells whether
  // reading the set-up ended the door, which these tests take as a refusal.
  bool Run(const std::string& command_line) {
    krv::SetCommandLineText(command_line);
    return Ends(krv::ReadSessionSetup);
  }
  // What the sysop's screen says from row 1, up to the first empty row.
  static std::string Message() {
    std::string text;
    // Stops at row 23 or at the first empty row, whichever comes first, adding a newline after
    // each row kept.
    for (int row = 1; row <= 23 && !LocalRow(row).empty(); ++row) text += LocalRow(row) + "\n";
    return text;
  }
};

struct RefusalCase {
  const char* what;
  std::function<void()> arrange;  // the files, in the door directory
  std::string config_name;        // as typed on the command line
  std::string headline;           // "" when start-up goes on
  std::string names;  // a part of the message naming the path ({dir}: the door directory)
  int code;           // in the error file
};

class RefusalTest : public DoorSetupTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, StopsBeforeTheCallerIsGreetedNamingThePath) {
  const RefusalCase& c = GetParam();
  // Every case starts from a valid DOOR.SYS for a colour caller before arrange adds its own files.
  WriteFile("DOOR.SYS", DoorSys("ann", 30, true));
  c.arrange();
  bool ended = Run(c.config_name);
  // An empty headline means start-up must go on: the door has not ended and the caller's port was
  // opened.
  if (c.headline.empty()) {
    EXPECT_FALSE(ended) << Message();
    EXPECT_TRUE(port_opened.has_value());
    return;
  }
  ASSERT_TRUE(ended);
  std::string message = Message();
  EXPECT_EQ(LocalRow(1), c.headline);
  EXPECT_NE(message.find(InDir(c.names)), std::string::npos) << message;
  // A refusal never opens the port, sends the caller nothing, writes exactly one system log entry
  // starting with the headline, and writes one dated line with the case's code to the error file.
  EXPECT_FALSE(port_opened.has_value());
  EXPECT_EQ(TakeSent(), "");
  ASSERT_EQ(system_log.size(), 1u);
  EXPECT_EQ(system_log[0].rfind(c.headline, 0), 0u) << system_log[0];
  EXPECT_EQ(ReadFile("VEXALORN.ERR"),
            "Vexa-Lorn ERROR " + std::to_string(c.code) + " on 12-12-2026 at 12:00:00\r\n");
}

// Creates the parent folders first so names like door/NODE1.CFG can be written; a bare name has an
// empty parent and skips that step.
void Put(const std::string& name, const std::string& bytes) {
  fs::path folder = fs::path(name).parent_path();
  if (!folder.empty()) fs::create_directories(folder);
  WriteFile(name, bytes);
}

// Writes the standard configuration with the given line numbers overridden, joined with CRLF line
// ends.
void Config(const std::map<int, std::string>& lines, const std::string& name = "VEXALORN.CFG") {
  Put(name, CrLfLines(StdioConfig(lines)));
}

INSTANTIATE_TEST_SUITE_P(
    SetUps, RefusalTest,
    ::testing::Values(
        RefusalCase{"bulletin_folder_missing",
                    [] {
                      Config({{8, "text/S.ASC"}});
                    },
                    "VEXALORN.CFG", "Bulletin Folder Not Found...",
                    "Line 8, Plain bulletin: text/S.ASC;\nthe folder {dir}/text does not exist,\n"
                    "and every visit ends by writing there.",
                    76},
        RefusalCase{"ansi_bulletin_folder_missing",
                    [] {
                      Config({{9, "/nowhere/S.ANS"}});
                    },
                    "VEXALORN.CFG", "Bulletin Folder Not Found...",
                    "the folder /nowhere does not exist", 76},
        RefusalCase{"no_bulletins_no_folder_needed",
                    [] {
                      Config({{8, ""}, {9, "/nowhere/S.ANS"}});
                    },
                    "VEXALORN.CFG", "", "", 0},
        RefusalCase{"configuration_beside_another_score_table",
                    [] {
                      // A configuration in door/ with a score file beside it, while the current
                      // directory has none, is refused with code 255.
                      Config({}, "door/NODE1.CFG");
                      Put("door/VEXALORN.DAT", "");
                    },
                    "door/NODE1.CFG", "Wrong Door Directory...",
                    "a visit here would start a second score table.\n"
                    "Change to {dir}/door first (or use -C {dir}/door).",
                    255},
        RefusalCase{"configuration_elsewhere_without_scores", [] { Config({}, "conf/NODE1.CFG"); },
                    "conf/NODE1.CFG", "", "", 0},
        RefusalCase{"both_folders_hold_scores",
                    [] {
                      // Score files in both the current directory and door/ let start-up go on.
                      Config({}, "door/NODE1.CFG");
                      Put("door/VEXALORN.CHP", "");
                      Put("VEXALORN.DAT", "");
                    },
                    "door/NODE1.CFG", "", "", 0}),
    [](const auto& info) { return std::string(info.param.what); });

// Root writes anywhere: these run as a user the permissions hold back.
TEST_F(DoorSetupTest, FolderTheDoorCannotWriteInStopsStartUp) {
  struct Case {
    const char* what;
    fs::path closed;  // made read-only
    std::string headline;
  };
  fs::perms open = fs::perms::all;
  // Read and search for owner and others, no write bit for anyone, and nothing for the group.
  fs::perms closed = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                     fs::perms::others_exec;
  fs::create_directory("text");
  Config({{8, "text/S.ASC"}, {9, "text/S.ANS"}});
  WriteFile("DOOR.SYS", DoorSys("ann", 30, true));
  for (const Case& c :
       {Case{"door directory", dir, "Door Directory Cannot Be Written..."},
        Case{"bulletin folder", dir + "/text", "Bulletin Folder Cannot Be Written..."}}) {
    SCOPED_TRACE(c.what);
    // Both folders are reopened before one is closed, so each case has exactly one read-only
    // folder.
    fs::permissions(dir, open);
    fs::permissions(dir + "/text", open);
    fs::permissions(c.closed, closed);
    int result = AsAnotherUser([this, &c] {
      if (!Run("VEXALORN.CFG")) return 1;
      if (LocalRow(1) != c.headline) return 2;
      // The substring matches both "User nobody" and "user nobody"; the lambda's number tells
      // which check failed.
      return Message().find("ser nobody cannot write in") != std::string::npos ? 0 : 3;
    });
    // Owner rights are given back after each run so the next case starts from writable folders.
    fs::permissions(dir, fs::perms::owner_all);
    fs::permissions(dir + "/text", fs::perms::owner_all);
    EXPECT_EQ(result, 0) << "1: start-up went on, 2: other headline, 3: nobody named";
  }
}

// ---- the sysop's options -------------------------------------------------------

TEST(SysopOptions, ComeBeforeTheWordsOfAVisit) {
  using A = krv::SysopAsk;
  struct Case {
    std::vector<std::string> args;
    A ask;
    std::string dir;
    std::vector<std::string> words;
  };
  // -C takes the next word as the door directory and may precede another option. A word after
  // --help, a -C with nothing after it, a misspelled option, or --check followed by A B gives
  // kBad, while --check followed by NODE1.CFG local is accepted.
  const Case cases[] = {
      {{}, A::kVisit, "", {}},
      {{"NODE1.CFG", "LOCAL"}, A::kVisit, "", {"NODE1.CFG", "LOCAL"}},
      {{"-C", "/srv/door", "NODE1.CFG"}, A::kVisit, "/srv/door", {"NODE1.CFG"}},
      {{"--help"}, A::kHelp, "", {}},
      {{"-h"}, A::kHelp, "", {}},
      {{"--version"}, A::kVersion, "", {}},
      {{"--check"}, A::kCheck, "", {}},
      {{"-C", "/srv/door", "--check", "NODE1.CFG", "local"},
       A::kCheck,
       "/srv/door",
       {"NODE1.CFG", "local"}},
      {{"--check", "A", "B"}, A::kBad, "", {}},
      {{"--help", "NODE1.CFG"}, A::kBad, "", {}},
      {{"-C"}, A::kBad, "", {}},
      {{"--chek"}, A::kBad, "", {}},
  };
  for (const Case& c : cases) {
    krv::SysopOptions options = krv::ReadSysopOptions(c.args);
    std::string args = ::testing::PrintToString(c.args);
    EXPECT_EQ(options.ask, c.ask) << args;
    EXPECT_EQ(options.door_dir, c.dir) << args;
    EXPECT_EQ(options.words, c.words) << args;
    // problem is empty exactly when the ask is not kBad.
    EXPECT_EQ(options.problem.empty(), c.ask != A::kBad) << args;
  }
}

}  // namespace
