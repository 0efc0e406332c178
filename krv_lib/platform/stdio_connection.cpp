#include "krv_lib/platform/stdio_connection.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>

namespace krv {
namespace {

// The BBS shares these descriptors with us (the same open file, the same
// terminal), so they must go back exactly as found, however the door ends.
using SavedLine = StdioConnection::Original;

// Only async-signal-safe calls: this also runs from a fatal signal.
void PutBack(const SavedLine& line) {
  if (line.has_termios) tcsetattr(line.in_fd, TCSANOW, &line.tio);
  fcntl(line.out_fd, F_SETFL, line.out_flags);
  fcntl(line.in_fd, F_SETFL, line.in_flags);
}

// The line to put back when the process ends without Close().
SavedLine g_pending_line;
volatile sig_atomic_t g_pending = 0;

void PutBackPending() {
  if (g_pending) {
    g_pending = 0;
    PutBack(g_pending_line);
  }
}

void OnFatalSignal(int sig) {
  PutBackPending();
  raise(sig);  // the handler was reset: the default action follows
}

void ArmProcessEndRestore() {
  static bool armed = false;
  if (armed) return;
  armed = true;
  std::atexit(PutBackPending);
  // Only where nothing else (a sanitizer, a debugger) has a handler already.
  for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGINT, SIGQUIT}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler != SIG_DFL) continue;
    struct sigaction sa {};
    sa.sa_handler = OnFatalSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND | SA_NODEFER;
    sigaction(sig, &sa, nullptr);
  }
}

// Raw mode: every byte through unchanged, no echo, no line editing, no
// signals from keys, no flow control by the terminal (XON/XOFF are ours).
termios RawMode(termios t) {
  t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  t.c_oflag &= ~OPOST;
  t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~(CSIZE | PARENB);
  t.c_cflag |= CS8;
  // With the descriptor non-blocking, an empty read then fails with EAGAIN;
  // VMIN 0 would make it return 0, which looks like the end of the line.
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace

StdioConnection::StdioConnection(int in_fd, int out_fd) : LineConnection(in_fd, out_fd) {
  SavedLine line;
  line.in_fd = in_fd;
  line.out_fd = out_fd;
  line.in_flags = fcntl(in_fd, F_GETFL);
  line.out_flags = fcntl(out_fd, F_GETFL);
  if (line.in_flags < 0 || line.out_flags < 0) {
    // No usable descriptors: nobody is there, and nothing to put back.
    MarkLost();
    return;
  }
  termios tio{};
  if (isatty(in_fd) && tcgetattr(in_fd, &tio) == 0) {
    line.has_termios = true;
    line.tio = tio;
  }
  ArmProcessEndRestore();
  g_pending = 0;
  g_pending_line = line;
  g_pending = 1;
  if (line.has_termios) {
    termios raw = RawMode(tio);
    tcsetattr(in_fd, TCSANOW, &raw);
  }
  fcntl(in_fd, F_SETFL, line.in_flags | O_NONBLOCK);
  fcntl(out_fd, F_SETFL, line.out_flags | O_NONBLOCK);
  original_ = line;
}

StdioConnection::~StdioConnection() { Close(); }

void StdioConnection::Close() {
  MarkClosed();
  if (!original_) return;
  PutBack(*original_);
  if (g_pending && g_pending_line.in_fd == original_->in_fd &&
      g_pending_line.out_fd == original_->out_fd) {
    g_pending = 0;
  }
  original_.reset();
}

}  // namespace krv
