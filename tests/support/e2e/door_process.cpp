#include "support/e2e/door_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "support/platform/processes.h"

DoorProcess::DoorProcess(const DoorProcessOptions& options) : screen_(options.rows, options.cols) {
  // Close-on-exec, so a door started later does not inherit this one's
  // line: its hang-up would go unseen while the other door runs.
  int err_pipe[2];
  if (pipe2(err_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  int in_pipe[2] = {-1, -1}, out_pipe[2] = {-1, -1};
  int master = -1, slave = -1;
  int sockets[2] = {-1, -1};
  if (options.caller_socket_fd >= 0) {
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) throw std::runtime_error("socketpair");
  } else if (options.use_pty) {
    winsize ws{};
    ws.ws_row = static_cast<unsigned short>(options.rows);
    ws.ws_col = static_cast<unsigned short>(options.cols);
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) throw std::runtime_error("openpty");
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
  } else {
    if (pipe2(in_pipe, O_CLOEXEC) != 0 || pipe2(out_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  }
  pid_ = fork();
  if (pid_ == 0) {
    if (chdir(options.dir.c_str()) != 0) _exit(127);
    if (options.caller_socket_fd >= 0) {
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0);
      dup2(null, 1);
      close(null);
    } else if (options.use_pty) {
      if (options.stderr_on_pty) dup2(slave, 2);
      if (options.from_shell) {
        BecomeShellJob(slave);
      } else {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
      }
      dup2(slave, 0);
      dup2(slave, 1);
      close(master);
      close(slave);
    } else {
      dup2(in_pipe[0], 0);
      dup2(out_pipe[1], 1);
      close(in_pipe[0]);
      close(in_pipe[1]);
      close(out_pipe[0]);
      close(out_pipe[1]);
    }
    if (!(options.use_pty && options.stderr_on_pty)) dup2(err_pipe[1], 2);
    close(err_pipe[0]);
    close(err_pipe[1]);
    if (options.caller_socket_fd >= 0) {
      // Placed last, so no descriptor set up above can land on its number.
      close(sockets[0]);
      if (sockets[1] == options.caller_socket_fd) {
        fcntl(sockets[1], F_SETFD, 0);  // dup2 onto itself would keep close-on-exec
      } else {
        dup2(sockets[1], options.caller_socket_fd);
        close(sockets[1]);
      }
    }
    for (const auto& [k, v] : options.env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(options.program.c_str()));
    for (const auto& a : options.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(options.program.c_str(), argv.data());
    _exit(127);
  }
  close(err_pipe[1]);
  err_from_door_ = err_pipe[0];
  if (options.caller_socket_fd >= 0) {
    close(sockets[1]);
    to_door_ = sockets[0];
    from_door_ = sockets[0];
  } else if (options.use_pty) {
    close(slave);
    to_door_ = master;
    from_door_ = master;
  } else {
    close(in_pipe[0]);
    close(out_pipe[1]);
    to_door_ = in_pipe[1];
    from_door_ = out_pipe[0];
  }
  fcntl(from_door_, F_SETFL, fcntl(from_door_, F_GETFL) | O_NONBLOCK);
  fcntl(err_from_door_, F_SETFL, fcntl(err_from_door_, F_GETFL) | O_NONBLOCK);
  signal(SIGPIPE, SIG_IGN);
}

DoorProcess::~DoorProcess() {
  if (!exited_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, &status_, 0);
  }
  if (to_door_ >= 0) close(to_door_);
  if (from_door_ >= 0 && from_door_ != to_door_) close(from_door_);
  if (err_from_door_ >= 0) close(err_from_door_);
}

void DoorProcess::Send(std::string_view keys) {
  // A pty or socket is one non-blocking descriptor for both directions: wait
  // for room, taking in what the door sends meanwhile, so that neither side
  // waits on the other.
  const double deadline = MonotonicSeconds() + 10;
  while (!keys.empty() && to_door_ >= 0) {
    ssize_t n = write(to_door_, keys.data(), keys.size());
    if (n > 0) {
      keys.remove_prefix(static_cast<size_t>(n));
    } else if (n < 0 && (errno == EAGAIN || errno == EINTR) && MonotonicSeconds() < deadline) {
      pollfd room{to_door_, POLLOUT, 0};
      poll(&room, 1, 20);
      if (from_door_ >= 0) ReadSome(0);
    } else {
      return;
    }
  }
}

bool DoorProcess::ReadSome(double timeout) {
  if (from_door_ < 0) return false;
  pollfd pfd{from_door_, POLLIN, 0};
  int r = poll(&pfd, 1, static_cast<int>(timeout * 1000));
  if (r <= 0) return false;
  char buf[8192];
  ssize_t n = read(from_door_, buf, sizeof buf);
  if (n > 0) {
    output_.append(buf, static_cast<size_t>(n));
    screen_.Feed(std::string_view(buf, static_cast<size_t>(n)));
    return true;
  }
  if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
    // End of the door's output (or the pty's slave side closed).
    if (from_door_ != to_door_) close(from_door_);
    else {
      close(from_door_);
      to_door_ = -1;
    }
    from_door_ = -1;
  }
  return false;
}

bool DoorProcess::WaitFor(const std::function<bool(const CallerScreen&)>& done, double timeout) {
  double deadline = MonotonicSeconds() + timeout;
  for (;;) {
    if (done(screen_)) return true;
    double left = deadline - MonotonicSeconds();
    if (left <= 0 || from_door_ < 0) return done(screen_);
    ReadSome(left < 0.2 ? left : 0.2);
  }
}

bool DoorProcess::WaitForText(std::string_view text, double timeout) {
  return WaitFor([&](const CallerScreen& s) { return s.Dump().find(text) != std::string::npos; },
                 timeout);
}

void DoorProcess::Drain(double seconds) {
  double deadline = MonotonicSeconds() + seconds;
  while (from_door_ >= 0) {
    double left = deadline - MonotonicSeconds();
    if (left <= 0) break;
    ReadSome(left);
  }
}

void DoorProcess::HangUp() {
  if (to_door_ >= 0 && to_door_ != from_door_) {
    close(to_door_);
    to_door_ = -1;
  } else if (to_door_ >= 0) {
    // A pty: closing the master is the hang-up.
    close(to_door_);
    to_door_ = -1;
    from_door_ = -1;
  }
}

void DoorProcess::CloseOutput() {
  if (from_door_ < 0 || from_door_ == to_door_) return;
  close(from_door_);
  from_door_ = -1;
}

int DoorProcess::WaitExit(double timeout) {
  double deadline = MonotonicSeconds() + timeout;
  while (!exited_) {
    pid_t r = wait4(pid_, &status_, WNOHANG, &usage_);
    if (r == pid_) {
      exited_ = true;
      break;
    }
    if (MonotonicSeconds() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status_, 0);
      exited_ = true;
      return -1;
    }
    if (from_door_ >= 0) ReadSome(0.05);
    else usleep(20000);
  }
  while (from_door_ >= 0 && ReadSome(0.05)) {
  }
  return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
}

const std::string& DoorProcess::errors() {
  if (err_from_door_ >= 0) {
    char buf[4096];
    for (;;) {
      ssize_t n = read(err_from_door_, buf, sizeof buf);
      if (n <= 0) break;
      errors_.append(buf, static_cast<size_t>(n));
    }
  }
  return errors_;
}
