// The caller's line, whatever it is (the door's stdin/stdout, a serial
// device, a socket the BBS handed over): opening, watching and closing it,
// and the keys and bytes that pass over it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "krv_lib/platform/connection.h"

namespace krv {

// Opens the port configuration line 1 names as the caller's line
// (OpenCallerConnection); a number that is no port raises error 57 through
// the error hook.
void OpenConfiguredPort(int port, int irq);
// The line opened is the visit's from now on: its carrier is watched, and
// it is closed when the visit ends.
void StartUsingLine();
// Closes the visit's line, when one is open.
void CloseLine();
// No caller on the line from now on: a local visit, or a caller who has
// gone. Nothing is sent or read there any more.
void MakeVisitLocal();
void ClearReceiveBuffer();
bool DataWaiting();
// The next whole key received; empty when none is waiting.
std::string ReadKey();
void SendString(std::string_view bytes);
bool CarrierLost();

// Tests (and the door's own start-up) install a connection directly.
void UseConnection(std::unique_ptr<Connection> connection);
Connection* CurrentConnection();  // nullptr while no line is open

}  // namespace krv
