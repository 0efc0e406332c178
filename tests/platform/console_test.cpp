// The console as the door uses it: the local keyboard in each kind of
// console, sysop messages, and the terminal drawing on a pty.
#include "krv_lib/platform/console.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/key_decoder.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/wait.h"
#include "support/platform/caller_screen.h"
#include "support/platform/processes.h"
#include "support/platform/pty.h"

namespace {

using krv::ExtendedKey;
using krv::FunctionKey;

// Puts other files in place of fds 0, 1 and 2 for one test and puts the
// originals back afterwards, whatever happens in between.
class StdioSwap {
 public:
  StdioSwap() {
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    for (int fd = 0; fd < 3; ++fd) saved_[fd] = dup(fd);
  }
  ~StdioSwap() {
    std::fflush(stdout);
    std::fflush(stderr);
    for (int fd = 0; fd < 3; ++fd) {
      dup2(saved_[fd], fd);
      close(saved_[fd]);
    }
  }
  void Use(int fd, int replacement) { dup2(replacement, fd); }
  void Close(int fd) { close(fd); }

 private:
  std::array<int, 3> saved_{};
};

struct Pipe {
  Pipe() { EXPECT_EQ(pipe(fds), 0); }
  ~Pipe() { CloseRead(), CloseWrite(); }
  void CloseRead() { if (fds[0] >= 0) close(fds[0]), fds[0] = -1; }
  void CloseWrite() { if (fds[1] >= 0) close(fds[1]), fds[1] = -1; }
  void Send(const std::string& bytes) { ASSERT_EQ(write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  std::string Receive() {
    std::string out;
    char buf[512];
    pollfd p{fds[0], POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
      ssize_t n = read(fds[0], buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, n);
    }
    return out;
  }
  int fds[2] = {-1, -1};
};

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    krv::StopConsole();
    krv::ResetConsole();
    krv::Screen().Reset();
    krv::UseClock(nullptr);
  }
  void TearDown() override {
    krv::StopConsole();
    krv::ResetConsole();
    krv::UseClock(nullptr);
  }
};

TEST_F(ConsoleTest, PushedKeysAreReadOneAtATime) {
  krv::StartConsole(krv::ConsoleKind::kHeadless);
  EXPECT_FALSE(krv::LocalKeyWaiting());
  EXPECT_EQ(krv::ReadLocalKey(), "");
  krv::PushLocalKeys(std::string("y\0H\r\0D", 6));
  EXPECT_TRUE(krv::LocalKeyWaiting());
  EXPECT_EQ(krv::ReadLocalKey(), "y");
  EXPECT_EQ(krv::ReadLocalKey(), ExtendedKey('H'));
  EXPECT_EQ(krv::ReadLocalKey(), "\r");
  EXPECT_EQ(krv::ReadLocalKey(), FunctionKey(10));
  EXPECT_EQ(krv::ReadLocalKey(), "");
  EXPECT_FALSE(krv::ConsoleAttached());
}

TEST_F(ConsoleTest, PushedKeyEndsTheDoorsWaitAtOnce) {
  krv::FakeClock clock;
  krv::UseClock(&clock);
  krv::PushLocalKeys("x");  // no console started: a pushed key still counts
  EXPECT_TRUE(krv::WaitForInput(30));
  EXPECT_EQ(clock.total_waited(), 0.0);
  EXPECT_EQ(krv::ReadLocalKey(), "x");
  EXPECT_FALSE(krv::WaitForInput(30));
}

TEST_F(ConsoleTest, RawWritesGoThroughTheInterpreterOntoTheScreen) {
  krv::ConsoleRawWrite("\x1b[3;5H\x1b[1;3");
  krv::ConsoleRawWrite("1mHi");
  EXPECT_EQ(krv::Screen().Text(3, 5, 2), "Hi");
  EXPECT_EQ(krv::Screen().At(3, 5).attr, 0x0c);
}

// ---- sysop messages and stderr ------------------------------------------------

TEST_F(ConsoleTest, SysopMessageGoesOnTheScreenAndToStderrUnlessItIsTheCallers) {
  struct Case {
    bool stderr_is_caller;
    std::string on_stderr;
  };
  for (const Case& c : {Case{false, "Config file not found\n"}, Case{true, ""}}) {
    SCOPED_TRACE(c.stderr_is_caller);
    krv::Screen().Reset();
    krv::Screen().MoveCursor(4, 7);
    krv::SetStderrIsCaller(c.stderr_is_caller);
    Pipe err;
    std::string written;
    {
      StdioSwap swap;
      swap.Use(2, err.fds[1]);
      krv::SysopMessageLine("Config file not found");
    }
    written = err.Receive();
    EXPECT_EQ(written, c.on_stderr);
    EXPECT_EQ(krv::Screen().Text(4, 7, 21), "Config file not found");
    EXPECT_EQ(krv::Screen().CursorRow(), 5);
    EXPECT_EQ(krv::Screen().CursorCol(), 1);
  }
}

TEST_F(ConsoleTest, StderrCountsAsTheCallersWhenItSharesTheirFile) {
  struct Case {
    const char* name;
    std::function<void(StdioSwap&, int pipe_fd, int other_fd)> arrange;
    bool is_caller;
  };
  const std::vector<Case> cases = {
      {"own pipe", [](StdioSwap& s, int p, int o) { s.Use(0, o), s.Use(1, o), s.Use(2, p); }, false},
      {"stdout's file", [](StdioSwap& s, int p, int o) { s.Use(0, o), s.Use(1, p), s.Use(2, p); }, true},
      {"stdin's file", [](StdioSwap& s, int p, int o) { s.Use(0, p), s.Use(1, o), s.Use(2, p); }, true},
      {"closed", [](StdioSwap& s, int p, int o) { s.Use(0, o), s.Use(1, o), s.Close(2); }, true},
  };
  for (const Case& c : cases) {
    Pipe ours, other;
    bool is_caller;
    {
      StdioSwap swap;
      c.arrange(swap, ours.fds[1], other.fds[1]);
      is_caller = krv::StderrIsCallerByDefault();
    }
    EXPECT_EQ(is_caller, c.is_caller) << c.name;
  }
}

TEST_F(ConsoleTest, StderrOnTheSameTerminalAsStdinIsTheCallers) {
  int master, slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int again = open(ttyname(slave), O_RDWR | O_NOCTTY);  // a second opening of the same terminal
  ASSERT_GE(again, 0);
  Pipe out;
  bool is_caller;
  {
    StdioSwap swap;
    swap.Use(0, slave);
    swap.Use(1, out.fds[1]);
    swap.Use(2, again);
    is_caller = krv::StderrIsCallerByDefault();
  }
  EXPECT_TRUE(is_caller);
  close(again);
  close(slave);
  close(master);
}

// ---- whose terminal it is ------------------------------------------------------

// Until the caller's line is open, sysop-only messages go to the terminal
// only when a sysop's shell started the door there; a BBS's pty belongs to
// the caller.
TEST(StartedFromAShell, OnlyAShellsJobOnItsOwnTerminal) {
  enum class How { kShellJob, kSessionLeader, kNotItsTerminal, kPipe };
  struct Case {
    const char* name;
    How how;
    bool from_shell;
  };
  for (const Case& c : {Case{"job of an interactive shell", How::kShellJob, true},
                        Case{"leader of a BBS's new session on the pty", How::kSessionLeader, false},
                        Case{"a pty that is not its controlling terminal", How::kNotItsTerminal, false},
                        Case{"stdin a pipe", How::kPipe, false}}) {
    int master, slave;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    if (child == 0) {
      switch (c.how) {
        case How::kShellJob: BecomeShellJob(slave); break;
        case How::kSessionLeader: setsid(), ioctl(slave, TIOCSCTTY, 0); break;
        case How::kNotItsTerminal: setsid(); break;
        case How::kPipe: break;
      }
      dup2(c.how == How::kPipe ? fds[0] : slave, 0);
      _exit(krv::StartedFromAShell() ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status)) << c.name;
    EXPECT_EQ(WEXITSTATUS(status) == 1, c.from_shell) << c.name;
    close(fds[0]), close(fds[1]), close(slave), close(master);
  }
}

TEST(IsSysopTerminal, KnowsTheTerminalOnStdin) {
  int master, slave, other_master, other_slave;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ASSERT_EQ(openpty(&other_master, &other_slave, nullptr, nullptr, nullptr), 0);
  std::string ours = ttyname(slave), other = ttyname(other_slave);
  bool is_ours, is_other, is_null;
  {
    StdioSwap swap;
    swap.Use(0, slave);
    is_ours = krv::IsSysopTerminal(ours);
    is_other = krv::IsSysopTerminal(other);
    is_null = krv::IsSysopTerminal("/dev/null");
  }
  EXPECT_TRUE(is_ours);
  EXPECT_FALSE(is_other);
  EXPECT_FALSE(is_null);
  for (int fd : {master, slave, other_master, other_slave}) close(fd);
}

// ---- keys from stdin without a terminal -------------------------------------

TEST_F(ConsoleTest, HeadlessStdinDecodesKeysAndStopsWatchingAtEndOfInput) {
  Pipe in;
  StdioSwap swap;
  swap.Use(0, in.fds[0]);
  krv::StartConsole(krv::ConsoleKind::kHeadlessStdin);
  in.Send("a\r\n\x1b[A\x1bOP\x7f");
  EXPECT_TRUE(krv::WaitForInput(5));
  std::vector<std::string> keys;
  for (std::string k = krv::ReadLocalKey(); !k.empty(); k = krv::ReadLocalKey()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "\r", ExtendedKey('H'), FunctionKey(1), "\b"}));

  // ESC alone: the wait sleeps no longer than the hold, then it is a key.
  in.Send("\x1b");
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(krv::WaitForInput(5));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(krv::ReadLocalKey(), "\x1b");

  // End of input: nothing more, and the wait must block rather than spin.
  in.CloseWrite();
  EXPECT_EQ(krv::ReadLocalKey(), "");
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(krv::WaitForInput(0.2));
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(150));
  krv::StopConsole();
}

