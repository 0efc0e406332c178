/*
 * Tests the set-up form for the door's 13-line configuration file. NormaliseConfigValue checks and
 * tidies each typed value. StartConfigForm and FormKey drive a key-by-key form whose step, cursor
 * line, values, message, caution and note are checked once all of a case's keys are in. The file
 * helpers are tested apart from the form: they load, save, look for a neighbouring node's file and
 * warn about folders. Indices run 0-12 everywhere, while tables that speak of lines use 1-13. Each
 * form case starts from DefaultConfigValues, so its expected map lists only the values that should
 * differ.
 */
#include "krv_lib/door/config_form.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <vector>

#include "krv_lib/door/setup_check.h"
#include "support/door/door_fixture.h"

namespace {

// The door's stand-in program (door fixture) with its own three lines.
class ConfigForm : public DoorTest {};

// One typed value for one line. The line is 1-based and is passed as line - 1; written is compared
// only for accepted values.
struct ValueCase {
  int line;  // 1-13
  std::string typed;
  std::string written;  // expected value when accepted
  bool accepted;
};

TEST_F(ConfigForm, ValuesAreCheckedAndTidiedAsTheDoorWillReadThem) {
  const ValueCase cases[] = {
      {1, "0", "0", true},
      {1, " 2/3 ", "2/3", true},
      {1, "1016/4", "1016/4", true},
      {1, "1016", "", false},  // the door cannot split a base address without /IRQ
      {1, "5", "", false},
      {1, "2/x", "", false},
      {1, "2/", "", false},
      {2, "y", "Y", true},
      {2, "maybe", "", false},
      {3, "  ", "", false},
      {5, "door.sys", "DOOR.SYS", true},
      {5, " door32.sys ", "DOOR32.SYS", true},
      {5, "DOOR33.SYS", "", false},
      {5, "dorinfo3.def", "DORINFO3.DEF", true},
      {5, "DORINFO.DEF", "", false},
      {5, "CHAIN.TXT", "", false},
      {6, "/srv/bbs/node1", "/srv/bbs/node1/", true},
      {6, "", "", true},
      {7, "log", "LOG", true},
      {7, "", "NONE", true},
      {7, "maybe", "", false},
      // The program's own lines, by the rules it gave (the stand-in's).
      {11, "0", "", false},
      {11, " 5 ", "5", true},
      {12, " any words ", "any words", true},
      {13, "32", "", false},
  };
  for (const auto& c : cases) {
    std::string error;
    std::string value = krv::NormaliseConfigValue(c.line - 1, c.typed, error);
    // An empty error string is the only sign of acceptance, so the message is streamed on failure
    // to show why a value was refused.
    EXPECT_EQ(error.empty(), c.accepted) << "line " << c.line << " '" << c.typed << "': " << error;
    if (c.accepted) {
      EXPECT_EQ(value, c.written) << "line " << c.line;
    }
  }
}

TEST_F(ConfigForm, DefaultsPassTheirOwnChecksAndEveryTextFitsTheScreen) {
  // Each default must come back unchanged from its own check with no error. An untouched form
  // therefore never refuses or rewrites a default.
  const krv::ConfigValues defaults = krv::DefaultConfigValues();
  for (int i = 0; i < krv::kConfigLines; ++i) {
    std::string error;
    EXPECT_EQ(krv::NormaliseConfigValue(i, defaults[i], error), defaults[i]) << "line " << i + 1;
    EXPECT_EQ(error, "") << "line " << i + 1;
    // The form writes explanations from column 3 of an 80-column screen.
    EXPECT_LE(krv::ConfigFields()[i].help.size(), 78u) << "line " << i + 1;
    EXPECT_LE(krv::ConfigFields()[i].more.size(), 78u) << "line " << i + 1;
  }
}

// These strings start with a NUL byte, so their length of 2 is given; a string built from the
// literal alone would stop at the NUL and be empty.
const std::string kUp("\0H", 2);
const std::string kDown("\0P", 2);
// Esc ends editing and asks whether to save. Ctrl-C quits from editing and from the question, as
// the cases below show.
const std::string kEsc = "\x1b";
const std::string kCtrlC = "\x03";

// One run of keys through a fresh form. start changes file values before the form opens. values
// lists the expected differences from start, not from the defaults. refused is true exactly when
// form.message is not empty.
struct FormCase {
  const char* name;
  std::map<int, std::string> start;  // file values (index 0-12) unlike the defaults
  std::vector<std::string> keys;
  krv::FormStep step;
  int line;                              // line with the cursor afterwards (0-12)
  std::map<int, std::string> values;     // values expected afterwards
  bool refused;                          // a message says why a value was refused
};

TEST_F(ConfigForm, KeysMoveEditRefuseAndEndTheForm) {
  using S = krv::FormStep;
  // Traced examples follow. Thirteen Enters pass every line and stop at the save question with the
  // cursor still at index 12. The default at index 2 is "My BBS", so three Backspaces leave "My "
  // and typing "Club" gives "My Club". A refused "5" on the port line keeps the cursor at 0 and
  // the value "0"; Backspace and "1" then pass. A one-character field ignores a second "y".
  const FormCase cases[] = {
      {"Enter keeps every shown value", {}, std::vector<std::string>(13, "\r"), S::kAskingToSave,
       12, {}, false},
      {"a typed character replaces the shown value", {}, {"\r", "y", "\r"}, S::kEditing, 2,
       {{1, "Y"}}, false},
      {"Backspace edits the shown value", {}, {"\r", "\r", "\b", "\b", "\b", "C", "l", "u", "b", "\r"},
       S::kEditing, 3, {{2, "My Club"}}, false},
      {"a refused value keeps the line and the old value", {}, {"5", "\r"}, S::kEditing, 0,
       {{0, "0"}}, true},
      {"a refused value can be put right", {}, {"5", "\r", "\b", "1", "\r"}, S::kEditing, 1,
       {{0, "1"}}, false},
      {"Down takes the value like Enter", {}, {"2", "/", "5", kDown}, S::kEditing, 1,
       {{0, "2/5"}}, false},
      {"Up goes back a line", {}, {"\r", "\r", kUp}, S::kEditing, 1, {}, false},
      {"Up on the first line stays there", {}, {kUp}, S::kEditing, 0, {}, false},
      {"Up keeps a good typed value", {}, {"\r", "\r", "X", kUp}, S::kEditing, 1, {{2, "X"}},
       false},
      {"Up refuses a bad typed value", {}, {"\r", "x", kUp}, S::kEditing, 1, {{1, "N"}}, true},
      {"a field takes no more than its length", {}, {"\r", "y", "y", "\r"}, S::kEditing, 2,
       {{1, "Y"}}, false},
      {"control keys are not typed", {}, {"\r", "\r", "\x07", "\x01", "\r"}, S::kEditing, 3,
       {{2, "My BBS"}}, false},
      {"Esc asks to save, Y saves", {}, {"1", kEsc, "y"}, S::kSave, 0, {{0, "1"}}, false},
      {"N quits without saving", {}, {kEsc, "N"}, S::kQuit, 0, {}, false},
      {"E edits again from the first line", {}, {"\r", "\r", kEsc, "E"}, S::kEditing, 0, {},
       false},
      {"other keys leave the question open", {}, {kEsc, "x", "\r"}, S::kAskingToSave, 0, {},
       false},
      {"Ctrl-C quits while editing", {}, {"1", kCtrlC}, S::kQuit, 0, {}, false},
      {"Ctrl-C quits at the question", {}, {kEsc, kCtrlC}, S::kQuit, 0, {}, false},
      {"a bad value from the old file holds up the question", {{10, "9"}}, {kEsc}, S::kEditing,
       10, {{10, "9"}}, true},
      {"an old file's value is tidied when passed", {{4, " door.sys "}},
       {"\r", "\r", "\r", "\r", "\r"}, S::kEditing, 5, {{4, "DOOR.SYS"}}, false},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.name);
    krv::ConfigValues start = krv::DefaultConfigValues();
    // Only the listed indices are changed, so each case starts from a file that differs from the
    // defaults just where it says.
    for (const auto& [i, v] : c.start) start[i] = v;
    krv::ConfigForm form = krv::StartConfigForm(start);
    // Keys go through FormKey one at a time and nothing is checked between them, so a case proves
    // only where the whole run leaves the form.
    for (const std::string& key : c.keys) krv::FormKey(form, key);
    EXPECT_EQ(form.step, c.step);
    EXPECT_EQ(form.line, c.line);
    EXPECT_EQ(!form.message.empty(), c.refused) << form.message;
    // The expectation is built from start, not from the defaults, so an old file's value that was
    // tidied must be listed in values to be seen as changed.
    krv::ConfigValues expected = start;
    for (const auto& [i, v] : c.values) expected[i] = v;
    EXPECT_EQ(form.values, expected);
  }
}

