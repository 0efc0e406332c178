// The sysop's half of a door whose caller is on stdin/stdout, watched and
// driven through the door's monitor socket the way vl_monitor does it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/monitor_protocol.h"
#include "support/door/door_dir.h"
#include "support/e2e/door_process.h"
#include "support/e2e/visit.h"
#include "support/platform/processes.h"
#include "support/platform/text.h"

namespace {

using e2e::Explain;

const std::string kF1("\0;", 2), kF2("\0<", 2), kF7("\0A", 2), kF10("\0D", 2);

std::string SocketName(const DoorProcess& door) {
  return "VEXALORN." + std::to_string(door.pid()) + ".MON";
}

// A sysop monitor speaking the frame and key format over the socket.
class Monitor {
 public:
  explicit Monitor(const std::string& path) {
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    connected_ = connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~Monitor() { close(fd_); }
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;

  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  void Send(const std::string& keys) { ASSERT_EQ(write(fd_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size())); }

  // Reads frames until `done` holds for the latest one, or `timeout` passes.
  bool WaitFor(const std::function<bool(const krv::LocalScreen&)>& done, double timeout = 10) {
    double deadline = MonotonicSeconds() + timeout;
    for (;;) {
      if (frames_ > 0 && done(screen_)) return true;
      double left = deadline - MonotonicSeconds();
      if (left <= 0 || ended_) return false;
      Read(left < 0.2 ? left : 0.2);
    }
  }
  bool WaitForText(int row, const std::string& text, double timeout = 10) {
    return WaitFor([&](const krv::LocalScreen& s) { return s.Text(row).find(text) != std::string::npos; },
                   timeout);
  }
  // True once the door has hung up on the monitor.
  bool WaitForEnd(double timeout = 5) {
    double deadline = MonotonicSeconds() + timeout;
    while (!ended_ && MonotonicSeconds() < deadline) Read(0.2);
    return ended_;
  }
  // Reads what is there within `seconds`.
  void Read(double seconds) {
    pollfd pfd{fd_, POLLIN, 0};
    if (poll(&pfd, 1, static_cast<int>(seconds * 1000)) <= 0) return;
    char buf[16384];
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) {
      ended_ = true;
      return;
    }
    inbox_.append(buf, static_cast<std::size_t>(n));
    while (inbox_.size() >= krv::kMonitorFrameSize) {
      std::string frame = inbox_.substr(0, krv::kMonitorFrameSize);
      inbox_.erase(0, krv::kMonitorFrameSize);
      ASSERT_TRUE(krv::DecodeMonitorFrame(frame, screen_)) << "stream out of step after " << frames_;
      ++frames_;
    }
  }

