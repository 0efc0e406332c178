// The console driver's side of the raw console channel: ANSI escape
// sequences and CP437 text written onto a LocalScreen, as the PC's ANSI
// console driver showed them.
//
// Understood: ESC[row;colH and ESC[row;colf, ESC[nA/B/C/D, ESC[s/ESC[u (and
// ESC 7/ESC 8), ESC[...m, ESC[nJ, ESC[nK, ESC[?25h/l; CR, LF, BS, BEL, TAB.
// Every other byte is a glyph. Unknown or malformed sequences are dropped,
// and a sequence split across writes carries on with the next write.
//
// The driver keeps its own colour attribute, apart from the screen's (the
// door's ordinary output keeps its colours while raw output changes its own).
// Positioning, scrolling and clearing stay inside the screen's text window,
// so raw output never disturbs the sysop's status line below it.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "krv_lib/platform/local_screen.h"

namespace krv {

class AnsiInterpreter {
 public:
  explicit AnsiInterpreter(LocalScreen& screen) : screen_(screen) {}

  void Write(std::string_view bytes);
  // Back to power-on state: light grey on black, no partial sequence, saved
  // position home.
  void Reset();

  std::uint8_t Attribute() const;

 private:
  enum class State { kText, kEscape, kControl };

  void TextByte(unsigned char byte);
  void Glyph(unsigned char byte);
  void LineFeed();
  void StartSequence();
  void SequenceByte(unsigned char byte);
  void RunSequence(unsigned char final_byte);
  void SelectRendition();
  void EraseInDisplay(int mode);
  void EraseInLine(int mode);
  void MoveTo(int row, int col);
  int Param(int index, int fallback) const;

  LocalScreen& screen_;
  State state_ = State::kText;

  // The sequence being read.
  static constexpr int kMaxParams = 16;
  static constexpr int kMaxParamValue = 9999;
  std::array<int, kMaxParams> params_{};
  int param_count_ = 0;
  int current_param_ = -1;  // -1: no digit yet
  bool private_marker_ = false;
  bool unusable_ = false;  // intermediate bytes or a misplaced marker

  // Rendition, as PC colour numbers.
  int fg_ = 7, bg_ = 0;
  bool bold_ = false, reverse_ = false;

  int saved_row_ = 1, saved_col_ = 1;
};

}  // namespace krv
