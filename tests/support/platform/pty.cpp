/*
 * Opens a pseudo-terminal pair with openpty, sizing it only when rows is given, and records the
 * slave's device name. The destructor closes whichever ends are still open. HangUp closes just the
 * master and marks it -1, so the destructor will not close it again.
 */
#include "support/platform/pty.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

Pty::Pty(int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  // With rows 0 no winsize is passed and the terminal keeps its default size; cols takes effect
  // only together with a positive rows.
  EXPECT_EQ(openpty(&master, &slave, nullptr, nullptr, rows > 0 ? &size : nullptr), 0);
  // ttyname returns a static buffer, so its text is copied into slave_name at once.
  if (slave >= 0) slave_name = ttyname(slave);
}

Pty::~Pty() {
  if (master >= 0) close(master);
  if (slave >= 0) close(slave);
}

void Pty::HangUp() {
  close(master);
  master = -1;
}
