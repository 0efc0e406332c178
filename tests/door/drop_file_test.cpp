/*
 * Tests drop-file handling in two layers. ParseDropFile turns a file name and its lines into
 * DropFileFacts without touching the disk: known format, user name, minutes, colour, local or
 * remote, speed text, caller's line and handle. ReadSessionSetup reads the file during start-up.
 * It then opens the configured port or takes over the descriptor a DOOR32.SYS names. On failure it
 * shows the sysop a message and sends nothing to the caller. Door32StartupTest uses real pipes,
 * sockets and a pseudo-terminal, so the descriptor checks run against the kernel.
 */
#include "krv_lib/door/drop_file.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>

#include "krv_lib/door/config.h"
#include "krv_lib/door/door_state.h"
#include "krv_lib/platform/serial_connection.h"
#include "krv_lib/platform/telnet_connection.h"
#include "krv_lib/terminal/caller_line.h"
#include "krv_lib/terminal/visit_state.h"
#include "support/door/door_dir.h"
#include "support/door/startup_fixture.h"

namespace {

// A drop file's lines from line numbers; lines not given are empty, and the
// file ends after the highest one given.
std::vector<std::string> Lines(const std::map<int, std::string>& numbered) {
  // The map is ordered, so its last key is the highest line number and sets the size; an empty map
  // gives an empty file. Keys must be 1 or more, because each is turned into the index n - 1.
  std::vector<std::string> lines(numbered.empty() ? 0 : numbered.rbegin()->first);
  for (const auto& [n, text] : numbered) lines[n - 1] = text;
  return lines;
}

struct ParseCase {
  const char* what;
  std::string name;
  std::map<int, std::string> lines;
  bool known;
  std::string user;
  int minutes;
  bool colour;
  bool local;
  std::string baud;
};

class ParseDropFileTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseDropFileTest, TakesWhatTheFormatSays) {
  const ParseCase& c = GetParam();
  krv::DropFileFacts facts = krv::ParseDropFile(c.name, Lines(c.lines));
  EXPECT_EQ(facts.known_format, c.known);
  // For an unknown format no other field is checked.
  if (!c.known) return;
  EXPECT_EQ(facts.user_name, c.user);
  EXPECT_EQ(facts.minutes, c.minutes);
  EXPECT_EQ(facts.colour, c.colour);
  EXPECT_EQ(facts.local, c.local);
  EXPECT_EQ(facts.baud_text, c.baud);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ParseDropFileTest,
    ::testing::Values(
        ParseCase{"door.sys remote", "DOOR.SYS",
                  {{1, "COM2:"}, {2, " 38400 "}, {10, "  john smith "}, {19, "45"}, {20, "GR"}},
                  true, "JOHN SMITH", 45, true, false, "38400"},
        ParseCase{"door.sys local", "DOOR.SYS", {{1, "COM0:"}, {2, "38400"}, {10, "Sam"}, {19, "60"}},
                  true, "SAM", 60, false, true, "Local"},
        ParseCase{"door.sys GR with a space is no colour", "DOOR.SYS",
                  {{1, "COM1:"}, {10, "Ann"}, {19, "10"}, {20, "GR "}}, true, "ANN", 10, false, false, ""},
        ParseCase{"door.sys named in lower case", "door.sys", {{1, "COM0:"}, {10, "ann"}, {19, "5"}},
                  true, "ANN", 5, false, true, "Local"},
        ParseCase{"door.sys com0 in lower case is remote", "DOOR.SYS", {{1, "com0:"}, {2, "2400"}},
                  true, "", 0, false, false, "2400"},
        ParseCase{"empty door.sys: no minutes, no colour, remote", "DOOR.SYS", {}, true, "", 0, false,
                  false, ""},
        ParseCase{"callinfo colour, speed 4", "CALLINFO.BBS",
                  {{1, "mary jones"}, {2, "4"}, {5, "30"}, {6, "COLOR"}, {28, "REMOTE"}}, true,
                  "MARY JONES", 30, true, false, "19200"},
        ParseCase{"callinfo speed 5 on a remote call", "CALLINFO.BBS",
                  {{1, "Bob"}, {2, "5"}, {5, "30"}, {28, "REMOTE"}}, true, "BOB", 30, false, false,
                  "LOCAL"},
        ParseCase{"callinfo speed 9 gives no speed", "CALLINFO.BBS", {{1, "Bob"}, {2, "9"}, {5, "30"}},
                  true, "BOB", 30, false, false, ""},
        ParseCase{"callinfo speed 7", "CALLINFO.BBS", {{2, "7"}}, true, "", 0, false, false, "57400"},
        ParseCase{"callinfo local", "CALLINFO.BBS", {{1, "Bob"}, {2, "3"}, {5, "20"}, {28, "LOCAL"}},
                  true, "BOB", 20, false, true, "Local"},
        ParseCase{"sfdoors local", "SFDOORS.DAT", {{2, "Eve"}, {5, "0"}, {7, "15"}, {9, "TRUE"}}, true,
                  "EVE", 15, true, true, "Local"},
        ParseCase{"sfdoors remote", "SFDOORS.DAT", {{2, "Eve"}, {5, " 2400"}, {7, "15"}, {9, "true"}},
                  true, "EVE", 15, false, false, "2400"},
        ParseCase{"dorinfo remote", "DORINFO1.DEF",
                  {{4, "COM1"}, {5, "2400 BAUD,N,8,1"}, {7, " john "}, {8, "smith"}, {10, "1"}, {12, "50"}},
                  true, "JOHN SMITH", 50, true, false, "2400"},
        ParseCase{"dorinfo local, no colour", "DORINFO3.DEF",
                  {{4, "COM0"}, {5, "0"}, {7, "Sam"}, {8, "Sysop"}, {10, "0"}, {12, "99"}}, true,
                  "SAM SYSOP", 99, false, true, "Local"},
        ParseCase{"dorinfo bare speed is the whole line", "DORINFO1.DEF",
                  {{4, "COM1"}, {5, "57600"}, {7, "a"}, {8, "b"}, {12, "9"}}, true, "A B", 9, true, false,
                  "57600"},
        ParseCase{"door32 telnet caller", "DOOR32.SYS",
                  {{1, "2"}, {2, "7"}, {3, " 57600 "}, {4, "Test BBS 1.0"}, {5, "12"}, {6, " ann lee "},
                   {7, "annie"}, {8, "50"}, {9, "45"}, {10, "1"}, {11, "3"}},
                  true, "ANN LEE", 45, true, false, "57600"},
        ParseCase{"door32 alias when the real name is empty", "DOOR32.SYS",
                  {{1, "2"}, {2, "5"}, {6, "  "}, {7, "zorro"}, {9, "30"}, {10, "0"}}, true, "ZORRO", 30,
                  false, false, ""},
        ParseCase{"door32 type 0 is local, RIP is colour", "door32.sys",
                  {{1, "0"}, {2, "0"}, {3, "0"}, {6, "Sam"}, {9, "60"}, {10, "3"}}, true, "SAM", 60, true,
                  true, "Local"},
        ParseCase{"door32 emulation past MAX is colour too", "DOOR32.SYS",
                  {{1, "1"}, {2, "4"}, {3, "19200"}, {10, "7"}}, true, "", 0, true, false, "19200"},
        ParseCase{"dorinfo named in lower case is no format", "dorinfo1.def", {{7, "a"}}, false, "", 0,
                  false, false, ""},
        ParseCase{"unknown name", "CHAIN.TXT", {{1, "x"}}, false, "", 0, false, false, ""},
        ParseCase{"nonsense minutes stay as written", "DOOR.SYS", {{19, "32699"}}, true, "", 32699,
                  false, false, ""},
        // Replaced before the name is trimmed, so a control byte at either end
        // still shows.
        ParseCase{"control bytes in a name", "DOOR.SYS",
                  {{1, "COM0:"}, {10, "\tx\x1b[2Jjoe\x07 \x7f\x9b\x1a"}, {19, "5"}}, true,
                  "?X?[2JJOE? ???", 5, false, true, "Local"}),
    [](const auto& info) {
      // gtest parameter names may hold only letters, digits and underscores, so every other byte
      // of the description becomes "_".
      std::string name = info.param.what;
      for (char& ch : name)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

TEST(ParseDropFile, CallInfoSpeedCodesOfARemoteCall) {
  const std::string kBaud[] = {"2400", "300", "1200", "9600", "19200", "LOCAL", "38400", "57400", ""};
  for (int code = 0; code <= 8; ++code) {
    krv::DropFileFacts facts =
        krv::ParseDropFile("CALLINFO.BBS", Lines({{2, std::to_string(code)}, {28, "REMOTE"}}));
    EXPECT_EQ(facts.baud_text, kBaud[code]) << "code " << code;
    EXPECT_FALSE(facts.local) << "code " << code;
  }
}

TEST(ParseDropFile, Door32TypeAndHandleChooseTheCallersLine) {
  using L = krv::CallerLine;
  struct Case {
    std::string type, handle;
    bool local;
    L line;
    int handle_number;
    std::string problem;
  };
  // Every problem text ends with one of these two suffixes.
  const std::string kNotAType = ", not 0, 1 or 2";
  const std::string kNotAHandle = ", not a descriptor number";
  // Type 0 is local on the configured port and ignores the handle, even junk. Type 1 is a serial
  // handle and type 2 a telnet socket. Leading zeros and padding are accepted, 0 is a valid
  // handle, and 2147483647 is the largest one taken. Any refusal leaves the line on
  // kConfiguredPort with handle -1 and not local. The quoted value shows non-printing bytes as "?"
  // and stops after 16 characters with "...".
  const Case cases[] = {
      {"0", "", true, L::kConfiguredPort, -1, ""},
      {" 0 ", "junk", true, L::kConfiguredPort, -1, ""},
      {"1", "4", false, L::kSerialHandle, 4, ""},
      {"2", " 7 ", false, L::kTelnetSocket, 7, ""},
      {"02", "0", false, L::kTelnetSocket, 0, ""},
      {"2", "2147483647", false, L::kTelnetSocket, 2147483647, ""},
      {"3", "7", false, L::kConfiguredPort, -1, "Line 1 (connection type) is \"3\"" + kNotAType},
      {"", "7", false, L::kConfiguredPort, -1, "Line 1 (connection type) is empty" + kNotAType},
      {"telnet", "7", false, L::kConfiguredPort, -1, "Line 1 (connection type) is \"telnet\"" + kNotAType},
      {"-2", "7", false, L::kConfiguredPort, -1, "Line 1 (connection type) is \"-2\"" + kNotAType},
      {"2", "", false, L::kConfiguredPort, -1, "Line 2 (handle) is empty" + kNotAHandle},
      {"2", "-1", false, L::kConfiguredPort, -1, "Line 2 (handle) is \"-1\"" + kNotAHandle},
      {"1", "7.5", false, L::kConfiguredPort, -1, "Line 2 (handle) is \"7.5\"" + kNotAHandle},
      {"2", "2147483648", false, L::kConfiguredPort, -1, "Line 2 (handle) is \"2147483648\"" + kNotAHandle},
      {"2", std::string("\x1b[2J\xff\0", 7) + std::string(100, 'x'), false, L::kConfiguredPort, -1,
       "Line 2 (handle) is \"?[2J???xxxxxxxxx...\"" + kNotAHandle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("type '" + c.type + "' handle '" + c.handle + "'");
    krv::DropFileFacts facts = krv::ParseDropFile("DOOR32.SYS", Lines({{1, c.type}, {2, c.handle}}));
    EXPECT_EQ(facts.local, c.local);
    EXPECT_EQ(facts.line, c.line);
    EXPECT_EQ(facts.handle, c.handle_number);
    EXPECT_EQ(facts.line_problem, c.problem);
  }
}

TEST(ParseDropFile, IgnoresEverythingAfterLineSixty) {
  std::vector<std::string> lines(200, "x");
  lines[9] = "Ann";
  krv::DropFileFacts facts = krv::ParseDropFile("DOOR.SYS", lines);
  EXPECT_TRUE(facts.known_format);
  EXPECT_EQ(facts.user_name, "ANN");
}

// ---- reading the file at start-up ------------------------------------------

class ReadDropFileTest : public DoorStartupTest {
 protected:
  // Runs the set-up with a caller expected and this drop file in place.
  bool RunWith(const std::string& file_name, const std::string& bytes,
               std::map<int, std::string> config = {}) {
    // An empty name writes no file, for tests where the drop file is absent or was made another
    // way.
    if (!file_name.empty()) WriteFile(file_name, bytes);
    WriteConfig(StdioConfig(config));
    krv::SetCommandLineText("VEXALORN.CFG");
    return Ends(krv::ReadSessionSetup);
  }
};

TEST_F(ReadDropFileTest, RemoteCallerOpensTheConfiguredPort) {
  // Traced: the fixture's DOOR.SYS gives a remote caller at 38400 in colour, and 45 minutes become
  // 45 * 60 - 5 seconds. Port setting "2/5" opens port 2 with IRQ 5, and the console is started.
  ASSERT_FALSE(RunWith("DOOR.SYS", DoorSys("john smith", 45, true), {{1, "2/5"}}));
  EXPECT_EQ(krv::visit.UserName, "JOHN SMITH");
  EXPECT_EQ(krv::visit.BaudText, "38400");
  EXPECT_EQ(krv::visit.DisplayMode, krv::DisplayMode::kColour);
  EXPECT_FALSE(krv::visit.LocalMode);
  EXPECT_TRUE(krv::visit.LineOpen);
  EXPECT_EQ(krv::visit.SecondsLeft, 45 * 60 - 5);
  ASSERT_TRUE(port_opened.has_value());
  EXPECT_EQ(port_opened->port, 2);
  EXPECT_EQ(port_opened->irq, 5);
  ASSERT_TRUE(console_started.has_value());
}

TEST_F(ReadDropFileTest, CallerOnTheDoorsOwnStdioLeavesTheSysopNoTerminal) {
  // Port setting "0" still counts as opening a port: port 0, with a headless console.
  ASSERT_FALSE(RunWith("DOOR.SYS", DoorSys("ann", 10, true), {{1, "0"}}));
  ASSERT_TRUE(port_opened.has_value());
  EXPECT_EQ(port_opened->port, 0);
  EXPECT_EQ(console_started, krv::ConsoleKind::kHeadless);
}

TEST_F(ReadDropFileTest, LocalCallOpensNoPort) {
  std::string bytes = DoorSys("ann", 10, false);
  bytes.replace(0, 5, "COM0:");
  ASSERT_FALSE(RunWith("DOOR.SYS", bytes));
  EXPECT_TRUE(krv::visit.LocalMode);
  EXPECT_EQ(krv::visit.BaudText, "Local");
  EXPECT_FALSE(krv::visit.LineOpen);
  EXPECT_FALSE(port_opened.has_value());
}

TEST_F(ReadDropFileTest, AnyLineEndsAndAnyNameCase) {
  struct Case {
    std::string file_name, bytes;
  };
  std::string crlf = DoorSys("Ann Lee", 20, true);
  // Splits the CR LF file at each CR LF and rejoins the pieces with the other line end; any text
  // after the last CR LF would be dropped.
  auto with_ends = [&](const std::string& end) {
    std::string out;
    for (std::size_t at = 0, next; (next = crlf.find("\r\n", at)) != std::string::npos; at = next + 2)
      out += crlf.substr(at, next - at) + end;
    return out;
  };
  for (const Case& c : {Case{"DOOR.SYS", crlf}, Case{"DOOR.SYS", with_ends("\n")},
                        Case{"DOOR.SYS", with_ends("\r")}, Case{"door.sys", crlf},
                        Case{"Door.Sys", with_ends("\n")}}) {
    SCOPED_TRACE(c.file_name + " " + std::to_string(c.bytes.size()));
    // All three spellings are removed, even as directories, so a file left by an earlier case
    // cannot satisfy a later case's lookup.
    std::filesystem::remove_all(dir + "/DOOR.SYS");
    std::filesystem::remove_all(dir + "/door.sys");
    std::filesystem::remove_all(dir + "/Door.Sys");
    krv::ResetVisitState();
    krv::ResetDoorState();
    // The record of an opened port is cleared so each case has to open the port itself.
    port_opened.reset();
    ASSERT_FALSE(RunWith(c.file_name, c.bytes));
    EXPECT_EQ(krv::visit.UserName, "ANN LEE");
    EXPECT_EQ(krv::visit.SecondsLeft, 20 * 60 - 5);
    EXPECT_EQ(krv::visit.DisplayMode, krv::DisplayMode::kColour);
    EXPECT_TRUE(port_opened.has_value());
  }
}

TEST_F(ReadDropFileTest, BlankLinesLongFilesAndJunkNeverFail) {
  // None of these files may stop start-up. Blank lines, a file with a 5000-byte line and 500 extra
  // lines, 4096 bytes of a fixed pattern and an empty file all go on. The pattern steps by the odd
  // number 37 modulo 256, so it runs through every byte value.
  std::string blank_lines(100, '\n');
  std::string long_file = DoorSys("ann", 30, true) + std::string(5000, 'x') + "\r\n";
  for (int i = 0; i < 500; ++i) long_file += "more\r\n";
  std::string junk;
  for (int i = 0; i < 4096; ++i) junk.push_back(static_cast<char>((i * 37 + 11) % 256));
  for (const std::string& bytes : {blank_lines, long_file, junk, std::string()}) {
    krv::ResetVisitState();
    krv::ResetDoorState();
    EXPECT_FALSE(RunWith("DOOR.SYS", bytes));
    // Whatever the file holds, the time left never goes above the 99-minute cap.
    EXPECT_LE(krv::visit.SecondsLeft, 99 * 60 - 5);
  }
}

TEST_F(ReadDropFileTest, DorinfoWithABareSpeedStartsTheVisit) {
  ASSERT_FALSE(RunWith(
      "DORINFO1.DEF",
      "BBS\r\nSam\r\nSysop\r\nCOM1\r\n57600\r\n0\r\nann\r\nlee\r\nx\r\n1\r\n0\r\n30\r\n",
      {{5, "DORINFO1.DEF"}}));
  EXPECT_EQ(krv::visit.BaudText, "57600");
  EXPECT_EQ(krv::visit.UserName, "ANN LEE");
  EXPECT_TRUE(port_opened.has_value());
}

TEST_F(ReadDropFileTest, NonsenseMinutesAreCutTo99) {
  // Minutes above 99 are cut at start-up, although ParseDropFile keeps 32699 as written.
  for (int minutes : {120, 546, 32699}) {
    krv::ResetVisitState();
    krv::ResetDoorState();
    ASSERT_FALSE(RunWith("DOOR.SYS", DoorSys("ann", minutes, true)));
    EXPECT_EQ(krv::visit.SecondsLeft, 99 * 60 - 5) << minutes;
  }
}

// Start-up failures are the sysop's business only: a message on the local
// screen, nothing to the caller, no log entry; the error file keeps a line.
struct DropFailure {
  const char* what;
  std::string config_name;   // configuration line 5
  std::string file_on_disk;  // name written ("" none)
  std::string bytes;
  std::vector<std::string> message;
};

class DropFileFailureTest : public ReadDropFileTest,
                            public ::testing::WithParamInterface<DropFailure> {};

TEST_P(DropFileFailureTest, EndsWithTheSysopsMessage) {
  const DropFailure& c = GetParam();
  ASSERT_TRUE(RunWith(c.file_on_disk, c.bytes, {{5, c.config_name}}));
  // Finds the first message line anywhere in the 25 screen rows. The message's later lines must
  // follow directly below it.
  int row = 0;
  for (int r = 1; r <= 25 && row == 0; ++r)
    if (LocalRow(r) == c.message[0]) row = r;
  ASSERT_NE(row, 0) << "no \"" << c.message[0] << "\" on the local screen";
  for (std::size_t i = 1; i < c.message.size(); ++i) EXPECT_EQ(LocalRow(row + int(i)), c.message[i]);
  // After a failure, nothing reaches the caller, no port is open, no log entry exists, and the
  // error file has a line.
  EXPECT_EQ(TakeSent(), "");
  EXPECT_FALSE(port_opened.has_value());
  EXPECT_FALSE(std::filesystem::exists("VEXALORN.LOG"));
  EXPECT_NE(ReadFile("VEXALORN.ERR").find("Vexa-Lorn ERROR "), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DropFileFailureTest,
    ::testing::Values(
        DropFailure{"missing", "DOOR.SYS", "", "",
                    {"Error Occured Opening DOOR.SYS file...",
                     "Reason For Error 'File Not Found'. Check Path & Name."}},
        DropFailure{"unknown_format", "CHAIN.TXT", "CHAIN.TXT", "x\r\n",
                    {"Invalid BBS Caller Information File Used...",
                     "Line 5, Drop file name: CHAIN.TXT"}},
        DropFailure{"lower_case_dorinfo", "dorinfo1.def", "dorinfo1.def", "x\r\n",
                    {"Invalid BBS Caller Information File Used..."}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(ReadDropFileTest, DirectoryInPlaceOfTheFileCannotBeOpened) {
  // A directory has the drop file's name, and the empty name in RunWith writes no file over it, so
  // opening must fail.
  std::filesystem::create_directory(dir + "/DOOR.SYS");
  ASSERT_TRUE(RunWith("", ""));
  EXPECT_TRUE(LocalScreenHas("Error Occured Opening DOOR.SYS file..."));
  EXPECT_EQ(TakeSent(), "");
}

// ---- DOOR32.SYS: the line handed over by descriptor --------------------------

// DOOR32.SYS for ANN LEE with 30 minutes in colour, from its first two lines.
std::string Door32(const std::string& type, const std::string& handle) {
  return type + "\r\n" + handle + "\r\n57600\r\nTest BBS 1.0\r\n12\r\nAnn Lee\r\nannie\r\n" +
         "50\r\n30\r\n1\r\n2\r\n";
}

// Whatever is waiting on `fd` (a pipe or a socket) now.
std::string Waiting(int fd) {
  std::string got;
  char buf[256];
  // A zero timeout means the loop never blocks. It reads until nothing is waiting, or read reports
  // an end or an error.
  for (pollfd p{fd, POLLIN, 0}; poll(&p, 1, 0) > 0 && (p.revents & POLLIN);) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) break;
    got.append(buf, std::size_t(n));
  }
  return got;
}

class Door32StartupTest : public ReadDropFileTest {
 protected:
  void SetUp() override {
    ReadDropFileTest::SetUp();
    // With the opener set to nullptr, the DOOR32.SYS handle is really taken over instead of being
    // recorded by the fixture.
    krv::UseLineOpener(nullptr);  // the real take-over of the descriptor
  }
  void TearDown() override {
    // The door's line is put back before its descriptor goes.
    ReadDropFileTest::TearDown();
    for (int fd : fds) close(fd);
  }
  int Keep(int fd) {
    // Records the descriptor so TearDown closes it.
    fds.push_back(fd);
    return fd;
  }
  // {reading end, writing end} of a pipe or of a socket pair of `type`,
  // closed at the end of the test.
  std::pair<int, int> KeptPair(int socket_type = 0) {
    int ends[2] = {-1, -1};
    // A socket_type of 0 makes a pipe, whose ends[0] can only be read. A socket pair is two-way,
    // so either end can be handed to the door.
    EXPECT_EQ(socket_type ? socketpair(AF_UNIX, socket_type, 0, ends) : pipe(ends), 0);
    return {Keep(ends[0]), Keep(ends[1])};
  }
  bool RunDoor32(const std::string& bytes) {
    return RunWith("DOOR32.SYS", bytes, {{1, "2/3"}, {5, "DOOR32.SYS"}});
  }
  std::vector<int> fds;
};

TEST_F(Door32StartupTest, TelnetSocketIsTheCallersLineWhateverLineOneSays) {
  auto [door, caller] = KeptPair(SOCK_STREAM);
  ASSERT_FALSE(RunDoor32(Door32("2", std::to_string(door))));
  EXPECT_FALSE(port_opened.has_value()) << "configuration line 1 is not used";
  EXPECT_EQ(krv::visit.UserName, "ANN LEE");
  EXPECT_EQ(krv::visit.BaudText, "57600");
  EXPECT_EQ(krv::visit.DisplayMode, krv::DisplayMode::kColour);
  EXPECT_EQ(krv::visit.SecondsLeft, 30 * 60 - 5);
  EXPECT_FALSE(krv::visit.LocalMode);
  EXPECT_TRUE(krv::visit.LineOpen);
  ASSERT_NE(dynamic_cast<krv::TelnetConnection*>(krv::CurrentConnection()), nullptr);
  // Telnet sends a 0xFF data byte twice. Seeing it doubled at the caller's end shows the door
  // wrote through its telnet connection, not straight to the socket.
  krv::SendString("ok\xff");
  EXPECT_EQ(Waiting(caller), "ok\xff\xff");
}

TEST_F(Door32StartupTest, SerialHandleIsTheCallersLineAndTypeZeroIsLocal) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  Keep(master);
  Keep(slave);
  // The slave's terminal modes and file flags are saved before the door takes it, to compare after
  // Close.
  termios found{};
  ASSERT_EQ(tcgetattr(slave, &found), 0);
  const int flags_found = fcntl(slave, F_GETFL);
  ASSERT_FALSE(RunDoor32(Door32("1", std::to_string(slave))));
  EXPECT_FALSE(port_opened.has_value());
  EXPECT_NE(dynamic_cast<krv::SerialConnection*>(krv::CurrentConnection()), nullptr);
  EXPECT_TRUE(krv::visit.LineOpen);
  // The BBS shares the open line: it gets it back as it was.
  krv::CurrentConnection()->Close();
  termios left{};
  ASSERT_EQ(tcgetattr(slave, &left), 0);
  EXPECT_EQ(left.c_lflag, found.c_lflag);
  EXPECT_EQ(left.c_iflag, found.c_iflag);
  EXPECT_EQ(fcntl(slave, F_GETFL), flags_found);

  krv::ResetVisitState();
  krv::ResetDoorState();
  // A second run with type 0 is local and ignores its handle text, so no line is opened.
  ASSERT_FALSE(RunDoor32(Door32("0", "whatever")));
  EXPECT_TRUE(krv::visit.LocalMode);
  EXPECT_EQ(krv::visit.BaudText, "Local");
  EXPECT_FALSE(krv::visit.LineOpen);
}

// A handle the door cannot use stops the start-up with the sysop's message
// naming it, and nothing is written to whatever the number stands for.
TEST_F(Door32StartupTest, UnusableTypeOrHandleIsAClearStartUpError) {
  // written returns whatever reached the far end of the descriptor or the file. By default it
  // returns nothing, for descriptors with nothing to read back.
  struct Setup {
    std::string file;
    std::string reason;
    std::function<std::string()> written = [] { return std::string(); };
  };
  struct Case {
    const char* what;
    std::function<Setup()> make;
  };
  auto number = [](int fd) { return std::to_string(fd); };
  auto handle = [](int fd) { return "Handle " + std::to_string(fd) + " is "; };
  // Each case builds its descriptors only when run, after the state reset. Its checks then see
  // only its own setup.
  const std::vector<Case> cases = {
      {"type out of range", [] { return Setup{Door32("3", "5"), "Line 1 (connection type) is \"3\", not 0, 1 or 2."}; }},
      {"only the type line", [] { return Setup{"2\r\n", "Line 2 (handle) is empty, not a descriptor number."}; }},
      {"binary junk",
       [] { return Setup{std::string("\xfe\x01\x1b[2J\r\n\xff\xff", 10), "Line 1 (connection type) is \"???[2J\", not 0, 1 or 2."}; }},
      {"a 10 MB file",
       [] { return Setup{"2\r\n" + std::string(10 << 20, '9') + "\r\n",
                         "Line 2 (handle) is \"9999999999999999...\", not a descriptor number."}; }},
      {"closed handle",
       [&] {
         // dup gives a number that is free at that moment, and closing it leaves that number
         // pointing at nothing open.
         int fd = dup(STDERR_FILENO);
         close(fd);
         return Setup{Door32("2", number(fd)), handle(fd) + "not open."};
       }},
      {"pipe",
       [&] {
         auto [r, w] = KeptPair();
         // r is copied through an init-capture because a lambda cannot capture a structured
         // binding by name before C++20.
         return Setup{Door32("2", number(w)), handle(w) + "a pipe, not a connected socket.",
                      [r = r] { return Waiting(r); }};
       }},
      {"regular file",
       [&] {
         // A real file is handed over as the handle. Reading it back afterwards shows the door
         // wrote nothing into it.
         int fd = Keep(open("BYSTANDER.DAT", O_RDWR | O_CREAT, 0600));
         return Setup{Door32("2", number(fd)), handle(fd) + "a regular file, not a connected socket.",
                      [] { return ReadFile("BYSTANDER.DAT"); }};
       }},
      {"listening socket",
       [&] {
         int fd = Keep(socket(AF_INET, SOCK_STREAM, 0));
         sockaddr_in at{};
         at.sin_family = AF_INET;
         at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
         EXPECT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
         EXPECT_EQ(listen(fd, 1), 0);
         return Setup{Door32("2", number(fd)), handle(fd) + "a listening socket, not a connected one."};
       }},
      {"socket never connected",
       [&] {
         int fd = Keep(socket(AF_INET, SOCK_STREAM, 0));
         return Setup{Door32("2", number(fd)), handle(fd) + "a socket that is not connected."};
       }},
      {"datagram socket",
       [&] {
         // A datagram socket pair is connected but not a stream. Anything the door sent would wait
         // on peer.
         auto [peer, named] = KeptPair(SOCK_DGRAM);
         return Setup{Door32("2", number(named)), handle(named) + "a socket, but not a stream socket.",
                      [peer = peer] { return Waiting(peer); }};
       }},
      {"serial line on a pipe",
       [&] {
         auto [r, w] = KeptPair();
         // Type 1 with a pipe is refused because a serial line must be a terminal.
         return Setup{Door32("1", number(w)), handle(w) + "a pipe, not a terminal (serial line).",
                      [r = r] { return Waiting(r); }};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    krv::ResetVisitState();
    krv::ResetDoorState();
    Setup setup = c.make();
    // For every case, start-up stops with the same first and third rows. Only the reason row
    // changes, and nothing is written to the descriptor or sent, and the line is not open.
    ASSERT_TRUE(RunDoor32(setup.file));
    EXPECT_EQ(LocalRow(1), "Error Occured Opening The Caller's Line From DOOR32.SYS...");
    EXPECT_EQ(LocalRow(2), setup.reason);
    EXPECT_EQ(LocalRow(3), "Check the door's set-up in your BBS.");
    EXPECT_EQ(setup.written(), "");
    EXPECT_EQ(TakeSent(), "");
    EXPECT_FALSE(krv::visit.LineOpen);
  }
}

}  // namespace
