// The caller's real lines: the door's stdin/stdout over a pty, pipes or a
// socket, and a serial device (a pty standing in for it).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "krv_lib/platform/caller_connections.h"
#include "krv_lib/platform/connection.h"
#include "krv_lib/platform/error_hook.h"
#include "krv_lib/platform/serial_connection.h"
#include "krv_lib/platform/stdio_connection.h"
#include "krv_lib/platform/wait.h"
#include "support/platform/files.h"
#include "support/platform/line_keys.h"
#include "support/platform/pty.h"

namespace krv {
namespace {

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Whatever arrives on `fd` within `seconds`.
std::string Collect(int fd, double seconds) {
  // The poll timeout is the time left in milliseconds plus one. That way a remainder under a
  // millisecond still waits rather than busy-polling at zero. A poll timeout or error loops back
  // to recheck the deadline, while end of file or a read error ends the collection.
  std::string got;
  auto start = std::chrono::steady_clock::now();
  for (;;) {
    double left = seconds - SecondsSince(start);
    if (left <= 0) return got;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
    char buf[256];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return got;
    got.append(buf, static_cast<std::size_t>(n));
  }
}

// Two settings count as equal when the flag words, both speeds and every control character match.
bool SameTermios(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b) && std::equal(a.c_cc, a.c_cc + NCCS, b.c_cc);
}

// A failed read of the settings is reported without stopping the test, and a zeroed structure is
// returned.
termios TermiosOf(int fd) {
  termios t{};
  EXPECT_EQ(tcgetattr(fd, &t), 0);
  return t;
}

class LineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InstallSignalHandlers();  // SIGPIPE ignored, SIGHUP noted, as in the door
    // Any SIGHUP noted by an earlier test is cleared so that it cannot make this test's line
    // report a lost carrier.
    ClearHangupSignal();
  }
  void TearDown() override {
    ClearHangupSignal();
    // The hook is removed so that a lambda capturing one test's locals is never called after that
    // test ends.
    InstallErrorHook(nullptr);
    for (int fd : fds) close(fd);
  }
  // Keeps the descriptors for closing at the end of the test.
  void Keep(std::initializer_list<int> more) { fds.insert(fds.end(), more); }
  std::vector<int> fds;
};

