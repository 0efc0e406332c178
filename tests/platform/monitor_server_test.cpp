#include "krv_lib/platform/monitor_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/console.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/monitor_protocol.h"
#include "krv_lib/platform/wait.h"
#include "support/platform/files.h"

namespace {

using krv::kMonitorFrameSize;
using krv::LocalScreen;

// ---- the frame and the names on the wire -----------------------------------

TEST(MonitorFrame, CellsAttributesAndCursorInTheirPlaces) {
  LocalScreen screen;
  struct Cell {
    int row, col;
    std::uint8_t ch, attr;
  };
  const Cell cells[] = {{1, 1, 'A', 0x1E}, {1, 80, 0xDB, 0x09}, {2, 1, 29, 0x07},
                        {12, 40, 'x', 0x4F}, {25, 80, 0xC4, 0x70}};
  for (const Cell& c : cells) screen.Put(c.row, c.col, c.ch, c.attr);
  screen.MoveCursor(24, 80);
  screen.ShowCursor(false);

  std::string frame = krv::EncodeMonitorFrame(screen);
  ASSERT_EQ(frame.size(), 4007u);
  EXPECT_EQ(frame.substr(0, 4), "VLM1");
  for (const Cell& c : cells) {
    std::size_t at = 4 + 2 * ((c.row - 1) * 80 + (c.col - 1));
    EXPECT_EQ(static_cast<std::uint8_t>(frame[at]), c.ch) << c.row << "," << c.col;
    EXPECT_EQ(static_cast<std::uint8_t>(frame[at + 1]), c.attr) << c.row << "," << c.col;
  }
  EXPECT_EQ(frame.substr(4004), std::string("\x18\x50\x00", 3));

  LocalScreen copy;
  ASSERT_TRUE(krv::DecodeMonitorFrame(frame, copy));
  EXPECT_EQ(krv::EncodeMonitorFrame(copy), frame);
  EXPECT_FALSE(krv::DecodeMonitorFrame(frame.substr(1), copy));
  EXPECT_FALSE(krv::DecodeMonitorFrame("XLM1" + frame.substr(4), copy));
}

TEST(MonitorFrame, SocketNamesCarryTheProcessId) {
  EXPECT_EQ(krv::MonitorSocketName("VEXALORN", 4321), "VEXALORN.4321.MON");
  struct Case {
    const char* name;
    long pid;  // 0: not a monitor socket
  };
  const Case cases[] = {{"VEXALORN.4321.MON", 4321}, {"VEXALORN.MON", 0},   {"VEXALORN.12a.MON", 0},
                        {"VEXALORN.0.MON", 0},       {"VEXALORN.12.mon", 0}, {".12.MON", 0},
                        {"VEXALORN..MON", 0},        {"VEXALORN.DAT", 0}};
  for (const Case& c : cases) {
    auto pid = krv::MonitorSocketPid(c.name);
    EXPECT_EQ(pid.value_or(0), c.pid) << c.name;
  }
}

TEST(MonitorFrame, ExtendedKeysSplitAcrossReadsStayWhole) {
  krv::MonitorKeyReader reader;
  EXPECT_EQ(reader.Feed(std::string("a\0", 2)), "a");
  EXPECT_EQ(reader.Feed(";b"), std::string("\0;b", 3));
  EXPECT_EQ(reader.Feed(std::string("\0D\0\0", 4)), std::string("\0D\0\0", 4));
}

// Draws rows 24-25 as the door's status line lays them out.
void DrawStatus(LocalScreen& s, const std::string& name, const std::string& minutes) {
  auto put = [&](int row, int col, const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i)
      s.Put(row, col + static_cast<int>(i), static_cast<std::uint8_t>(text[i]), 0x70);
  };
  int stars = 18 - static_cast<int>(name.size());
  put(24, 65, "     Time:");
  put(24, 75, (" " + minutes + "     ").substr(0, 5));
  put(25, 3, "User: [" + name.substr(0, 19) + " " + std::string(stars > 0 ? stars : 0, '*') + "]");
}

