#include "support/door/startup_fixture.h"

#include "krv_lib/door/drop_file.h"
#include "krv_lib/door/error_handler.h"
#include "krv_lib/door/startup.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/process_end.h"
#include "krv_lib/terminal/session_hooks.h"
#include "krv_lib/terminal/visit_state.h"

void DoorStartupTest::SetUp() {
  DoorTest::SetUp();
  krv::InstallDoorErrorHandler();
  krv::UseConsoleStarter([this](krv::ConsoleKind kind) { console_started = kind; });
  krv::UseLineOpener([this](const krv::LineRequest& request) { port_opened = request; });
  krv::Hooks().ExitDoor = [this](krv::ExitReason reason) {
    exit_door_reason = static_cast<int>(reason);
    krv::EndProcess();
  };
  // The fixture starts with a caller on the line; start-up decides that.
  krv::visit.LineOpen = false;
  krv::visit.DisplayMode = krv::DisplayMode::kUnknown;
  // An hour left from 12:00 until start-up sets the real limit.
  krv::visit.SessionStart = 12 * 3600;
  krv::visit.SessionEnd = 13 * 3600;
  krv::visit.SecondsLeft = 3600;
}

void DoorStartupTest::TearDown() {
  krv::UseConsoleStarter(nullptr);
  krv::UseLineOpener(nullptr);
  DoorTest::TearDown();
}

std::string DoorStartupTest::LocalRow(int row) {
  std::string text = krv::Screen().Text(row);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

bool DoorStartupTest::LocalScreenHas(const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (krv::Screen().Text(row).find(text) != std::string::npos) return true;
  return false;
}
