// What the caller sees: the bytes the door sent, rendered by a real terminal
// emulator (libvterm) as an ANSI-BBS terminal shows them (CP437 glyphs for
// bytes 1-6 and 128-255; BEL, BS, LF, CR and ESC act as controls).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

class CallerScreen {
 public:
  explicit CallerScreen(int rows = 25, int cols = 80);
  ~CallerScreen();
  CallerScreen(const CallerScreen&) = delete;
  CallerScreen& operator=(const CallerScreen&) = delete;

  void Feed(std::string_view door_bytes);

  // CP437 text of `count` cells of a row from `col` (1-based); '?' where a
  // cell holds a character CP437 has not.
  std::string Text(int row, int col = 1, int count = 80) const;
  // The whole screen as lines with trailing spaces removed (for messages).
  std::string Dump() const;

  // PC colour number of a cell: foreground 0-15 (bold lifts 0-7 to 8-15),
  // background 0-7.
  int Foreground(int row, int col) const;
  int Background(int row, int col) const;
  int CursorRow() const;
  int CursorCol() const;

 private:
  VTerm* vt_;
  VTermScreen* screen_;
  int rows_, cols_;
};