TEST(MonitorFrame, CallerNameAndMinutesReadFromTheStatusLine) {
  struct Case {
    std::string name, minutes, want_name;
  };
  const Case cases[] = {{"SAM SMITH", "45", "SAM SMITH"},
                        {"EIGHTEEN CHARS ABC", "7", "EIGHTEEN CHARS ABC"},
                        {"A NAME OF TWENTY FIVE CHR", "98", "A NAME OF TWENTY FI"},
                        {"X", "0", "X"}};
  for (const Case& c : cases) {
    LocalScreen s;
    DrawStatus(s, c.name, c.minutes);
    krv::NodeCaller caller = krv::ReadNodeCaller(s);
    EXPECT_EQ(caller.name, c.want_name);
    EXPECT_EQ(caller.minutes_left, c.minutes) << c.name;
  }
  krv::NodeCaller none = krv::ReadNodeCaller(LocalScreen());
  EXPECT_EQ(none.name, "");
  EXPECT_EQ(none.minutes_left, "");
}

TEST(MonitorPeer, OnlyTheDoorsOwnUserOrRootMayWatch) {
  struct Case {
    uid_t peer, door;
    bool allowed;
  };
  const Case cases[] = {{1000, 1000, true}, {0, 1000, true}, {1001, 1000, false}, {1000, 0, false}};
  for (const Case& c : cases)
    EXPECT_EQ(krv::MonitorPeerAllowed(c.peer, c.door), c.allowed) << c.peer << " watching " << c.door;
}

// ---- the server in this process ----------------------------------------------

class MonitorServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    krv::Screen().Reset();
    krv::UseClock(&clock);
    in_dir_ = std::make_unique<InDirectory>(dir);
  }
  void TearDown() override {
    krv::StopMonitorServer();
    for (int fd : fds) close(fd);
    while (!krv::ReadLocalKey().empty()) {
    }
    in_dir_.reset();
    krv::UseClock(nullptr);
  }

  int Attach() {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::string path = krv::MonitorSocketPath();
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << path;
    fcntl(fd, F_SETFL, O_NONBLOCK);
    fds.push_back(fd);
    return fd;
  }

  // Everything the monitor can read now; `eof` set when the door hung up.
  static std::string ReadAll(int fd, bool* eof = nullptr) {
    std::string out;
    char buf[8192];
    for (;;) {
      ssize_t n = read(fd, buf, sizeof buf);
      if (n > 0) {
        out.append(buf, static_cast<std::size_t>(n));
        continue;
      }
      if (eof) *eof = (n == 0);
      return out;
    }
  }

  static std::vector<std::string> Frames(const std::string& stream) {
    std::vector<std::string> frames;
    for (std::size_t at = 0; at < stream.size(); at += kMonitorFrameSize)
      frames.push_back(stream.substr(at, kMonitorFrameSize));
    return frames;
  }

  // What a running door does between keys: the screen changes, time passes.
  void Type(char ch, double seconds) {
    krv::Screen().Print(std::string(1, ch));
    clock.Advance(seconds);
    krv::ServiceMonitors();
  }

  krv::FakeClock clock{krv::CivilTime{2026, 12, 12, 12, 0, 0, 0.0}};
  TempDir temp_{"vl_monitor"};
  const std::string dir = temp_.path;
  std::unique_ptr<InDirectory> in_dir_;
  std::vector<int> fds;
};

