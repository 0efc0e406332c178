// A pseudo-terminal: the caller's or the sysop's terminal in a test, the
// test holding its far (master) side.
#pragma once

#include <string>

struct Pty {
  // Of `rows` by `cols` when given; the terminal's default size otherwise.
  explicit Pty(int rows = 0, int cols = 0);
  ~Pty();
  Pty(const Pty&) = delete;
  Pty& operator=(const Pty&) = delete;

  // Closes the far side: whoever holds the terminal sees it hang up.
  void HangUp();

  int master = -1;
  int slave = -1;
  std::string slave_name;
};
