// Telnet on a socket the BBS hands over: what the caller typed comes out
// clean, the door's 0xFF goes out doubled, unwanted options are refused, and
// nothing a client sends can make the door hold more than a little.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "krv_lib/platform/telnet.h"
#include "krv_lib/platform/telnet_connection.h"
#include "krv_lib/platform/wait.h"
#include "support/platform/line_keys.h"

namespace krv {
namespace {

const std::string IAC = "\xff", SE = "\xf0", SB = "\xfa", WILL = "\xfb", WONT = "\xfc",
                  DO = "\xfd", DONT = "\xfe";
const std::string kEcho = "\x01", kSga = "\x03", kStatus = "\x05", kTimingMark = "\x06",
                  kTtype = "\x18", kNaws = "\x1f", kLinemode = "\x22";

struct DecodeCase {
  const char* what;
  std::string wire;
  std::string data;
  std::string replies;
};

const std::vector<DecodeCase>& DecodeCases() {
  static const std::vector<DecodeCase> cases = {
      {"plain keys pass", "ab\r\n", "ab\r\n", ""},
      {"IAC IAC is one 0xFF", "a" + IAC + IAC + "b", "a\xff" "b", ""},
      {"window size subnegotiation is dropped",
       "x" + IAC + SB + kNaws + std::string("\0\x50\0\x19", 4) + IAC + SE + "y", "xy", ""},
      {"a 0xFF inside a subnegotiation does not end it",
       IAC + SB + kNaws + "\x01" + IAC + IAC + "\x02" + IAC + SE + "k", "k", ""},
      {"a command cutting a subnegotiation short still counts",
       IAC + SB + kTtype + "VT" + IAC + DO + kStatus + "k", "k", IAC + WONT + kStatus},
      {"NOP, go-ahead, are-you-there and a stray SE carry nothing",
       "a" + IAC + "\xf1" + IAC + "\xf9" + IAC + "\xf6" + IAC + SE + "b", "ab", ""},
      {"late answers to the BBS's own requests are not answered",
       IAC + DO + kEcho + IAC + DO + kSga + IAC + WILL + kSga + IAC + WILL + kTtype + IAC + WILL +
           kNaws + "k",
       "k", ""},
      {"an option the door cannot do is refused",
       IAC + DO + kTimingMark + IAC + DO + kLinemode, "", IAC + WONT + kTimingMark + IAC + WONT + kLinemode},
      {"an option the client offers that the door has no use for is refused",
       IAC + WILL + kEcho + IAC + WILL + kLinemode, "", IAC + DONT + kEcho + IAC + DONT + kLinemode},
      {"switching off is acknowledged once, then quiet",
       IAC + DONT + kEcho + IAC + DONT + kEcho + IAC + WONT + kNaws + IAC + WONT + kNaws, "",
       IAC + WONT + kEcho + IAC + DONT + kNaws},
      {"switching back on is agreed",
       IAC + DONT + kSga + IAC + DO + kSga + IAC + WONT + kTtype + IAC + WILL + kTtype, "",
       IAC + WONT + kSga + IAC + WILL + kSga + IAC + DONT + kTtype + IAC + DO + kTtype},
      {"Enter as CR NUL and CR LF is left to the key logic", "\r" + std::string(1, '\0') + "\r\n",
       std::string("\r\0\r\n", 4), ""},
  };
  return cases;
}

TEST(TelnetDecoder, TakesCommandsOutAndAnswersOnlyWhatNeedsAnswering) {
  for (const DecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.what);
    TelnetDecoder whole;
    std::string data;
    whole.Decode(c.wire, data);
    EXPECT_EQ(data, c.data);
    EXPECT_EQ(whole.replies(), c.replies);

    // The same bytes one read at a time: a command split anywhere.
    TelnetDecoder split;
    std::string split_data;
    for (char ch : c.wire) split.Decode(std::string_view(&ch, 1), split_data);
    EXPECT_EQ(split_data, c.data);
    EXPECT_EQ(split.replies(), c.replies);
  }
}

TEST(TelnetDecoder, FloodsAndEndlessSubnegotiationsHoldNothing) {
  TelnetDecoder decoder;
  std::string data;
  std::string requests;
  for (int i = 0; i < 100000; ++i) requests += IAC + DO + kTimingMark + IAC + WILL + kLinemode;
  decoder.Decode(requests, data);
  EXPECT_EQ(data, "");
  EXPECT_LE(decoder.replies().size(), TelnetDecoder::kMaxReplyBytes);
  EXPECT_EQ(decoder.replies().substr(0, 6), IAC + WONT + kTimingMark + IAC + DONT + kLinemode);

  decoder.Decode(IAC + SB + kTtype, data);
  const std::string chunk(1 << 20, 'x');
  for (int mb = 0; mb < 10; ++mb) decoder.Decode(chunk, data);
  EXPECT_EQ(data, "") << "a subnegotiation's bytes are never the caller's keys";
  decoder.Decode(IAC + SE + "ok", data);
  EXPECT_EQ(data, "ok") << "keys resume once the subnegotiation ends";
}

TEST(TelnetEscape, DoublesEveryIacAndNothingElse) {
  EXPECT_EQ(TelnetEscape(""), "");
  EXPECT_EQ(TelnetEscape("\x1b[1;31mA\r\n"), "\x1b[1;31mA\r\n");
  EXPECT_EQ(TelnetEscape("\xff"), "\xff\xff");
  EXPECT_EQ(TelnetEscape("a\xff\xff" "b\xfe"), "a\xff\xff\xff\xff" "b\xfe");
}

// ---- the connection on a real socket ----------------------------------------

class TelnetLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallSignalHandlers();
    ClearHangupSignal();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, s_), 0);
    door_ = s_[0];
    caller_ = s_[1];
  }
  void TearDown() override {
    if (door_ >= 0) close(door_);
    if (caller_ >= 0) close(caller_);
  }
  void CallerSends(const std::string& bytes) {
    ASSERT_EQ(write(caller_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What reaches the caller within `seconds` (or once `enough` bytes came).
  std::string CallerGets(double seconds = 0.2, std::size_t enough = SIZE_MAX) {
    std::string got;
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until && got.size() < enough) {
      pollfd p{caller_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      char buf[4096];
      ssize_t n = read(caller_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<std::size_t>(n));
    }
    return got;
  }
  int s_[2] = {-1, -1};
  int door_ = -1;
  int caller_ = -1;
};

TEST_F(TelnetLineTest, KeysArriveCleanAndEnterAndBackspaceAsOnStdio) {
  TelnetConnection line(door_);
  // A key split from its command across two reads, Enter as CR NUL, DEL.
  CallerSends("a" + IAC);
  EXPECT_EQ(KeysFromLine(line, 1), "a");
  CallerSends(WILL + kNaws + IAC + SB + kNaws + std::string("\0\x50\0\x18", 4) + IAC + SE + "\r" +
              std::string(1, '\0') + "\x7f" + IAC + IAC + "\x1b[D");
  EXPECT_EQ(KeysFromLine(line, 6), "\r\b\xff\x1b[D");
  EXPECT_EQ(CallerGets(), "") << "nothing to answer";
}

TEST_F(TelnetLineTest, DoorsBytesGoOutEscapedAndRefusalsNeverCutIntoThem) {
  TelnetConnection line(door_);
  line.Send("\x1b[1;1H\xff=\xff");
  EXPECT_EQ(CallerGets(), "\x1b[1;1H\xff\xff=\xff\xff");

  // A refusal owed while the door is quiet goes out at once...
  CallerSends(IAC + DO + kStatus);
  EXPECT_FALSE(line.DataWaiting());
  EXPECT_EQ(CallerGets(), IAC + WONT + kStatus);

  // ...and one owed while the door's output cannot leave waits for the end
  // of the send, whole.
  int small = 4096;
  setsockopt(caller_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
  setsockopt(door_, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
  const std::string screen(200000, '\xff');
  const std::string expected = TelnetEscape(screen) + IAC + WONT + kTimingMark + "!";
  std::string got;
  std::thread reader([&] {
    // The request arrives while the door is stuck in its send.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    CallerSends(IAC + DO + kTimingMark);
    got = CallerGets(2.0, expected.size());
  });
  line.Send(screen);
  line.Send("!");
  reader.join();
  EXPECT_TRUE(got == expected) << got.size() << " bytes, the answer at "
                               << got.find(IAC + WONT + kTimingMark) << " of " << expected.size();
}

TEST_F(TelnetLineTest, TheSocketGoesBackToTheBbsAsFound) {
  const int flags_before = fcntl(door_, F_GETFL);
  {
    TelnetConnection line(door_);
    EXPECT_TRUE(fcntl(door_, F_GETFL) & O_NONBLOCK);
    EXPECT_FALSE(line.CarrierLost());
    line.Close();
  }
  EXPECT_EQ(fcntl(door_, F_GETFL), flags_before);
  ASSERT_EQ(write(door_, "back", 4), 4);
  EXPECT_EQ(CallerGets(), "back") << "the BBS still has its caller";
}

// A connected TCP pair on the loopback: {door's end, caller's end}.
std::pair<int, int> TcpPair() {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof at;
  EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&at), size), 0);
  EXPECT_EQ(listen(listener, 1), 0);
  EXPECT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&at), &size), 0);
  int caller = socket(AF_INET, SOCK_STREAM, 0);
  EXPECT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&at), size), 0);
  int door = accept(listener, nullptr, nullptr);
  close(listener);
  return {door, caller};
}

TEST(TelnetLine, CallerClosingOrResettingIsCarrierLostAndSendsNeverWait) {
  InstallSignalHandlers();
  for (bool reset : {false, true}) {
    SCOPED_TRACE(reset ? "connection reset" : "connection closed");
    auto [door, caller] = TcpPair();
    TelnetConnection line(door);
    EXPECT_FALSE(line.CarrierLost());
    if (reset) {
      linger abort_now{1, 0};
      setsockopt(caller, SOL_SOCKET, SO_LINGER, &abort_now, sizeof abort_now);
    }
    close(caller);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(line.DataWaiting());
    EXPECT_TRUE(line.CarrierLost());
    auto start = std::chrono::steady_clock::now();
    line.Send(std::string(4 << 20, 'x'));
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(), 0.5);
    line.Close();
    close(door);
  }
}

}  // namespace
}  // namespace krv
