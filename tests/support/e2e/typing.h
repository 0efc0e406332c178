// Typing into a running door the way a person does. The door empties its
// input when a key wait begins, so a key sent before that would be lost:
// wait until the door has gone quiet, send, and send again if the expected
// screen does not come within four seconds (a shuffle alone pauses two).
#pragma once

#include <functional>
#include <string_view>

#include "support/e2e/door_process.h"

// Returns once the door has sent nothing for `quiet_seconds`.
void WaitUntilQuiet(DoorProcess& door, double quiet_seconds = 0.05);
void SendWhenQuiet(DoorProcess& door, std::string_view key);
bool Press(DoorProcess& door, std::string_view key,
           const std::function<bool(const CallerScreen&)>& done);
bool PressFor(DoorProcess& door, std::string_view key, std::string_view text);