TEST_F(MonitorServerTest, SocketIsTheOwnersAloneWhateverTheUmaskAndGoesAtStop) {
  mode_t old_mask = umask(0);
  bool started = krv::StartMonitorServer("VEXALORN");
  umask(old_mask);
  ASSERT_TRUE(started);
  std::string name = "VEXALORN." + std::to_string(getpid()) + ".MON";
  EXPECT_EQ(krv::MonitorSocketPath(), dir + "/" + name);
  struct stat st {};
  ASSERT_EQ(lstat(name.c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  krv::StopMonitorServer();
  EXPECT_FALSE(std::filesystem::exists(name));
  krv::StopMonitorServer();  // a second ending finds nothing to do
  EXPECT_FALSE(krv::MonitorServerRunning());
}

TEST_F(MonitorServerTest, ASocketLeftByAKilledDoorUnderOurIdIsReplaced) {
  std::string name = "VEXALORN." + std::to_string(getpid()) + ".MON";
  int stale = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", name.c_str());
  ASSERT_EQ(bind(stale, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(stale);  // never listened: a connection is refused, as after a kill

  ASSERT_TRUE(krv::StartMonitorServer("VEXALORN"));
  int fd = Attach();
  krv::ServiceMonitors();
  EXPECT_EQ(ReadAll(fd).size(), kMonitorFrameSize);
}

TEST_F(MonitorServerTest, FrameOnAttachThenOnlyWhenTheScreenChanges) {
  krv::Screen().Print("Hello");
  ASSERT_TRUE(krv::StartMonitorServer("VEXALORN"));
  int fd = Attach();
  krv::ServiceMonitors();
  std::string first = ReadAll(fd);
  ASSERT_EQ(first.size(), kMonitorFrameSize);
  EXPECT_EQ(first, krv::EncodeMonitorFrame(krv::Screen()));

  // Time passes, the cursor is put where it already is: nothing to send.
  clock.Advance(1);
  krv::Screen().MoveCursor(krv::Screen().CursorRow(), krv::Screen().CursorCol());
  krv::ServiceMonitors();
  EXPECT_EQ(ReadAll(fd), "");

  Type('!', 1);
  EXPECT_EQ(ReadAll(fd), krv::EncodeMonitorFrame(krv::Screen()));
}

TEST_F(MonitorServerTest, ChangesCloserThanTheFrameIntervalAreCoalesced) {
  ASSERT_TRUE(krv::StartMonitorServer("VEXALORN"));
  int fd = Attach();
  krv::ServiceMonitors();
  ASSERT_EQ(ReadAll(fd).size(), kMonitorFrameSize);

  Type('a', 0.01);
  Type('b', 0.01);
  EXPECT_EQ(ReadAll(fd), "") << "a frame 20 ms after the last";

  // The door's wait sleeps no longer than until the held frame is due, then
  // sends one frame with both changes.
  double waited = clock.total_waited();
  EXPECT_FALSE(krv::WaitForInput(10));
  EXPECT_NEAR(clock.total_waited() - waited, krv::kMonitorFrameInterval - 0.02, 1e-6);
  krv::WaitForInput(0);
  std::string frame = ReadAll(fd);
  ASSERT_EQ(frame.size(), kMonitorFrameSize);
  EXPECT_EQ(frame, krv::EncodeMonitorFrame(krv::Screen()));
  EXPECT_EQ(krv::Screen().Text(1, 1, 2), "ab");
}

TEST_F(MonitorServerTest, APauseThatKeysCannotCutShortShowsThePendingScreenFirst) {
  ASSERT_TRUE(krv::StartMonitorServer("VEXALORN"));
  int fd = Attach();
  krv::ServiceMonitors();
  ASSERT_EQ(ReadAll(fd).size(), kMonitorFrameSize);
  Type('z', 0.01);
  krv::SleepFor(2);
  EXPECT_EQ(ReadAll(fd), krv::EncodeMonitorFrame(krv::Screen()));
}

TEST_F(MonitorServerTest, KeysCountAsTheLocalKeyboardAndWakeTheWait) {
  ASSERT_TRUE(krv::StartMonitorServer("VEXALORN"));
  int fd = Attach();
  ASSERT_EQ(write(fd, "x\0", 2), 2);
  EXPECT_TRUE(krv::WaitForInput(0));
  EXPECT_EQ(krv::ReadLocalKey(), "x");
  EXPECT_EQ(krv::ReadLocalKey(), "") << "half an extended key is held back";
  ASSERT_EQ(write(fd, ";", 1), 1);
  krv::ServiceMonitors();
  EXPECT_EQ(krv::ReadLocalKey(), std::string("\0;", 2));
}

TEST_F(MonitorServerTest, APeerOfAnotherUserGetsNothingAndItsKeysDoNothing) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to connect as another user";
  ASSERT_TRUE(krv::StartMonitorServer("VEXALORN"));
  // Open the door to the other user, so only the credential check stands.
  chmod(dir.c_str(), 0755);
  chmod(krv::MonitorSocketPath().c_str(), 0666);
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  pid_t child = fork();
  if (child == 0) {
    close(pair[0]);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", krv::MonitorSocketPath().c_str());
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) _exit(3);
    ssize_t sent = write(fd, "\0D", 2);
    (void)sent;
    char go;
    if (read(pair[1], &go, 1) != 1) _exit(4);  // the door has looked at us
    char buf[16];
    ssize_t n = read(fd, buf, sizeof buf);
    _exit(n <= 0 ? 0 : 5);  // closed (reset: our keys were never read), no frame
  }
  close(pair[1]);
  usleep(200000);
  krv::ServiceMonitors();
  krv::ServiceMonitors();
  ASSERT_EQ(write(pair[0], "g", 1), 1);
  int status = 0;
  waitpid(child, &status, 0);
  close(pair[0]);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2/3: could not connect as nobody; 5: got bytes";
  EXPECT_EQ(krv::ReadLocalKey(), "");
}

TEST_F(MonitorServerTest, AStuckMonitorLosesWholeFramesAndCatchesUpWhenItReads) {
  ASSERT_TRUE(krv::StartMonitorServer("VEXALORN"));
  int stuck = Attach();
  int reader = Attach();
  krv::ServiceMonitors();
  std::string seen_by_reader;
  for (int i = 0; i < 150; ++i) {
    Type(static_cast<char>('A' + i % 26), krv::kMonitorFrameInterval);
    seen_by_reader += ReadAll(reader);
  }
  EXPECT_EQ(Frames(seen_by_reader).size(), 151u) << "a reading monitor misses nothing";

  // The stuck monitor wakes up and reads: everything it got is whole frames.
  std::string seen_by_stuck = ReadAll(stuck);
  krv::ServiceMonitors();  // finishes a frame left half sent, or sends the latest
  seen_by_stuck += ReadAll(stuck);
  krv::ServiceMonitors();
  seen_by_stuck += ReadAll(stuck);
  ASSERT_EQ(seen_by_stuck.size() % kMonitorFrameSize, 0u);
  auto frames = Frames(seen_by_stuck);
  EXPECT_LT(frames.size(), 100u) << "frames were dropped";
  for (const std::string& f : frames) EXPECT_EQ(f.substr(0, 4), "VLM1");
  EXPECT_EQ(frames.back(), krv::EncodeMonitorFrame(krv::Screen()));
}

TEST_F(MonitorServerTest, MonitorsComeAndGoAndAllSeeTheLastScreenAtStop) {
  ASSERT_TRUE(krv::StartMonitorServer("VEXALORN"));
  int leaving = Attach();
  int staying = Attach();
  krv::ServiceMonitors();
  ReadAll(staying);
  close(leaving);
  fds.erase(fds.begin());
  Type('q', 1);
  krv::Screen().Print("bye");
  krv::StopMonitorServer();
  bool eof = false;
  std::string rest = ReadAll(staying, &eof);
  auto frames = Frames(rest);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames.back(), krv::EncodeMonitorFrame(krv::Screen())) << "the screen the visit ended on";
  EXPECT_TRUE(eof);
}

}  // namespace
