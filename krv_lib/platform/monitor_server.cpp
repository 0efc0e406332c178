#include "krv_lib/platform/monitor_server.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/console.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/monitor_protocol.h"
#include "krv_lib/platform/wait.h"

namespace krv {
namespace {

// Small send buffers: a monitor that stops reading is cut off after a few
// frames instead of queueing seconds of stale screens in the kernel.
constexpr int kSendBufferBytes = 32 * 1024;
constexpr std::size_t kMaxKeyBytesPerPass = 4096;

struct Client {
  int fd = -1;
  MonitorKeyReader keys;
  std::string remainder;     // the rest of a frame the socket took in part
  std::uint64_t frame_id = 0;  // last frame this monitor got (or is getting)
  bool ever_sent = false;
  double last_send = 0;      // day-clock second of the last frame started
  bool blocked = false;      // its socket is full: wait until it can write
  bool watching_output = false;
};

struct Server {
  bool running = false;
  int listen_fd = -1;
  int epoll_fd = -1;
  std::string path;
  std::vector<Client> clients;
  std::string frame;
  std::uint64_t frame_id = 0;
  std::optional<std::uint64_t> built_version;
  // Set when the wait asked how long it may sleep; tells the before-wait hook
  // that this is a wait that will wake for the next due frame.
  bool hold_consulted = false;
  bool exit_handler_installed = false;
};

Server& State() {
  static Server server;
  return server;
}

double SecondsSince(double then, double now) {
  double d = now - then;
  return d < 0 ? d + 86400.0 : d;  // the day clock restarts at midnight
}

void CloseClient(Client& c) {
  if (c.fd < 0) return;
  epoll_ctl(State().epoll_fd, EPOLL_CTL_DEL, c.fd, nullptr);
  close(c.fd);
  c.fd = -1;
}

void WatchOutput(Client& c, bool on) {
  if (c.fd < 0 || c.watching_output == on) return;
  epoll_event ev{};
  ev.events = EPOLLIN | (on ? EPOLLOUT : 0u);
  ev.data.fd = c.fd;
  epoll_ctl(State().epoll_fd, EPOLL_CTL_MOD, c.fd, &ev);
  c.watching_output = on;
}

void AcceptMonitors() {
  Server& s = State();
  for (;;) {
    int fd = accept4(s.listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;
    }
    ucred cred{};
    socklen_t len = sizeof cred;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
        !MonitorPeerAllowed(cred.uid, geteuid())) {
      close(fd);
      continue;
    }
    int bytes = kSendBufferBytes;
    setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    if (epoll_ctl(s.epoll_fd, EPOLL_CTL_ADD, fd, &ev) != 0) {
      close(fd);
      continue;
    }
    Client c;
    c.fd = fd;
    s.clients.push_back(std::move(c));
  }
}

// Takes what a monitor typed; returns whether any whole key arrived.
bool ReadKeys(Client& c) {
  char buf[512];
  std::string keys;
  std::size_t total = 0;
  while (total < kMaxKeyBytesPerPass) {
    ssize_t n = read(c.fd, buf, sizeof buf);
    if (n > 0) {
      total += static_cast<std::size_t>(n);
      keys += c.keys.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) CloseClient(c);
    break;
  }
  if (keys.empty()) return false;
  PushLocalKeys(keys);
  return true;
}

// Sends as much of `bytes` as the socket takes now. Returns the count sent,
// or -1 when the monitor is gone (closed here).
ssize_t SendSome(Client& c, std::string_view bytes) {
  for (;;) {
    ssize_t n = send(c.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
    CloseClient(c);
    return -1;
  }
}

void RefreshFrame() {
  Server& s = State();
  std::uint64_t version = Screen().Version();
  if (s.built_version == version) return;
  s.built_version = version;
  std::string frame = EncodeMonitorFrame(Screen());
  if (frame == s.frame) return;  // touched but unchanged: nothing to send
  s.frame = std::move(frame);
  ++s.frame_id;
}

void Deliver(Client& c, double now, bool ignore_rate) {
  Server& s = State();
  if (!c.remainder.empty()) {
    ssize_t n = SendSome(c, c.remainder);
    if (n < 0) return;
    c.remainder.erase(0, static_cast<std::size_t>(n));
    if (!c.remainder.empty()) {
      c.blocked = true;
      return;
    }
  }
  if (c.frame_id == s.frame_id || c.blocked) return;
  if (!ignore_rate && c.ever_sent && SecondsSince(c.last_send, now) < kMonitorFrameInterval) return;
  ssize_t n = SendSome(c, s.frame);
  if (n < 0) return;
  if (n == 0) {
    // Dropped whole; the monitor gets the screen as it is then, once it can
    // take a frame again.
    c.blocked = true;
    return;
  }
  c.frame_id = s.frame_id;
  c.ever_sent = true;
  c.last_send = now;
  if (static_cast<std::size_t>(n) < s.frame.size()) {
    c.remainder.assign(s.frame, static_cast<std::size_t>(n));
    c.blocked = true;
  }
}

// One pass over the socket: new monitors, writable monitors, keys (when
// `take_keys`), then the frames that are due. Returns whether keys arrived.
bool Service(bool take_keys, bool ignore_rate) {
  Server& s = State();
  if (!s.running) return false;
  bool keys = false;
  epoll_event events[32];
  int count = epoll_wait(s.epoll_fd, events, 32, 0);
  for (int i = 0; i < count; ++i) {
    int fd = events[i].data.fd;
    if (fd == s.listen_fd) {
      AcceptMonitors();
      continue;
    }
    auto it = std::find_if(s.clients.begin(), s.clients.end(), [&](const Client& c) { return c.fd == fd; });
    if (it == s.clients.end()) continue;
    if (events[i].events & EPOLLOUT) it->blocked = false;
    // Keys (and a monitor's hang-up) are taken only where the wait reports
    // them as input; left unread they keep the socket ready, so the wait
    // comes back for them at once.
    if (take_keys && (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR))) keys |= ReadKeys(*it);
  }
  RefreshFrame();
  double now = DayClock();
  for (Client& c : s.clients) {
    if (c.fd >= 0) Deliver(c, now, ignore_rate);
    if (c.fd >= 0) WatchOutput(c, c.blocked);
  }
  std::erase_if(s.clients, [](const Client& c) { return c.fd < 0; });
  return keys;
}

double SecondsUntilNextFrame() {
  Server& s = State();
  double now = DayClock();
  double soonest = -1;
  for (const Client& c : s.clients) {
    if (c.blocked || c.frame_id == s.frame_id) continue;
    double left = c.ever_sent ? kMonitorFrameInterval - SecondsSince(c.last_send, now) : 0;
    if (left < 0) left = 0;
    if (soonest < 0 || left < soonest) soonest = left;
  }
  return soonest;
}

class MonitorSource : public InputSource {
 public:
  int PollFd() const override { return State().epoll_fd; }
  bool HasBufferedInput() override { return Service(true, false); }
  double HoldSeconds() override {
    Service(false, false);
    State().hold_consulted = true;
    return SecondsUntilNextFrame();
  }
};

MonitorSource& Source() {
  static MonitorSource source;
  return source;
}

void BeforeWait() {
  Server& s = State();
  // A wait that asked for the next frame's time will wake for it; any other
  // wait (a pause that no key cuts short) could sleep for seconds, so what is
  // pending goes out now.
  bool will_wake = s.hold_consulted;
  s.hold_consulted = false;
  Service(false, !will_wake);
}

void StopAtExit() { StopMonitorServer(); }

}  // namespace

