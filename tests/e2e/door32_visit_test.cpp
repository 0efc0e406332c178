// A caller handed over the way many boards do it: DOOR32.SYS names a telnet
// socket the door inherits. The caller's client talks telnet on it while the
// door plays a hand, and hanging up ends the visit as on stdin/stdout.
#include <gtest/gtest.h>

#include <string>

#include "krv_lib/platform/telnet.h"
#include "support/door/door_dir.h"
#include "support/e2e/door_process.h"
#include "support/e2e/typing.h"
#include "support/e2e/visit.h"
#include "support/platform/processes.h"
#include "vexalorn/scores/player_file.h"

namespace {

using e2e::Explain;

const std::string IAC = "\xff", SB = "\xfa", SE = "\xf0", WILL = "\xfb", WONT = "\xfc", DO = "\xfd",
                  NOP = "\xf1";
const std::string kEcho = "\x01", kSga = "\x03", kTimingMark = "\x06", kTtype = "\x18",
                  kNaws = "\x1f", kLinemode = "\x22";
const std::string kNul(1, '\0');

// The descriptor number the door inherits the caller's socket as.
constexpr int kHandle = 5;

std::string Door32Sys(const std::string& type, const std::string& handle) {
  return type + "\r\n" + handle + "\r\n57600\r\nTest BBS 1.0\r\n12\r\nJohn Smith\r\njohnny\r\n" +
         "50\r\n60\r\n1\r\n1\r\n";
}

// The door's bytes as the caller's client takes them: telnet data only.
std::string TelnetData(const std::string& wire) {
  krv::TelnetDecoder client;
  std::string data;
  client.Decode(wire, data);
  return data;
}

TEST(Door32Visit, TelnetCallerPlaysAHandAndHangsUp) {
  DoorDir dir(StdioConfig({{5, "DOOR32.SYS"}}));
  dir.Write("DOOR32.SYS", Door32Sys("2", std::to_string(kHandle)));
  dir.Write("VEXALORN.ANS", "\x1b[1;1HWelcome \xff\xff to the tree\x1a");
  DoorProcessOptions options = e2e::CallerOptions(dir);
  options.caller_socket_fd = kHandle;
  DoorProcess door(options);
  // The client's late answers to what the BBS negotiated.
  door.Send(IAC + DO + kEcho + IAC + DO + kSga + IAC + WILL + kNaws + IAC + SB + kNaws +
            std::string("\0\x50\0\x19", 4) + IAC + SE);
  ASSERT_TRUE(e2e::ReachMenu(door, true)) << Explain(door);

  // Every 0xFF of the opening screen went out doubled; nothing else the door
  // sent is a telnet command (it answered nothing and asked nothing).
  EXPECT_NE(TelnetData(door.output()).find("Welcome \xff\xff to the tree"), std::string::npos);
  EXPECT_EQ(krv::TelnetEscape(TelnetData(door.output())), door.output());

  // A request the door cannot honour is refused.
  door.Send(IAC + DO + kTimingMark);
  EXPECT_TRUE(door.WaitFor([&](const CallerScreen&) {
    return door.output().find(IAC + WONT + kTimingMark) != std::string::npos;
  }, 2));

  // After a flood of requests and a long subnegotiation (bench_telnet_flood
  // measures what they cost) the door still answers the next key.
  std::string requests;
  for (int i = 0; i < 1000; ++i) requests += IAC + DO + kTimingMark + IAC + WILL + kLinemode;
  door.Send(requests);
  door.Send(IAC + SB + kTtype + std::string(1 << 20, 'x') + IAC + SE);
  door.Drain(0.2);

  ASSERT_TRUE(PressFor(door, "1", "] - Play Card")) << Explain(door);
  // Enter as telnet sends it turns a stock card.
  const std::string stock = door.screen().Text(21, 9, 2);
  ASSERT_TRUE(Press(door, "\r" + kNul, [&](const CallerScreen& s) { return s.Text(21, 9, 2) != stock; }))
      << Explain(door);
  const int k = e2e::FindPlayableBottomCard(door);
  ASSERT_GE(k, 0) << "no bottom-row card fitted any stock card\n" << Explain(door);
  for (int step = 1; step <= k; ++step) {
    // Right arrow, with a command in the middle of it.
    ASSERT_TRUE(Press(door, "\x1b[" + IAC + NOP + "C", [&](const CallerScreen& s) {
      return s.Text(e2e::kBottomRow, e2e::BottomCardCol(step) - 1, 1) == ">";
    })) << Explain(door);
  }
  ASSERT_TRUE(Press(door, " ", [](const CallerScreen& s) {
    return s.Text(11, 14, 16) == std::string(13, ' ') + "100";
  })) << Explain(door);

  WaitUntilQuiet(door);
  const double start = MonotonicSeconds();
  door.HangUp();
  EXPECT_EQ(door.WaitExit(2.0), 0) << Explain(door);
  EXPECT_LT(MonotonicSeconds() - start, 2.0);
  EXPECT_EQ(e2e::LastLogLine(dir), "OUT: 12:00 Carrier Dropped");
  const std::string log = dir.Read("VEXALORN.LOG");
  EXPECT_NE(log.find("IN: JOHN SMITH 12:00 12-12-2026 57600 Color"), std::string::npos) << log;
  const vl::PlayerRecord record = vl::DecodePlayerRecord(dir.Read("VEXALORN.DAT"));
  EXPECT_EQ(record.ScoreTotal, 100);
}

TEST(Door32Visit, AHandleThatIsNoSocketStopsTheDoorWithoutWritingToIt) {
  // Handle 1 is the door's stdout, a pipe here: a BBS set-up error.
  DoorDir dir(StdioConfig({{5, "DOOR32.SYS"}}));
  dir.Write("DOOR32.SYS", Door32Sys("2", "1"));
  DoorProcess door(e2e::CallerOptions(dir));
  EXPECT_EQ(door.WaitExit(5), 0);
  EXPECT_EQ(door.output(), "") << "nothing may reach the descriptor named";
  EXPECT_NE(door.errors().find("Handle 1 is a pipe, not a connected socket."), std::string::npos)
      << door.errors();
  EXPECT_FALSE(dir.Exists("VEXALORN.LOG"));
}

}  // namespace