TEST_F(ConfigForm, ACautionHoldsAValueOnceAndTakingItAgainKeepsIt) {
  using S = krv::FormStep;
  // Five Enters take the cursor from index 0 to index 5, the folder line, and keep every value
  // before it.
  const std::vector<std::string> to_line_6(5, "\r");
  // Each case's own keys are added after the five Enters.
  auto keys = [&](std::vector<std::string> more) {
    std::vector<std::string> all = to_line_6;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  struct Case {
    const char* name;
    std::vector<std::string> keys;
    int line;
    std::string value;  // line 6's value afterwards
    bool cautioned;     // a caution is showing
  };
  // The first Enter on a cautioned value holds it: the cursor stays at index 5, which still holds
  // its old "./", and the caution shows. A second Enter or Down on the same text takes "/x/" and
  // moves on. Editing the text clears the hold, so the changed value is checked afresh.
  const Case cases[] = {
      {"held once", keys({"/", "x", "\r"}), 5, "./", true},
      {"kept when taken again", keys({"/", "x", "\r", "\r"}), 6, "/x/", false},
      {"Down takes it again too", keys({"/", "x", "\r", kDown}), 6, "/x/", false},
      {"a changed value is looked at afresh", keys({"/", "x", "\r", "\b", "\b", "y", "\r"}), 5,
       "./", true},
      {"Esc holds it as well", keys({"/", "x", kEsc}), 5, "./", true},
      {"a value without a caution goes on", keys({"/", "o", "k", "\r"}), 6, "/ok/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    krv::ConfigForm form = krv::StartConfigForm(
        krv::DefaultConfigValues(), [](int index, const std::string& value) {
          return index == 5 && value != "/ok/" && value != "./" ? "no such folder" : "";
        });
    for (const std::string& key : c.keys) krv::FormKey(form, key);
    EXPECT_EQ(form.step, S::kEditing);
    EXPECT_EQ(form.line, c.line);
    EXPECT_EQ(form.values[5], c.value);
    // The exact caution text is compared, so a different message counts as no caution.
    EXPECT_EQ(form.caution == "no such folder", c.cautioned) << form.caution;
  }
}

// Opens a new form that offers another node's file. "y" takes all of node1's values and puts the
// cursor at index 5, the folder line. "N" or Esc turns the offer down and edits the defaults from
// index 0. Any other key leaves the offer open, and Ctrl-C quits.
TEST_F(ConfigForm, ANewFileMayStartFromTheValuesOfAnotherNode) {
  krv::ConfigValues node1 = krv::DefaultConfigValues();
  node1[2] = "The Lorn Exchange";
  node1[5] = "/srv/bbs/node1/";
  struct Case {
    std::string key;
    krv::FormStep step;
    int line;
    bool took;
  };
  for (const Case& c : {Case{"y", krv::FormStep::kEditing, 5, true},
                        Case{"N", krv::FormStep::kEditing, 0, false},
                        Case{kEsc, krv::FormStep::kEditing, 0, false},
                        Case{"x", krv::FormStep::kOffering, 0, false},
                        Case{kCtrlC, krv::FormStep::kQuit, 0, false}}) {
    SCOPED_TRACE(c.key);
    krv::ConfigForm form =
        krv::StartConfigFormOffering(krv::DefaultConfigValues(), "NODE1.CFG", node1);
    krv::FormKey(form, c.key);
    EXPECT_EQ(form.step, c.step);
    EXPECT_EQ(form.line, c.line);
    // Taking the offer copies every value, including the BBS name at index 2, not just the lines
    // that differ.
    EXPECT_EQ(form.values, c.took ? node1 : krv::DefaultConfigValues());
    // Taken: the line that differs between nodes has the cursor and a word.
    EXPECT_EQ(form.note.find("NODE1.CFG") != std::string::npos, c.took) << form.note;
  }
}

class ConfigFormFiles : public DoorTest {};

// Loading accepts LF-only line ends and stores values as written: "door.sys" stays lower case
// because loading does not tidy. Saving writes all 13 values back, each ended by CR LF.
TEST_F(ConfigFormFiles, ExistingFileIsShownAndRewrittenWithCrLf) {
  WriteFile("VEXALORN.CFG", "2/3\nY\nThe Board\nAl\ndoor.sys\n/bbs/\nLOG\na\nb\nDoor\n4\n1\n15\n");
  krv::ConfigValues values = krv::DefaultConfigValues();
  ASSERT_EQ(krv::LoadConfigValues("VEXALORN.CFG", values), krv::ConfigLoad::kLoaded);
  EXPECT_EQ(values[0], "2/3");
  EXPECT_EQ(values[2], "The Board");
  EXPECT_EQ(values[12], "15");
  krv::SaveConfigValues("VEXALORN.CFG", values);
  EXPECT_EQ(ReadFile("VEXALORN.CFG"),
            "2/3\r\nY\r\nThe Board\r\nAl\r\ndoor.sys\r\n/bbs/\r\nLOG\r\na\r\nb\r\nDoor\r\n4\r\n1\r\n15\r\n");
}

TEST_F(ConfigFormFiles, ShortMissingAndUnreadableFiles) {
  // A two-line file still counts as loaded, and lines it lacks keep whatever was already in
  // values; here that is the defaults.
  WriteFile("SHORT.CFG", "1\r\nN\r\n");
  krv::ConfigValues values = krv::DefaultConfigValues();
  ASSERT_EQ(krv::LoadConfigValues("SHORT.CFG", values), krv::ConfigLoad::kLoaded);
  EXPECT_EQ(values[0], "1");
  EXPECT_EQ(values[10], krv::DefaultConfigValues()[10]);
  // A file that does not exist gives kMissing, which is distinct from one that exists but cannot
  // be read.
  EXPECT_EQ(krv::LoadConfigValues("MISSING.CFG", values), krv::ConfigLoad::kMissing);
  // Something there that cannot be read must not be taken for a new file
  // (saving would replace it).
  std::filesystem::create_directory("ADIR.CFG");
  EXPECT_EQ(krv::LoadConfigValues("ADIR.CFG", values), krv::ConfigLoad::kUnreadable);
}

TEST_F(ConfigFormFiles, ANewFileIsOfferedTheDoorsConfigurationFirstThenTheFirstByName) {
  // Every candidate file holds the full default configuration, so only the names decide which one
  // is offered.
  const std::string node = krv::FormatConfigFile(krv::DefaultConfigValues());
  struct Case {
    std::vector<std::string> files;  // written with a door configuration's lines
    std::string offered;             // "" for none
  };
  // Traced: with node2.cfg and NODE1.CFG, NODE1.CFG is offered, since "N" sorts before "n" byte by
  // byte. With NODE1.CFG and vexalorn.cfg, the door's own configuration wins even in lower case.
  // Neither a .TXT file nor OTHER.CFG, whose lines are not a door configuration, is ever offered.
  for (const Case& c : {Case{{}, ""}, Case{{"node2.cfg", "NODE1.CFG"}, "NODE1.CFG"},
                        Case{{"NODE1.CFG", "vexalorn.cfg"}, "vexalorn.cfg"},
                        Case{{"NOTES.TXT"}, ""}}) {
    // The directory is rebuilt for each case so files from an earlier case cannot be offered in a
    // later one.
    std::filesystem::remove_all("d");
    std::filesystem::create_directory("d");
    for (const std::string& name : c.files) WriteFile("d/" + name, node);
    WriteFile("d/OTHER.CFG", "not\r\na\r\ndoor\r\nconfiguration\r\nat all\r\n");
    // NODE3.CFG, the file being created, does not exist, so it cannot offer itself.
    std::string found = krv::NeighbourConfig("d/NODE3.CFG");
    EXPECT_EQ(found, c.offered.empty() ? "" : "d/" + c.offered) << testing::PrintToString(c.files);
  }
}

TEST_F(ConfigFormFiles, CautionsNameFoldersThatDoNotExistFromTheConfigurationsFolder) {
  std::filesystem::create_directories("door/text");
  struct Case {
    int index;
    std::string value;
    std::string caution;  // "" for none; {dir} is the test's directory
  };
  // The third argument is the configuration's folder, and relative values are resolved against it.
  // A folder caution names the full path. For index 7 or 8, a file path is cautioned by its folder
  // alone, as "news" shows. Index 0 and 2 values are never cautioned for folders, even one that
  // does not exist.
  for (const Case& c : {Case{5, "./", ""}, Case{5, "", ""}, Case{5, "text/", ""},
                        Case{5, "node1/", "The folder {dir}/door/node1/ does not exist (yet)."},
                        Case{5, "/nowhere/node1/", "The folder /nowhere/node1/ does not exist (yet)."},
                        Case{7, "text/S.ASC", ""}, Case{7, "", ""},
                        Case{8, "news/S.ANS", "The folder {dir}/door/news does not exist (yet)."},
                        Case{0, "0", ""}, Case{2, "/nowhere/", ""}}) {
    // InDir puts the test's directory in place of {dir} in the expected caution.
    EXPECT_EQ(krv::SetupCaution(c.index, c.value, "door"), InDir(c.caution)) << c.index << " " << c.value;
  }
}

TEST(ConfigFormCaution, APortThatIsTheSysopsOwnTerminalIsQuestioned) {
  // The set-up program run on the first serial port's console, as on a
  // headless machine: line 1 "1" would make the door talk there.
  int tty = open("/dev/ttyS0", O_RDWR | O_NONBLOCK | O_NOCTTY);
  // Skips when the serial device cannot be opened or is not a terminal, since the caution depends
  // on standard input being that terminal.
  if (tty < 0 || !isatty(tty)) GTEST_SKIP() << "no /dev/ttyS0 to run on";
  // Standard input is saved and pointed at the device only for the three SetupCaution calls, and
  // restored before any expectation. A failed check then leaves the rest of the run with its own
  // standard input.
  int saved = dup(STDIN_FILENO);
  dup2(tty, STDIN_FILENO);
  // "1" names the first serial port, the one standard input is on. "2/3" names another port, and
  // "0" opens no port, so neither is questioned.
  std::string on_it = krv::SetupCaution(0, "1", "."), elsewhere = krv::SetupCaution(0, "2/3", ".");
  std::string stdio = krv::SetupCaution(0, "0", ".");
  dup2(saved, STDIN_FILENO);
  close(saved);
  close(tty);
  EXPECT_EQ(on_it, "/dev/ttyS0 is the terminal you are typing on: the door would talk to its caller here.");
  EXPECT_EQ(elsewhere, "");
  EXPECT_EQ(stdio, "");
}

TEST_F(ConfigFormFiles, SavingThroughALinkRewritesTheFileItNames) {
  // Saving through a symbolic link must write the file the link names and leave the link in place,
  // so nodes that share one configuration keep sharing it.
  WriteFile("SHARED.CFG", "old\r\n");
  std::filesystem::create_symlink("SHARED.CFG", "NODE1.CFG");
  krv::SaveConfigValues("NODE1.CFG", krv::DefaultConfigValues());
  EXPECT_TRUE(std::filesystem::is_symlink("NODE1.CFG"));
  EXPECT_EQ(ReadFile("SHARED.CFG"), krv::FormatConfigFile(krv::DefaultConfigValues()));
}

}  // namespace
