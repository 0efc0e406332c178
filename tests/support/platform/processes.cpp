/*
 * Process helpers for tests. AsAnotherUser runs a function in a child that, when root, drops to
 * uid and gid 65534. RunNodesTogether forks count children that block on a shared start pipe,
 * report (node, result) byte pairs on a results pipe, then wait on a done pipe until the parent
 * closes it. BecomeShellJob gives a tty a new session with a waiting leader and a foreground job,
 * and MonotonicSeconds reads CLOCK_MONOTONIC.
 */
#include "support/platform/processes.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

int AsAnotherUser(const std::function<int()>& fn) {
  constexpr uid_t kNobody = 65534;
  pid_t child = fork();
  if (child == 0) {
    // The group goes first, because once the user is nobody setgid is no longer permitted. When
    // not root, fn runs as the current user. Exit 255 marks a failed switch, so an fn that itself
    // returns 255 also reads as -1.
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(255);
    _exit(fn());
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status) == 255 ? -1 : WEXITSTATUS(status);
}

std::vector<int> RunNodesTogether(int count, const std::function<int(int node)>& fn) {
  int start[2], results[2], done[2];
  // When any pipe cannot be made, no child is forked and every node reports -1.
  if (pipe(start) != 0 || pipe(results) != 0 || pipe(done) != 0) return std::vector<int>(count, -1);
  std::vector<pid_t> nodes;
  for (int node = 0; node < count; ++node) {
    pid_t pid = fork();
    if (pid == 0) {
      close(start[1]);
      close(results[0]);
      close(done[1]);
      char go;
      if (read(start[0], &go, 1) != 1) _exit(2);
      // Only the low byte of the node number and of fn's result travel, which is why results are
      // limited to 0-255.
      const unsigned char said[2] = {static_cast<unsigned char>(node),
                                     static_cast<unsigned char>(fn(node))};
      if (write(results[1], said, 2) != 2) _exit(2);
      // This blocks until the parent closes done[1]; read then returns 0, and every node is freed
      // together.
      if (read(done[0], &go, 1) < 0) _exit(2);  // the pipe closes once all have said
      _exit(0);
    }
    // A failed fork leaves that node out of nodes, and its slot keeps -1.
    if (pid > 0) nodes.push_back(pid);
  }
  // The parent drops its copies of the children's ends, so the results pipe reaches end of file
  // once every child has exited.
  close(start[0]);
  close(results[1]);
  close(done[0]);
  // One start byte per forked node; each child takes one, so all become runnable together when the
  // write lands.
  const std::string go(nodes.size(), 'g');
  ssize_t released = write(start[1], go.data(), go.size());
  (void)released;  // a node that missed it says nothing and counts as -1
  close(start[1]);
  std::vector<int> said(count, -1);
  unsigned char pair[2];
  // Ends when every node has said or died: then no writer is left.
  for (std::size_t heard = 0; heard < nodes.size() && read(results[0], pair, 2) == 2; ++heard)
    if (pair[0] < count) said[pair[0]] = pair[1];
  close(results[0]);
  // Closing done only after the results loop means no node lets go of what it holds until every
  // node has reported or died.
  close(done[1]);
  for (pid_t pid : nodes) waitpid(pid, nullptr, 0);
  return said;
}

void BecomeShellJob(int tty) {
  // setsid leaves this process with no controlling terminal, which TIOCSCTTY needs before it can
  // claim tty.
  setsid();
  ioctl(tty, TIOCSCTTY, 0);
  pid_t job = fork();
  // The session leader stands for the shell: it waits for the job, retrying when interrupted, and
  // exits with the job's status, or 128 plus the signal when the job was killed.
  if (job > 0) {
    int status = 0;
    while (waitpid(job, &status, 0) < 0 && errno == EINTR) {
    }
    _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  // The job gets its own process group, as a shell gives each command line.
  setpgid(0, 0);
  // A group not yet in the foreground takes the terminal, as a shell does.
  signal(SIGTTOU, SIG_IGN);
  tcsetpgrp(tty, getpid());
  signal(SIGTTOU, SIG_DFL);
}

double MonotonicSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Nanoseconds become the fractional part, for example 5 s and 250000000 ns give 5.25.
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}