bool MonitorPeerAllowed(uid_t peer_uid, uid_t door_uid) { return peer_uid == door_uid || peer_uid == 0; }

bool StartMonitorServer(std::string_view file_base_name) {
  Server& s = State();
  if (s.running) return true;
  std::string name = MonitorSocketName(std::string(file_base_name), static_cast<long>(getpid()));
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (name.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, name.c_str(), name.size() + 1);
  char cwd[4096];
  if (!getcwd(cwd, sizeof cwd)) return false;

  // A socket under our own process id can only be left from a door that was
  // killed outright; anything else under that name is not ours to remove.
  struct stat st {};
  if (lstat(name.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode) || unlink(name.c_str()) != 0) return false;
  }

  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // The socket file takes its mode from the umask; only the owner may connect.
  mode_t old_mask = umask(0177);
  int bound = bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  umask(old_mask);
  if (bound != 0) {
    close(fd);
    return false;
  }
  int ep = epoll_create1(EPOLL_CLOEXEC);
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.fd = fd;
  if (listen(fd, 8) != 0 || ep < 0 || epoll_ctl(ep, EPOLL_CTL_ADD, fd, &ev) != 0) {
    if (ep >= 0) close(ep);
    close(fd);
    unlink(name.c_str());
    return false;
  }
  s.listen_fd = fd;
  s.epoll_fd = ep;
  s.path = std::string(cwd) + "/" + name;
  s.clients.clear();
  s.frame.clear();
  s.frame_id = 0;
  s.built_version.reset();
  s.hold_consulted = false;
  s.running = true;
  RegisterInputSource(&Source());
  AddBeforeWaitHook(BeforeWait);
  if (!s.exit_handler_installed) {
    std::atexit(StopAtExit);
    s.exit_handler_installed = true;
  }
  return true;
}

void StopMonitorServer() {
  Server& s = State();
  if (!s.running) return;
  s.running = false;
  UnregisterInputSource(&Source());
  RemoveBeforeWaitHook(BeforeWait);
  // One last look for every monitor (the screen the visit ended on), if its
  // socket takes it now; nobody waits for a monitor.
  RefreshFrame();
  for (Client& c : s.clients) {
    if (c.fd < 0) continue;
    c.blocked = false;
    Deliver(c, DayClock(), true);
    CloseClient(c);
  }
  s.clients.clear();
  close(s.listen_fd);
  close(s.epoll_fd);
  s.listen_fd = s.epoll_fd = -1;
  unlink(s.path.c_str());
  s.path.clear();
}

bool MonitorServerRunning() { return State().running; }

bool MonitorAttached() {
  Server& s = State();
  if (!s.running) return false;
  AcceptMonitors();
  return !s.clients.empty();
}

std::string MonitorSocketPath() { return State().path; }

void ServiceMonitors() { Service(true, false); }

}  // namespace krv
