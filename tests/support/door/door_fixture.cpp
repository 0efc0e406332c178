#include "support/door/door_fixture.h"

#include <utility>

#include "krv_lib/door/config_form.h"
#include "krv_lib/door/door_state.h"
#include "krv_lib/platform/console.h"
#include "krv_lib/platform/error_hook.h"
#include "krv_lib/platform/local_screen.h"
#include "krv_lib/platform/process_end.h"
#include "krv_lib/platform/system_log.h"
#include "krv_lib/terminal/caller_line.h"
#include "krv_lib/terminal/door_identity.h"
#include "krv_lib/terminal/session_hooks.h"
#include "krv_lib/terminal/visit_state.h"

std::vector<std::string> Keystrokes(const std::string& text) {
  std::vector<std::string> keys;
  for (char c : text) keys.emplace_back(1, c);
  return keys;
}

namespace {

// A program's own lines of the configuration as the door library meets
// them: a number, free text and a day of the month.
krv::ProgramConfigForm StandInProgramForm() {
  krv::ProgramConfigForm form;
  form.lines = {{
      {{"Rounds", "Rounds a caller may play a day, 1 to 5.", "", 1}, "3", krv::NumberFrom(1, 5)},
      {{"Motto", "Any words, shown nowhere.", "", 20}, "2", nullptr},
      {{"Start day", "Day of the month the rounds start, 1 to 31.", "", 2}, "20", krv::NumberFrom(1, 31)},
  }};
  form.bulletin_base = "VLSCORE";
  return form;
}

}  // namespace

void DoorTest::SetUp() {
  krv::ResetVisitState();
  krv::ResetDoorState();
  krv::SetDoorIdentity({"Vexa-Lorn", "v4.0", "VEXALORN"});
  krv::UseProgramConfigForm(StandInProgramForm());
  krv::ResetConsole();
  krv::Screen().Reset();
  krv::Screen().SetWindow(1, 23);
  krv::UseClock(&clock);
  krv::InstallErrorHook(nullptr);
  krv::Hooks() = krv::SessionHooks{};
  krv::Hooks().BoardShown = [this] { return board_shown; };
  krv::Hooks().TimeBox = {10, 15, 10, 29, krv::Colour::kLightCyan, krv::Colour::kBlack};
  krv::UseSystemLogSink([this](krv::LogSeverity, std::string_view entry) {
    system_log.emplace_back(entry);
  });
  UseCaller(std::make_unique<krv::MemoryConnection>());
  krv::visit.LineOpen = true;
  krv::visit.LocalMode = false;
  krv::visit.DisplayMode = krv::DisplayMode::kColour;
  door_dir_ = std::make_unique<DoorDir>();
  dir = door_dir_->path;
  in_door_dir_ = std::make_unique<InDirectory>(dir);
}

void DoorTest::TearDown() {
  // Keys the sysop typed that the test left unread.
  while (!krv::ReadLocalKey().empty()) {
  }
  in_door_dir_.reset();
  door_dir_.reset();
  krv::UseConnection(nullptr);
  krv::UseClock(nullptr);
  krv::InstallErrorHook(nullptr);
  krv::Hooks() = krv::SessionHooks{};
  krv::UseSystemLogSink(nullptr);
  krv::ResetVisitState();
  krv::ResetDoorState();
}

void DoorTest::UseCaller(std::unique_ptr<krv::MemoryConnection> line) {
  caller_ = line.get();
  krv::UseConnection(std::move(line));
}

std::string DoorTest::TakeSent() {
  std::string bytes = caller_ ? caller_->TakeSent() : std::string();
  caller_screen.Feed(bytes);
  return bytes;
}

void DoorTest::CallerTypes(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) clock.Type([this, key] { caller().Feed(key); });
}

void DoorTest::SysopTypes(const std::vector<std::string>& keys) {
  for (const std::string& key : keys) clock.Type([key] { krv::PushLocalKeys(key); });
}

void DoorTest::WhileWaiting(std::function<void()> event) { clock.Then(std::move(event)); }

bool DoorTest::Ends(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const krv::ProcessEnding&) {
    return true;
  }
  return false;
}

void DoorTest::MakeLocal() {
  krv::visit.LocalMode = true;
  krv::visit.LineOpen = false;
}

void DoorTest::WriteConfig(const std::vector<std::string>& lines, const std::string& name) const {
  door_dir_->WriteConfig(lines, name);
}

std::string DoorTest::InDir(std::string text) const {
  for (std::size_t at; (at = text.find("{dir}")) != std::string::npos;) text.replace(at, 5, dir);
  return text;
}
