// The door's start-up under test: the DoorTest fixture with the door's error
// handler, and the caller's line and the sysop's console recorded instead of
// opened.
#pragma once

#include <optional>
#include <string>

#include "krv_lib/door/drop_file.h"
#include "krv_lib/platform/console.h"
#include "krv_lib/platform/error_hook.h"
#include "support/door/door_fixture.h"

class DoorStartupTest : public DoorTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Local screen rows as text, trailing spaces removed.
  static std::string LocalRow(int row);
  // Whether any local row from 1 to 25 holds `text`.
  static bool LocalScreenHas(const std::string& text);
  // Sharing conflicts an earlier file step met, as though it had waited them
  // out.
  static void ConflictsBefore(int count) {
    krv::ScopedErrorHook quiet([](int) {});
    for (int i = 0; i < count; ++i) krv::RaiseError(krv::error_code::kPermissionDenied);
  }

  std::optional<krv::LineRequest> port_opened;
  std::optional<krv::ConsoleKind> console_started;
  int exit_door_reason = 0;  // ExitReason seen by the ExitDoor hook, 0 if none
};
