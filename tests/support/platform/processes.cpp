#include "support/platform/processes.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

int AsAnotherUser(const std::function<int()>& fn) {
  constexpr uid_t kNobody = 65534;
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(255);
    _exit(fn());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

void BecomeShellJob(int tty) {
  setsid();
  ioctl(tty, TIOCSCTTY, 0);
  pid_t job = fork();
  if (job > 0) {
    int status = 0;
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  setpgid(0, 0);
  // A group not yet in the foreground takes the terminal, as a shell does.
  signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(tty, getpid());
  signal(SIGTTOU, SIG_DFL);
}

double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
