// Reading what the door's key logic gets from a real caller's line in tests.
#pragma once

#include <cstddef>
#include <string>

#include "krv_lib/platform/connection.h"

// Reads keys from the line until `count` bytes of them arrived or a second
// passed.
std::string KeysFromLine(krv::Connection& line, std::size_t count);
