#include "krv_lib/terminal/caller_line.h"

#include "krv_lib/platform/caller_connections.h"
#include "krv_lib/platform/error_hook.h"
#include "krv_lib/platform/wait.h"
#include "krv_lib/terminal/visit_state.h"

namespace krv {
namespace {
std::unique_ptr<Connection>& Line() {
  static std::unique_ptr<Connection> line;
  return line;
}

// A line that has gone gives nothing more, yet a line at its end reads as
// ready for ever and keys left on it are never taken: it must no longer
// wake the door's waits.
bool StopWaitingIfLost() {
  if (!Line()->CarrierLost()) return false;
  UnregisterInputSource(Line().get());
  return true;
}
}  // namespace

void UseConnection(std::unique_ptr<Connection> connection) {
  if (Line()) UnregisterInputSource(Line().get());
  Line() = std::move(connection);
  if (Line()) RegisterInputSource(Line().get());
}

Connection* CurrentConnection() { return Line().get(); }

void OpenConfiguredPort(int port, int irq) {
  RetryUntilDone([&] {
    std::unique_ptr<Connection> line = OpenCallerConnection(port, irq);
    if (!line) return error_code::kDeviceIo;
    UseConnection(std::move(line));
    return 0;
  });
}

void StartUsingLine() {
  if (Line()) Line()->WatchCarrier(true);
  visit.LineOpen = true;
}

void CloseLine() {
  if (!visit.LineOpen) return;
  visit.LineOpen = false;
  if (!Line()) return;
  // The object stays (tests inspect a closed memory line); it is only no
  // longer waited on.
  Line()->Close();
  UnregisterInputSource(Line().get());
}

void MakeVisitLocal() { visit.LocalMode = true; }

void ClearReceiveBuffer() {
  if (Line()) Line()->ClearReceiveBuffer();
}

bool DataWaiting() {
  if (!Line()) return false;
  if (Line()->DataWaiting()) return true;
  StopWaitingIfLost();
  return false;
}

std::string ReadKey() { return Line() ? Line()->ReadKey() : std::string(); }

void SendString(std::string_view bytes) {
  if (Line() && !bytes.empty()) Line()->Send(bytes);
}

bool CarrierLost() { return Line() && StopWaitingIfLost(); }

}  // namespace krv