  const krv::LocalScreen& screen() const { return screen_; }
  int frames() const { return frames_; }
  std::string Dump() const {
    std::string out;
    for (int r = 1; r <= krv::LocalScreen::kRows; ++r) out += screen_.Text(r) + "\n";
    return out;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  bool ended_ = false;
  std::string inbox_;
  krv::LocalScreen screen_;
  int frames_ = 0;
};

// Where the sysop's rows differ from what the caller sees: text everywhere,
// and with `colours` the colours wherever something is drawn. Empty when
// they agree.
std::string FirstDifference(const CallerScreen& caller, const krv::LocalScreen& local, int last_row,
                            bool colours) {
  for (int r = 1; r <= last_row; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const krv::LocalScreen::Cell& cell = local.At(r, c);
      std::string seen = caller.Text(r, c, 1);
      int fg = cell.attr & 0x0f, bg = (cell.attr >> 4) & 0x07;
      bool same = seen[0] == static_cast<char>(cell.ch) &&
                  (!colours || cell.ch == ' ' ||
                   (caller.Foreground(r, c) == fg && caller.Background(r, c) == bg));
      if (!same) {
        return "row " + std::to_string(r) + " col " + std::to_string(c) + ": caller '" + seen + "' " +
               std::to_string(caller.Foreground(r, c)) + "/" + std::to_string(caller.Background(r, c)) +
               ", sysop '" + std::string(1, static_cast<char>(cell.ch)) + "' " + std::to_string(fg) + "/" +
               std::to_string(bg) + "\ncaller:\n" + caller.Dump();
      }
    }
  }
  return "";
}

// Waits until both screens have settled and agree on rows 1..last_row.
std::string Mirror(DoorProcess& door, Monitor& monitor, int last_row = 23, bool colours = true,
                   double timeout = 10) {
  double deadline = MonotonicSeconds() + timeout;
  std::string diff;
  do {
    door.Drain(0.05);
    monitor.Read(0.05);
    diff = monitor.frames() > 0 ? FirstDifference(door.screen(), monitor.screen(), last_row, colours)
                                : "no frame";
  } while (!diff.empty() && MonotonicSeconds() < deadline);
  return diff;
}

class MonitorVisit : public ::testing::Test {
 protected:
  // Starts a colour caller's visit (under umask 0) and attaches a monitor
  // the moment the caller sees the banner.
  void SetUp() override {
    e2e::PrepareDoorDir(dir_, true);
    mode_t old_mask = umask(0);
    door_ = std::make_unique<DoorProcess>(e2e::CallerOptions(dir_));
    umask(old_mask);
    ASSERT_TRUE(door_->WaitForText("Vexa-Lorn Door Game")) << Explain(*door_);
    struct stat st {};
    ASSERT_EQ(lstat((dir_.path + "/" + SocketName(*door_)).c_str(), &st), 0) << "no socket by the banner";
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    monitor_ = std::make_unique<Monitor>(dir_.path + "/" + SocketName(*door_));
    ASSERT_TRUE(monitor_->connected());
  }

  void ReachBoard() {
    ASSERT_TRUE(e2e::ReachMenu(*door_, true)) << Explain(*door_);
    ASSERT_TRUE(Play(*door_)) << Explain(*door_);
  }

  // The menu empties the line as it starts to wait, so a "1" that lands
  // just before is lost: offer it again.
  static bool Play(DoorProcess& door) {
    for (int attempt = 0; attempt < 5; ++attempt) {
      door.Send("1");
      if (door.WaitForText("] - Play Card", 2)) return true;
    }
    return false;
  }

  int MinutesOnStatusLine() const { return std::stoi(krv::ReadNodeCaller(monitor_->screen()).minutes_left); }