TEST_F(LineTest, StdioTerminalIsRawWhileOpenAndPutBackOnClose) {
  Pty pty;
  const termios before = TermiosOf(pty.slave);
  const int flags_before = fcntl(pty.slave, F_GETFL);
  // The pty must start out canonical, or the raw-mode checks below would prove nothing.
  ASSERT_TRUE(before.c_lflag & ICANON);

  // Opening the connection makes the terminal raw. That means no line editing, echo, signals or CR
  // translation, no kernel XON/XOFF, 8-bit characters, no output processing, and non-blocking
  // reads.
  StdioConnection line(pty.slave, pty.slave);
  termios raw = TermiosOf(pty.slave);
  EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(raw.c_iflag & (ICRNL | INLCR | IXON | ISTRIP), 0u);
  EXPECT_EQ(raw.c_oflag & OPOST, 0u);
  EXPECT_EQ(raw.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_TRUE(fcntl(pty.slave, F_GETFL) & O_NONBLOCK);
  // A quiet raw terminal must read as "nothing yet", never as a hang-up.
  EXPECT_FALSE(line.DataWaiting());
  EXPECT_FALSE(line.CarrierLost());

  line.Close();
  // Close puts back both the terminal settings and the file status flags saved at open.
  EXPECT_TRUE(SameTermios(TermiosOf(pty.slave), before));
  EXPECT_EQ(fcntl(pty.slave, F_GETFL), flags_before);
  EXPECT_FALSE(line.CarrierLost()) << "a closed line reports no carrier loss";
}

TEST_F(LineTest, StdioTerminalIsPutBackWhenTheProcessEndsWithoutClose) {
  struct Case {
    const char* name;
    void (*end)();
    int signal;
  };
  const std::vector<Case> cases = {
      {"exit", [] { exit(0); }, 0},
      {"abort", [] { abort(); }, SIGABRT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Pty pty;
    const termios before = TermiosOf(pty.slave);
    const int flags_before = fcntl(pty.slave, F_GETFL);
    pid_t pid = fork();
    if (pid == 0) {
      // Core dumps are turned off so that the abort case leaves no core file.
      rlimit no_core{0, 0};
      setrlimit(RLIMIT_CORE, &no_core);
      // Never closed, but held where the leak checker still finds it.
      [[maybe_unused]] static auto* never_closed = new StdioConnection(pty.slave, pty.slave);
      c.end();
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A normal exit maps to 0, which matches the exit case's expected signal.
    EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, c.signal);
    EXPECT_TRUE(SameTermios(TermiosOf(pty.slave), before));
    EXPECT_EQ(fcntl(pty.slave, F_GETFL), flags_before);
  }
}

TEST_F(LineTest, StdioTerminalPassesBytesThroughUntouched) {
  Pty pty;
  StdioConnection line(pty.slave, pty.slave);
  // Flow control taken out, Enter and DEL normalised, nothing echoed.
  ASSERT_EQ(write(pty.master, "a\x13" "b\r\n\x11\x7f", 7), 7);
  EXPECT_EQ(KeysFromLine(line, 4), "ab\r\b");
  line.Send("x\ny\xb3");
  // With output processing off, "\n" goes out as it is and is not expanded.
  EXPECT_EQ(Collect(pty.master, 0.2), "x\ny\xb3");

  ASSERT_EQ(write(pty.master, "zzz", 3), 3);
  pollfd p{pty.slave, POLLIN, 0};
  // The poll confirms the "zzz" bytes have reached the OS buffer, so the clear below has to drop
  // bytes the connection has not yet read.
  ASSERT_EQ(poll(&p, 1, 1000), 1);
  line.ClearReceiveBuffer();
  EXPECT_FALSE(line.DataWaiting()) << "bytes the OS held were received too";
}

TEST_F(LineTest, AFloodIsTakenInOneReadAtATime) {
  // A caller who never stops sending must not keep the door reading: one
  // look at the line takes in one read's worth and the rest waits in the OS.
  int s[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
  Keep({s[0], s[1]});
  // The peer end is non-blocking, so the loop stops once the socket buffer is full.
  ASSERT_EQ(fcntl(s[1], F_SETFL, O_NONBLOCK), 0);
  const std::string chunk(1 << 16, 'x');
  std::size_t sent = 0;
  for (ssize_t n; (n = write(s[1], chunk.data(), chunk.size())) > 0;) {
    sent += static_cast<std::size_t>(n);
  }
  // More than two reads' worth is queued, so a single read can never take in the whole flood.
  ASSERT_GT(sent, 2 * InputNormaliser::kMaxKeys);

  StdioConnection line(s[0], s[0]);
  ASSERT_TRUE(line.DataWaiting());
  std::size_t keys = 0;
  while (!line.ReadKey().empty()) ++keys;
  EXPECT_GT(keys, 0u);
  EXPECT_LE(keys, InputNormaliser::kMaxKeys);
  line.ClearReceiveBuffer();
  int left = 0;
  ASSERT_EQ(ioctl(s[0], FIONREAD, &left), 0);
  EXPECT_GT(left, 0) << "emptying the buffer does not drain the whole flood";
  EXPECT_FALSE(line.CarrierLost());
}

TEST_F(LineTest, StdioCarrierLostWhenTheLineGoes) {
  struct Setup {
    int in_fd, out_fd;
    std::function<void()> cut;
  };
  struct Case {
    const char* name;
    std::function<Setup()> make;
  };
  // The pty is declared outside the cases so it outlives the lambdas that capture it by reference.
  Pty pty;
  const std::vector<Case> cases = {
      {"end of input on a pipe",
       [&] {
         int in[2], out[2];
         EXPECT_EQ(pipe(in), 0);
         EXPECT_EQ(pipe(out), 0);
         // The write end in[1] is not kept because the cut closes it, and keeping it would close
         // it twice.
         Keep({in[0], out[0], out[1]});
         return Setup{in[0], out[1], [w = in[1]] { close(w); }};
       }},
      {"the reader of our output went away",
       [&] {
         int in[2], out[2];
         EXPECT_EQ(pipe(in), 0);
         EXPECT_EQ(pipe(out), 0);
         Keep({in[0], in[1], out[1]});
         return Setup{in[0], out[1], [r = out[0]] { close(r); }};
       }},
      {"socket peer closed",
       [&] {
         int s[2];
         EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
         Keep({s[0]});
         return Setup{s[0], s[0], [p = s[1]] { close(p); }};
       }},
      {"pty hung up", [&] { return Setup{pty.slave, pty.slave, [&] { pty.HangUp(); }}; }},
      {"SIGHUP",
       [&] {
         int s[2];
         EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
         Keep({s[0], s[1]});
         return Setup{s[0], s[0], [] { raise(SIGHUP); }};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Setup setup = c.make();
    StdioConnection line(setup.in_fd, setup.out_fd);
    EXPECT_FALSE(line.CarrierLost());
    // A send follows the cut because some losses, such as the output reader leaving, show up only
    // as a failed write. With SIGPIPE ignored, that failure comes back as an error instead of
    // ending the process.
    setup.cut();
    line.Send("hello");
    EXPECT_TRUE(line.CarrierLost());
    auto start = std::chrono::steady_clock::now();
    // Once the carrier is lost, a 1 MiB send must return within 0.1 s rather than trying to write.
    line.Send(std::string(1 << 20, 'x'));
    EXPECT_LT(SecondsSince(start), 0.1) << "a send on a lost line does nothing";
    line.Close();
    // The SIGHUP case leaves the hang-up flag set, so it is cleared before the next case.
    ClearHangupSignal();
  }
}

TEST_F(LineTest, WaitWakesWhenTheReaderOfOurOutputGoesWhileInputStaysOpen) {
  int in[2], out[2];
  ASSERT_EQ(pipe(in), 0);
  ASSERT_EQ(pipe(out), 0);
  Keep({in[0], in[1], out[1]});
  StdioConnection line(in[0], out[1]);
  RegisterInputSource(&line);
  // out[0] is still open here, so a 0.05 s wait with no input must time out.
  EXPECT_FALSE(WaitForInput(0.05)) << "a quiet line does not wake the wait";
  close(out[0]);
  // Closing the only reader of the output pipe has to wake the wait early. The 10 s limit shows it
  // was the hang-up, not the timeout, that woke it.
  EXPECT_TRUE(WaitForInput(10)) << "woken by the hang-up, not by the time";
  EXPECT_TRUE(line.CarrierLost());
  // After the hang-up, the line is no longer watched, so the wait times out again.
  EXPECT_FALSE(WaitForInput(0.05)) << "and then no longer watched";
  UnregisterInputSource(&line);
}

TEST_F(LineTest, SendGivesUpOnACallerWhoStoppedReading) {
  struct Case {
    const char* name;
    int domain_or_pipe;
  };
  for (Case c : {Case{"pipe", -1}, Case{"socket", AF_UNIX}}) {
    SCOPED_TRACE(c.name);
    // The local array is named fds_ to avoid clashing with the fixture's fds member.
    int in_fd, out_fd, fds_[2];
    if (c.domain_or_pipe < 0) {
      int in[2], out[2];
      ASSERT_EQ(pipe(in), 0);
      ASSERT_EQ(pipe(out), 0);
      Keep({in[0], in[1], out[0], out[1]});
      in_fd = in[0];
      out_fd = out[1];
    } else {
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
      Keep({fds_[0], fds_[1]});
      in_fd = out_fd = fds_[0];
    }
    StdioConnection line(in_fd, out_fd);
    line.SetGiveUpSeconds(0.2);
    auto start = std::chrono::steady_clock::now();
    // 8 MiB is more than a pipe or socket buffer can hold and nobody reads the other end. The send
    // blocks until the 0.2 s give-up time, then marks the carrier lost.
    line.Send(std::string(8 << 20, 'x'));
    double took = SecondsSince(start);
    EXPECT_GE(took, 0.19);
    EXPECT_LT(took, 2.0);
    EXPECT_TRUE(line.CarrierLost());
  }
}

TEST_F(LineTest, XoffHoldsSendsUntilXonOrTheGiveUpTime) {
  struct Case {
    bool xon_comes;
    double give_up;
  };
  for (Case c : {Case{true, 5.0}, Case{false, 0.2}}) {
    SCOPED_TRACE(c.xon_comes ? "XON after 150 ms" : "no XON");
    int s[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, s), 0);
    Keep({s[0], s[1]});
    StdioConnection line(s[0], s[0]);
    line.SetGiveUpSeconds(c.give_up);
    // XOFF is queued before the send so the connection sees it first and holds output.
    ASSERT_EQ(write(s[1], "\x13", 1), 1);
    bool held = false;
    std::thread caller([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      char b;
      // A non-blocking recv that fails with EAGAIN shows that nothing was sent during the first
      // 150 ms.
      held = recv(s[1], &b, 1, MSG_DONTWAIT) < 0 && errno == EAGAIN;
      // The "(void)!" form discards write's result without a warning.
      if (c.xon_comes) (void)!write(s[1], "\x11", 1);
    });
    auto start = std::chrono::steady_clock::now();
    line.Send("hello");
    double took = SecondsSince(start);
    caller.join();
    EXPECT_TRUE(held) << "nothing may go out while the caller holds XOFF";
    EXPECT_GE(took, c.xon_comes ? 0.14 : 0.19);
    EXPECT_LT(took, 2.0);
    // In both cases "hello" is delivered and the carrier stays up. When no XON comes, the give-up
    // time ends the hold and the data is sent, not dropped.
    EXPECT_EQ(Collect(s[1], 0.1), "hello");
    EXPECT_FALSE(line.CarrierLost());
    EXPECT_FALSE(line.DataWaiting()) << "XON/XOFF never reach the door";
  }
}

TEST(SerialPorts, PortNumbersAndBaseAddressesMapToDevices) {
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "/dev/ttyS0"},    {2, "/dev/ttyS1"},    {3, "/dev/ttyS2"},    {4, "/dev/ttyS3"},
      {1016, "/dev/ttyS0"}, {760, "/dev/ttyS1"},  {1000, "/dev/ttyS2"}, {744, "/dev/ttyS3"},
      {0, ""},              {5, ""},              {-1, ""},             {1017, ""},
      {0x2E0, ""},
  };
  // Ports 1 to 4 and their well-known PC base addresses (0x3F8, 0x2F8, 0x3E8, 0x2E8) map to ttyS0
  // to ttyS3. Anything else maps to an empty name.
  for (const auto& [port, device] : cases) EXPECT_EQ(SerialDeviceForPort(port), device) << port;
  // A port with no device makes OpenCallerConnection return null instead of opening anything.
  for (int port : {5, 17, 1017, 0x2E0}) EXPECT_EQ(OpenCallerConnection(port, 0), nullptr) << port;
}

TEST_F(LineTest, SerialKeepsSpeedAndFormatAndPutsEverythingBack) {
  Pty pty;
  termios set = TermiosOf(pty.slave);
  cfsetispeed(&set, B2400);
  cfsetospeed(&set, B2400);
  // The pty is set to 2400 baud, 7 data bits, parity and two stop bits. This checks that opening
  // the line keeps an existing speed and format.
  set.c_cflag = (set.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB;
  ASSERT_EQ(tcsetattr(pty.slave, TCSANOW, &set), 0);
  const termios before = TermiosOf(pty.slave);

  std::unique_ptr<SerialConnection> line = SerialConnection::Open(pty.slave_name);
  termios open = TermiosOf(pty.slave);
  EXPECT_EQ(cfgetospeed(&open), static_cast<speed_t>(B2400));
  EXPECT_EQ(cfgetispeed(&open), static_cast<speed_t>(B2400));
  EXPECT_EQ(open.c_cflag & (CSIZE | PARENB | CSTOPB), before.c_cflag & (CSIZE | PARENB | CSTOPB));
  // Open turns on hardware flow control and XON/XOFF both ways, and makes the line raw.
  EXPECT_EQ(open.c_cflag & CRTSCTS, static_cast<tcflag_t>(CRTSCTS));
  EXPECT_EQ(open.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
  EXPECT_EQ(open.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(open.c_oflag & OPOST, 0u);

  line->WatchCarrier(true);
  // Watching the carrier clears CLOCAL, so modem status is no longer ignored.
  EXPECT_EQ(TermiosOf(pty.slave).c_cflag & CLOCAL, 0u) << "the kernel must see the carrier drop";

  ASSERT_EQ(write(pty.master, "k\r", 2), 2);
  EXPECT_EQ(KeysFromLine(*line, 2), "k\r");
  line->Send("to caller");
  EXPECT_EQ(Collect(pty.master, 0.2), "to caller");

  line->Close();
  EXPECT_TRUE(SameTermios(TermiosOf(pty.slave), before));
}

TEST_F(LineTest, SerialHangUpIsCarrierLost) {
  Pty pty;
  std::unique_ptr<SerialConnection> line = SerialConnection::Open(pty.slave_name);
  line->WatchCarrier(true);
  EXPECT_FALSE(line->CarrierLost());
  pty.HangUp();
  EXPECT_TRUE(line->CarrierLost());
  auto start = std::chrono::steady_clock::now();
  line->Send(std::string(1 << 20, 'x'));
  EXPECT_LT(SecondsSince(start), 0.1);
}

TEST_F(LineTest, SerialOpenFailureRaises57AndIsRetried) {
  EXPECT_EQ(
      [] {
        try {
          // /dev/null opens but is not a serial line. With no error hook installed, the failure
          // comes out as an UnhandledError with code 57.
          SerialConnection::Open("/dev/null");  // not a serial line
        } catch (const UnhandledError& e) {
          return e.code;
        }
        return 0;
      }(),
      57);

  Pty pty;
  TempDir dir("vl_serial");
  const std::string device = dir.Path("ttyS0");
  std::vector<int> raised;
  // With a hook installed, each failed open raises 57 through the hook and the open is tried
  // again. On the second raise, the hook links the device name to the pty so the third attempt
  // succeeds.
  InstallErrorHook([&](int code) {
    raised.push_back(code);
    // The device appears (the sysop plugs it in) before the next attempt.
    if (raised.size() == 2) {
      EXPECT_EQ(symlink(pty.slave_name.c_str(), device.c_str()), 0);
    }
  });
  std::unique_ptr<SerialConnection> line = SerialConnection::Open(device);
  EXPECT_NE(line, nullptr);
  EXPECT_EQ(raised, (std::vector<int>{57, 57}));
  line.reset();
}

}  // namespace
}  // namespace krv
