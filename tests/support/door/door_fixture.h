// In-process door under test: a caller on a memory line, a scripted fake
// clock, a fresh session and local screen, and a door directory of its own
// as the current directory.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "krv_lib/platform/clock.h"
#include "krv_lib/platform/connection.h"
#include "support/door/door_dir.h"
#include "support/door/scripted_clock.h"
#include "support/platform/caller_screen.h"
#include "support/platform/files.h"

// Each character of `text` as a key of its own.
std::vector<std::string> Keystrokes(const std::string& text);

class DoorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The caller's line (owned by the caller-line layer while installed).
  krv::MemoryConnection& caller() { return *caller_; }
  // Puts another line in its place (a caller who behaves differently).
  void UseCaller(std::unique_ptr<krv::MemoryConnection> line);
  // Bytes sent to the caller since the last call, also fed to caller_screen.
  std::string TakeSent();
  // What happens while the door waits, one step a wait (see ScriptedClock):
  // the caller types each of `keys`, the sysop each of his (an extended key
  // is NUL and its scan character), or `event` happens.
  void CallerTypes(const std::vector<std::string>& keys);
  void SysopTypes(const std::vector<std::string>& keys);
  void WhileWaiting(std::function<void()> event);
  // Runs `fn`; true when it ended the process (through EndProcess).
  bool Ends(const std::function<void()>& fn);
  // Makes the session local (no caller): nothing is sent.
  void MakeLocal();
  // Writes the configuration file from 13 (or fewer) lines ended by CR LF.
  void WriteConfig(const std::vector<std::string>& lines, const std::string& name = "VEXALORN.CFG") const;
  // `text` with every "{dir}" replaced by the test's door directory.
  std::string InDir(std::string text) const;

  ScriptedClock clock{krv::CivilTime{2026, 12, 12, 12, 0, 0, 0.0}};
  // The program's board as the library asks about it, its time box where
  // the game's frame has it.
  bool board_shown = false;
  std::vector<std::string> system_log;  // entries meant for the system log
  CallerScreen caller_screen;
  std::string dir;  // the door directory, the current one while the test runs

 private:
  krv::MemoryConnection* caller_ = nullptr;
  std::unique_ptr<DoorDir> door_dir_;
  std::unique_ptr<InDirectory> in_door_dir_;
};