  DoorDir dir_{StdioConfig()};
  std::unique_ptr<DoorProcess> door_;
  std::unique_ptr<Monitor> monitor_;
};

TEST_F(MonitorVisit, SeesTheCallersScreenAndTheStatusLine) {
  ASSERT_TRUE(e2e::ReachMenu(*door_, true)) << Explain(*door_);
  EXPECT_EQ(Mirror(*door_, *monitor_), "") << "at the menu";
  krv::NodeCaller caller = krv::ReadNodeCaller(monitor_->screen());
  EXPECT_EQ(caller.name, "JOHN SMITH");
  EXPECT_EQ(caller.minutes_left, "59");
  EXPECT_EQ(monitor_->screen().Text(25, 32, 46), "[F1]=TimeUp  [F2]=TimeDn  [F7]=Chat  [F10]=BBS");

  ASSERT_TRUE(Play(*door_)) << Explain(*door_);
  EXPECT_EQ(Mirror(*door_, *monitor_), "") << "on the board";
  // The caller's typing is echoed on both; an arrow moves both cursors.
  door_->Send("\x1b[C");
  EXPECT_EQ(Mirror(*door_, *monitor_), "") << "after an arrow";
  EXPECT_EQ(monitor_->screen().CursorRow(), door_->screen().CursorRow());
  EXPECT_EQ(monitor_->screen().CursorCol(), door_->screen().CursorCol());

  // The monitor program lists the node from the same status line and skips
  // a socket that nobody listens on any more.
  std::string stale = dir_.path + "/VEXALORN.999999.MON";
  int left_behind = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", stale.c_str());
  ASSERT_EQ(bind(left_behind, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  close(left_behind);
  std::string command = "cd '" + dir_.path + "' && " VL_MONITOR_BINARY " --list 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe)) listing += buf;
  pclose(pipe);
  EXPECT_NE(listing.find("1) node " + std::to_string(door_->pid())), std::string::npos) << listing;
  EXPECT_NE(listing.find("JOHN SMITH"), std::string::npos) << listing;
  EXPECT_NE(listing.find("59 minutes left"), std::string::npos) << listing;
  EXPECT_NE(listing.find("Skipped VEXALORN.999999.MON: left behind"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("2) "), std::string::npos) << listing;
}

TEST_F(MonitorVisit, F1AndF2ChangeTheMinutesOnBothScreens) {
  ReachBoard();
  ASSERT_EQ(Mirror(*door_, *monitor_), "");
  const int start = MinutesOnStatusLine();
  struct Step {
    std::string key;
    int change;
  };
  const Step steps[] = {{kF1, +1}, {kF1, +2}, {kF2, +1}, {kF2, 0}, {kF2, -1}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.change);
    monitor_->Send(step.key);
    const std::string want = std::to_string(start + step.change);
    ASSERT_TRUE(monitor_->WaitFor([&](const krv::LocalScreen& s) {
      return krv::ReadNodeCaller(s).minutes_left == want && s.Text(10, 29, 2) == want;
    })) << monitor_->Dump();
    ASSERT_TRUE(door_->WaitFor([&](const CallerScreen& s) { return s.Text(10, 29, 2) == want; }))
        << Explain(*door_);
  }
}

TEST_F(MonitorVisit, F1DoesNothingAwayFromTheBoard) {
  ASSERT_TRUE(e2e::ReachMenu(*door_, true)) << Explain(*door_);
  ASSERT_EQ(Mirror(*door_, *monitor_), "");
  const int start = MinutesOnStatusLine();
  monitor_->Send(kF1);
  monitor_->Send(kF1);
  monitor_->Read(0.5);
  // The menu still answers: the keys were not taken as choices.
  ASSERT_TRUE(Play(*door_)) << Explain(*door_);
  ASSERT_EQ(Mirror(*door_, *monitor_), "");
  EXPECT_EQ(MinutesOnStatusLine(), start);
}

TEST_F(MonitorVisit, ChatWritesEachSideInItsHalfOnBothScreensAndEscBringsTheBoardBack) {
  ReachBoard();
  ASSERT_EQ(Mirror(*door_, *monitor_), "");

  monitor_->Send(kF7);
  ASSERT_TRUE(door_->WaitForText("Split Screen Chat Now Activated")) << Explain(*door_);
  // The caller's keys in one write: every one of them is written.
  door_->Send("hello");
  ASSERT_TRUE(door_->WaitFor([](const CallerScreen& s) { return s.Text(3, 2, 5) == "hello"; }))
      << Explain(*door_);
  monitor_->Send("yo\bu\rx");
  ASSERT_TRUE(door_->WaitFor([](const CallerScreen& s) { return s.Text(14, 2, 1) == "x"; })) << Explain(*door_);
  // The caller's own characters keep the chat's first colours there, so
  // only the text is the same on both.
  EXPECT_EQ(Mirror(*door_, *monitor_, 21, /*colours=*/false), "") << "chat halves";
  EXPECT_EQ(door_->screen().Text(3, 1, 7), " hello ");
  EXPECT_EQ(door_->screen().Text(13, 1, 4), " yu ");
  EXPECT_EQ(door_->screen().Text(14, 1, 3), " x ");
  // Row 22's hint is the sysop's alone.
  EXPECT_NE(monitor_->screen().Text(22).find("Press ESC To End Chat Mode"), std::string::npos);
  EXPECT_EQ(door_->screen().Text(22).find("Press ESC"), std::string::npos);

  door_->Send("\x1b");  // the caller cannot end the chat
  door_->Drain(0.5);
  EXPECT_NE(door_->screen().Dump().find("Split Screen Chat Now Activated"), std::string::npos);
  monitor_->Send("\x1b");
  ASSERT_TRUE(door_->WaitFor([](const CallerScreen& s) { return s.Dump().find("] - Play Card") != std::string::npos; },
                             5))
      << "the board did not come back after ESC\n"
      << Explain(*door_);
  EXPECT_EQ(Mirror(*door_, *monitor_), "") << "board redrawn";
  EXPECT_EQ(door_->screen().Dump().find("Split Screen"), std::string::npos);
}

TEST_F(MonitorVisit, F10SendsTheCallerBackAndTheSocketGoes) {
  ASSERT_TRUE(e2e::ReachMenu(*door_, true)) << Explain(*door_);
  monitor_->Send(kF10);
  ASSERT_TRUE(door_->WaitForText("Sysop forcing you back to BBS.....")) << Explain(*door_);
  EXPECT_EQ(door_->WaitExit(5), 0) << Explain(*door_);
  EXPECT_EQ(e2e::LastLogLine(dir_), "OUT: 12:00 Forced Off By Sysop");
  EXPECT_FALSE(dir_.Exists(SocketName(*door_)));
  EXPECT_TRUE(monitor_->WaitForEnd());
  EXPECT_EQ(monitor_->screen().Text(1, 1, 34), "Sysop forcing you back to BBS.....") << "the closing screen";
}

TEST_F(MonitorVisit, AStuckMonitorDoesNotHoldUpTheCallerOrTheExit) {
  Monitor stuck(dir_.path + "/" + SocketName(*door_));  // never reads
  ASSERT_TRUE(stuck.connected());
  ASSERT_TRUE(e2e::ReachMenu(*door_, true)) << Explain(*door_);
  auto menus = [&] { return Occurrences(door_->output(), e2e::kMenuTitle); };
  // Each "A" redraws the whole menu: far more screens than a socket holds.
  for (int i = 0; i < 40; ++i) {
    const int before = menus();
    // A key that lands just before the menu empties the line's buffer is
    // dropped; offer it again, but never wait long for the door.
    bool redrawn = false;
    for (int attempt = 0; attempt < 6 && !redrawn; ++attempt) {
      door_->Send("A");
      redrawn = door_->WaitFor([&](const CallerScreen&) { return menus() > before; }, 0.5);
    }
    ASSERT_TRUE(redrawn) << "redraw " << i << " held up\n" << Explain(*door_);
    monitor_->Read(0.06);
  }
  ASSERT_EQ(Mirror(*door_, *monitor_), "");

  const double start = MonotonicSeconds();
  monitor_->Send(kF10);
  EXPECT_EQ(door_->WaitExit(5), 0) << Explain(*door_);
  EXPECT_LT(MonotonicSeconds() - start, 2.0);

  // What the stuck monitor was sent is whole frames only.
  EXPECT_TRUE(stuck.WaitForEnd());
  EXPECT_GT(stuck.frames(), 0);
  EXPECT_LT(stuck.frames(), monitor_->frames()) << "the stuck monitor never filled up";
}

// vl_monitor itself, started elsewhere with the door directory named, on
// sysops' terminals of several sizes: the help line whole under the door's
// screen with the way out first, or on a terminal too small for both, the
// way out and the size it needs.
TEST_F(MonitorVisit, MonitorProgramShowsItsWayOutOnEveryTerminalSize) {
  ASSERT_TRUE(e2e::ReachMenu(*door_, true)) << Explain(*door_);
  const std::string pid = std::to_string(door_->pid());
  struct Case {
    int rows, cols;
    int footer_row;
    std::string footer;
  };
  const std::vector<Case> cases = {
      {26, 80, 26, "Ctrl-] detach  F1/F2 +/-1 min  F7 chat, ESC ends  F10 back to BBS  node " + pid},
      {40, 132, 26, "Ctrl-] detach  F1/F2 +/-1 min  F7 chat, ESC ends  F10 back to BBS  node " + pid},
      {25, 80, 25, "Ctrl-] detach  Terminal is 80x25; vl_monitor needs 80x26"},
      {30, 72, 26, "Ctrl-] detach  Terminal is 72x30; vl_monitor needs 80x26"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    DoorProcessOptions options;
    options.program = VL_MONITOR_BINARY;
    options.dir = "/";
    options.args = {dir_.path, pid};
    options.use_pty = true;
    options.rows = c.rows;
    options.cols = c.cols;
    options.env = {{"TERM", "xterm"}, {"LC_ALL", "C"}};
    DoorProcess monitor(options);
    EXPECT_TRUE(monitor.WaitFor([&](const CallerScreen& shown) {
      return shown.Text(c.footer_row, 1, c.cols).find(c.footer) != std::string::npos &&
             shown.Dump().find(e2e::kMenuTitle) != std::string::npos;
    })) << monitor.screen().Dump() << monitor.errors();
    monitor.Send("\x1d");
    EXPECT_EQ(monitor.WaitExit(5), 0) << monitor.errors();
    EXPECT_NE(monitor.output().find("Detached from node " + pid + "; the caller plays on."), std::string::npos);
  }
}

TEST(MonitorProgram, SaysWhatItCannotUse) {
  struct Case {
    std::string args;
    int status;
    std::string says;
  };
  const std::vector<Case> cases = {
      {"/nonexistent/doors", 1, "vl_monitor: cannot use the door directory /nonexistent/doors: No such file"},
      {"/tmp 123 --list", 2, "usage: vl_monitor [DOOR-DIRECTORY] [--list | PID]"},
      {"/tmp /srv", 2, "usage: vl_monitor"},
      {"--bogus", 2, "usage: vl_monitor"},
      {"/ 4194304", 1, "vl_monitor: no door with process id 4194304 runs in /"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    FILE* pipe = popen((VL_MONITOR_BINARY " " + c.args + " 2>&1").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string said;
    char buf[512];
    while (std::fgets(buf, sizeof buf, pipe)) said += buf;
    int status = pclose(pipe);
    EXPECT_EQ(WEXITSTATUS(status), c.status) << said;
    EXPECT_NE(said.find(c.says), std::string::npos) << said;
  }
}

// However the visit ends, the socket does not outlive the door.
// What the list shows comes off another program's screen: a name holding
// control bytes (written by something other than this door) is shown with
// them replaced, never sent to the sysop's terminal as commands.
TEST(MonitorList, ControlBytesInANodesNameAreNotPassedOn) {
  DoorDir dir(StdioConfig());
  const std::string path = dir.path + "/VEXALORN." + std::to_string(getpid()) + ".MON";
  int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  const pid_t node = fork();
  if (node == 0) {
    // A node whose status line names "EVIL", a clear-screen and a bell.
    krv::LocalScreen screen;
    const std::string line = "User: [EVIL\x1b[2J\x07 *********]";  // "]" at column 29
    for (std::size_t i = 0; i < line.size(); ++i)
      screen.Put(25, 3 + static_cast<int>(i), static_cast<std::uint8_t>(line[i]), 0x70);
    const int monitor = accept(listener, nullptr, nullptr);
    const std::string frame = krv::EncodeMonitorFrame(screen);
    if (write(monitor, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) _exit(1);
    char c;
    while (read(monitor, &c, 1) > 0) {
    }
    _exit(0);
  }
  close(listener);
  FILE* pipe = popen(("cd '" + dir.path + "' && " VL_MONITOR_BINARY " --list 2>&1").c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string listing;
  char buf[512];
  while (std::fgets(buf, sizeof buf, pipe)) listing += buf;
  pclose(pipe);
  kill(node, SIGKILL);
  waitpid(node, nullptr, 0);
  EXPECT_NE(listing.find("EVIL?[2J?"), std::string::npos) << listing;
  EXPECT_EQ(listing.find('\x1b'), std::string::npos) << listing;
  EXPECT_EQ(listing.find('\x07'), std::string::npos) << listing;
}

TEST(MonitorSocket, GoesWithEveryEnding) {
  struct Case {
    const char* name;
    std::function<void(DoorProcess&, const DoorDir&)> end;
  };
  auto quit = [](DoorProcess& d) {
    d.Send("4");
    ASSERT_TRUE(d.WaitForText("quit before"));
    d.Send("Y");
  };
  const Case cases[] = {
      {"caller quits", [&](DoorProcess& d, const DoorDir&) { quit(d); }},
      {"error report (the log cannot be written)",
       [&](DoorProcess& d, const DoorDir& dir) {
         std::filesystem::create_directory(dir.path + "/VEXALORN.LOG");
         quit(d);
       }},
      {"caller hangs up", [](DoorProcess& d, const DoorDir&) { d.HangUp(); }},
      {"SIGHUP", [](DoorProcess& d, const DoorDir&) { kill(d.pid(), SIGHUP); }},
      {"SIGTERM", [](DoorProcess& d, const DoorDir&) { kill(d.pid(), SIGTERM); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DoorDir dir(StdioConfig());
    e2e::PrepareDoorDir(dir, true);
    DoorProcess door(e2e::CallerOptions(dir));
    ASSERT_TRUE(e2e::ReachMenu(door, true)) << Explain(door);
    ASSERT_TRUE(dir.Exists(SocketName(door)));
    c.end(door, dir);
    EXPECT_EQ(door.WaitExit(5), 0) << Explain(door);
    EXPECT_FALSE(dir.Exists(SocketName(door)));
  }
}

// Any door file name that is a monitor socket.
std::vector<std::string> Sockets(const DoorDir& dir) {
  std::vector<std::string> found;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path))
    if (krv::MonitorSocketPid(entry.path().filename().string())) found.push_back(entry.path().filename());
  return found;
}

TEST(MonitorSocket, ALocalGameWithoutATerminalIsWatchedToo) {
  DoorDir dir(StdioConfig());
  DoorProcessOptions options = e2e::CallerOptions(dir);
  options.args = {"VEXALORN.CFG", "LOCAL"};
  DoorProcess door(options);  // the sysop's keys on a pipe, no screen at all
  const std::string path = dir.path + "/" + SocketName(door);
  const double deadline = MonotonicSeconds() + 10;
  while (!dir.Exists(SocketName(door)) && MonotonicSeconds() < deadline) usleep(20000);
  Monitor monitor(path);
  ASSERT_TRUE(monitor.connected()) << door.errors();
  // Past the start-up's key wait (and an opening screen) to the menu.
  bool menu = false;
  for (int attempt = 0; attempt < 6 && !menu; ++attempt) {
    door.Send(" ");
    menu = monitor.WaitForText(10, e2e::kMenuTitle, 1.5);
  }
  ASSERT_TRUE(menu) << monitor.Dump();
  EXPECT_EQ(krv::ReadNodeCaller(monitor.screen()).name, "SAM SYSOP");
  monitor.Send(kF10);
  EXPECT_EQ(door.WaitExit(5), 0) << door.errors();
  EXPECT_EQ(e2e::LastLogLine(dir), "OUT: 12:00 Forced Off By Sysop");
  EXPECT_TRUE(Sockets(dir).empty());
}

TEST(MonitorSocket, AStartUpErrorAfterTheSocketIsUpLeavesNone) {
  // A LOCAL game has its socket before the configuration is read; this one
  // is too short and ends the door with a start-up error.
  DoorDir dir({"0", "N", "Test BBS", "Sam Sysop", "DOOR.SYS"});
  DoorProcessOptions options = e2e::CallerOptions(dir);
  options.args = {"VEXALORN.CFG", "LOCAL"};
  DoorProcess door(options);
  EXPECT_EQ(door.WaitExit(5), 0) << door.errors();
  EXPECT_NE(door.errors(), "") << "the sysop is told why";
  EXPECT_TRUE(Sockets(dir).empty());
}

}  // namespace