// ---- the sysop's terminal -------------------------------------------------------

// Collects what the door draws on a pty, so ncurses never blocks on a full
// buffer.
class PtyReader {
 public:
  explicit PtyReader(int master) : master_(master), thread_([this] { Run(); }) {}
  ~PtyReader() {
    stop_ = true;
    thread_.join();
  }
  std::string Text() {
    std::lock_guard<std::mutex> lock(mutex_);
    return text_;
  }
  bool WaitFor(const std::string& needle) {
    for (int i = 0; i < 200; ++i) {
      if (Text().find(needle) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

 private:
  void Run() {
    char buf[4096];
    while (!stop_) {
      pollfd p{master_, POLLIN, 0};
      if (poll(&p, 1, 20) <= 0) continue;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      std::lock_guard<std::mutex> lock(mutex_);
      text_.append(buf, n);
    }
  }
  int master_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::string text_;
  std::thread thread_;
};

// Sets an environment variable for one scope and puts the old value back.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    if (old) old_ = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (old_) setenv(name_, old_->c_str(), 1);
    else unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The terminal console on a pty of the given size and terminal type, as if
// the sysop's terminal were that pty; what it draws is collected.
class PtyConsole {
 public:
  PtyConsole(int rows, int cols, const char* term, const char* locale = "C.UTF-8")
      : pty_(rows, cols), reader_(pty_.master), term_("TERM", term), locale_("LC_ALL", locale) {
    swap_.Use(0, pty_.slave);
    swap_.Use(1, pty_.slave);
    krv::StartConsole(krv::ConsoleKind::kTerminal);
  }
  ~PtyConsole() { krv::StopConsole(); }

  PtyReader& reader() { return reader_; }
  // Bytes as the sysop's terminal sends them for a key.
  void Type(const std::string& bytes) {
    ASSERT_EQ(write(pty_.master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The next `count` keys, or fewer when they do not come within a second.
  std::vector<std::string> Keys(std::size_t count) {
    std::vector<std::string> keys;
    for (int i = 0; i < 20 && keys.size() < count; ++i) {
      krv::WaitForInput(0.05);
      for (std::string key = krv::ReadLocalKey(); !key.empty(); key = krv::ReadLocalKey()) keys.push_back(key);
    }
    return keys;
  }

 private:
  Pty pty_;
  PtyReader reader_;
  ScopedEnv term_, locale_;
  StdioSwap swap_;
};

TEST_F(ConsoleTest, TerminalConsoleDrawsTheScreenAndReadsKeysOnAPty) {
  bool attached = false, attached_after = true, drawn = false, stopped = false;
  bool idle_quiet = false, redrawn = false;
  std::string key, message_line;
  {
    PtyConsole console(25, 80, "xterm");
    PtyReader& reader = console.reader();
    attached = krv::ConsoleAttached();
    krv::Screen().SetColours(krv::Colour::kYellow, krv::Colour::kBlue);
    krv::Screen().MoveCursor(3, 10);
    krv::Screen().Print("Vexa\xc9\xcd");
    krv::WaitForInput(0.01);  // the door going idle draws the screen
    drawn = reader.WaitFor("Vexa\u2554\u2550");
    // Nothing changed: nothing is sent. A change is sent at the next refresh.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::size_t before = reader.Text().size();
    krv::RefreshConsole();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    idle_quiet = reader.Text().size() == before;
    krv::Screen().Print("Lorn");
    krv::RefreshConsole();
    redrawn = reader.WaitFor("Lorn");

    console.Type("\x1bOP");
    std::vector<std::string> keys = console.Keys(1);
    if (!keys.empty()) key = keys.front();
    krv::SysopMessageLine("Drop file not found");
    krv::StopConsole();
    attached_after = krv::ConsoleAttached();
    krv::StopConsole();  // twice is harmless
    stopped = reader.WaitFor("Drop file not found\r\n");  // the terminal's own line end
    message_line = reader.Text();
  }

  EXPECT_TRUE(attached);
  EXPECT_TRUE(drawn) << testing::PrintToString(message_line);
  EXPECT_TRUE(idle_quiet);
  EXPECT_TRUE(redrawn);
  EXPECT_EQ(key, FunctionKey(1));
  EXPECT_FALSE(attached_after);
  EXPECT_TRUE(stopped);
  // The message is printed once, after the terminal was given back.
  std::size_t at = message_line.find("Drop file not found");
  EXPECT_EQ(message_line.find("Drop file not found", at + 1), std::string::npos);
}

// Sysops' terminals send F1-F10 in several encodings, and their terminal
// type often names another terminal (TERM=xterm on a Linux console, TERM=vt100
// in a screen session): every encoding is a function key under every type.
TEST_F(ConsoleTest, TerminalConsoleKnowsTheCommonKeyEncodingsWhateverTermSays) {
  const std::string typed = "\x1bOP\x1b[11~\x1b[[A"  // F1: xterm, VT220, Linux console
                            "\x1bOQ\x1b[12~\x1b[[B"  // F2
                            "\x1b[18~\x1b[21~\x1b[[E\x1b[A\x1bOAx";
  const std::vector<std::string> keys = {
      FunctionKey(1), FunctionKey(1),  FunctionKey(1), FunctionKey(2),  FunctionKey(2), FunctionKey(2),
      FunctionKey(7), FunctionKey(10), FunctionKey(5), ExtendedKey('H'), ExtendedKey('H'), "x"};
  for (const char* term : {"xterm", "linux", "vt100", "screen"}) {
    SCOPED_TRACE(term);
    PtyConsole console(25, 80, term);
    console.Type(typed);
    EXPECT_EQ(console.Keys(keys.size()), keys);
    // ESC alone is a key of its own once nothing follows it.
    console.Type("\x1b");
    EXPECT_EQ(console.Keys(1), std::vector<std::string>{"\x1b"});
  }
}

// A terminal smaller than the door's screen says so where the sysop looks:
// on the bottom row when nothing is below the screen, under it otherwise.
TEST_F(ConsoleTest, TerminalTooSmallForTheScreenSaysSo) {
  struct Case {
    int rows, cols;
    int note_row;  // 0: no note
    std::string note;
  };
  const std::vector<Case> cases = {
      {25, 80, 0, ""},
      {30, 100, 0, ""},
      {24, 80, 24, "Terminal is 80x24; the door needs 80x25"},
      {30, 70, 26, "Terminal is 70x30; the door needs 80x25"},
      {20, 60, 20, "Terminal is 60x20; the door needs 80x25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.cols) + "x" + std::to_string(c.rows));
    krv::Screen().Reset();
    for (int row = 1; row <= krv::LocalScreen::kRows; ++row) {
      krv::Screen().MoveCursor(row, 1);
      krv::Screen().Print("row " + std::to_string(row));
    }
    CallerScreen shown(c.rows, c.cols);
    {
      PtyConsole console(c.rows, c.cols, "xterm", "C");
      krv::RefreshConsole();
      console.reader().WaitFor("row 1");
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      shown.Feed(console.reader().Text());
    }
    std::string dump = shown.Dump();
    EXPECT_EQ(dump.find("Terminal is") == std::string::npos, c.note_row == 0) << dump;
    if (c.note_row == 0) continue;
    EXPECT_NE(shown.Text(c.note_row, 1, c.cols).find(c.note), std::string::npos) << dump;
    // The screen's own rows above the note are all there.
    for (int row = 1; row < std::min(c.note_row, krv::LocalScreen::kRows + 1); ++row)
      EXPECT_EQ(shown.Text(row, 1, 7).substr(0, 4), "row ") << row << "\n" << dump;
  }
}

}  // namespace
