// The local screen drawn on the sysop's terminal with ncurses, and the
// terminal's keys read as PC keys. Only the console uses this; it keeps the
// curses names out of every other file.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "krv_lib/platform/local_screen.h"

namespace krv {

// Takes over the terminal on stdin/stdout (never /dev/tty). False when the
// terminal cannot be used (unknown type, not a terminal).
bool StartCursesView();
// Gives the terminal back as it was; safe when not started.
void StopCursesView();
bool CursesViewActive();

// Draws the 80x25 screen at the terminal's top left (ncurses sends only what
// changed), its cursor and any new bell.
void DrawCursesView(const LocalScreen& screen);
// A resize since the last drawing calls for a full repaint.
bool CursesRepaintPending();

// Appends the keys waiting on the terminal, without blocking.
void ReadCursesKeys(std::deque<std::string>& keys);

// ---- mappings, apart for testing ---------------------------------------
// The PC key of a curses key code (KEY_F(1), KEY_UP, ...); empty when the
// door has no use for it.
std::string PcKeyForCursesKey(int key_code);
// The PC key of a typed character: Enter as CR, Backspace and DEL as BS,
// other characters as their CP437 byte (on a UTF-8 terminal mapped from
// Unicode); empty when there is none.
std::string PcKeyForCharacter(char32_t ch, bool utf8_terminal);
// An ASCII stand-in for a CP437 glyph, for terminals without UTF-8.
char Cp437LookAlike(std::uint8_t byte);

}  // namespace krv
