// Title logo, main menu and the quit confirmation.
#include "vexalorn/title_menu.h"

#include <array>
#include <string>

#include "krv_lib/door/text_display.h"
#include "krv_lib/platform/console.h"
#include "krv_lib/terminal/input.h"
#include "krv_lib/terminal/output.h"
#include "krv_lib/terminal/pause.h"
#include "krv_lib/terminal/text_helpers.h"
#include "krv_lib/terminal/visit_end.h"
#include "krv_lib/terminal/visit_state.h"
#include "vexalorn/game_state.h"
#include "vexalorn/identity.h"
#include "vexalorn/scores/score_card.h"

namespace vl {

using enum krv::Colour;

namespace {

// The title, drawn at rows 4-8 from column 28 (22 columns at most):
//
//   ╗  ╔ ╔══ ╗ ╔ ╔═╗
//   ╚╗╔╝ ╠═  ╚╦╝ ╠═╣
//    ╚╝  ╚══ ╔╩╗ ╩ ╩
//     ══╡ ┬   ┌─┐ ┌─┐ ┬┐ ┬
//         ┴── └─┘ ┴└─ ┴└─┘
const std::array<const char*, 5> kTitleLogo = {
    "\xBB  \xC9 \xC9\xCD\xCD \xBB \xC9 \xC9\xCD\xBB",
    "\xC8\xBB\xC9\xBC \xCC\xCD  \xC8\xCB\xBC \xCC\xCD\xB9",
    " \xC8\xBC  \xC8\xCD\xCD \xC9\xCA\xBB \xCA \xCA",
    "  \xCD\xCD\xB5 \xC2   \xDA\xC4\xBF \xDA\xC4\xBF \xC2\xBF \xC2",
    "      \xC1\xC4\xC4 \xC0\xC4\xD9 \xC1\xC0\xC4 \xC1\xC0\xC4\xD9",
};
// The logo's five rows are drawn from row 4, one row each.
constexpr int kLogoTop = 4;
constexpr int kLogoColumn = 28;

constexpr char kBlock = '\xDB';
// Prefix of every ANSI control sequence built below.
const std::string kEsc = "\x1b[";

// 15 pairs of double and single horizontal line.
std::string Rule() {
  // 30 characters, the width of the menu box between its two block bytes.
  std::string rule;
  for (int i = 0; i < 15; ++i) rule += "\xCD\xC4";
  return rule;
}

// Cursor to column 23 of `row`, the box's left edge.
std::string At(int row) { return kEsc + std::to_string(row) + ";23H"; }

std::array<std::string, 11> ColourMenuRows() {
  const std::string b(1, kBlock), rule = Rule();
  const std::string ruled = b + kEsc + "0;34m" + rule + kEsc + "1m" + b;
  // Three spaces, "[", the key and 25 characters of text fill the 30 columns. Some texts end in a
  // cursor-forward sequence rather than spaces: "] View Scores" is 13 characters plus 12 skipped
  // columns.
  auto item = [&](int row, char key, const std::string& text) {
    return At(row) + b + "   " + kEsc + "36m[" + kEsc + "33m" + key + kEsc + "36m" + text +
           kEsc + "34m" + b;
  };
  // Each row carries its own cursor position and colours; the last row resets the attributes with
  // "0m".
  return {
      At(9) + kEsc + "1;34m" + b + kEsc + "0;34m" + rule + kEsc + "1m" + b,
      At(10) + b + kEsc + "6C" + kEsc + "33mM A I N   M E N U" + kEsc + "7C" + kEsc + "34m" + b,
      At(11) + ruled,
      item(12, '1', "] Play VexaLorn          "),
      item(13, '2', "] View Scores" + kEsc + "12C"),
      item(14, '3', "] View Instructions" + kEsc + "6C"),
      item(15, '4', "] Quit Before Playing    "),
      item(16, 'A', "] Toggle Color / Mono    "),
      At(17) + ruled,
      At(18) + b + kEsc + "8C" + kEsc + "33mChoose Option" + kEsc + "9C" + kEsc + "34m" + b,
      At(19) + ruled + kEsc + "0m",
  };
}

std::array<std::string, 11> MonoMenuRows() {
  // The same 32-column box without colour codes, padded with spaces.
  const std::string b(1, kBlock), ruled = b + Rule() + b;
  return {
      At(9) + ruled,
      At(10) + b + "      M A I N   M E N U       " + b,
      At(11) + ruled,
      At(12) + b + "   [1] Play VexaLorn          " + b,
      At(13) + b + "   [2] View Scores            " + b,
      At(14) + b + "   [3] View Instructions      " + b,
      At(15) + b + "   [4] Quit Before Playing    " + b,
      At(16) + b + "   [A] Toggle Color / Mono    " + b,
      At(17) + ruled,
      At(18) + b + "        Choose Option         " + b,
      At(19) + ruled + kEsc + "0m",
  };
}


void ClearScreen() { krv::PutAt(1, 1, kClearScreen, kBlack, ""); }

void DrawLogo() {
  for (int i = 0; i < static_cast<int>(kTitleLogo.size()); ++i)
    krv::PutAt(kLogoTop + i, kLogoColumn, kWhite, kBlack, kTitleLogo[i]);
}

// The box rows are ready-made ANSI: the sysop's console interprets them
// itself, and the caller gets the same bytes line by line.
void DrawMenuBox() {
  using krv::DisplayMode;
  // In any display mode other than colour or mono, no box is drawn.
  if (krv::visit.DisplayMode != DisplayMode::kColour && krv::visit.DisplayMode != DisplayMode::kMono) return;
  const auto rows = krv::visit.DisplayMode == DisplayMode::kColour ? ColourMenuRows() : MonoMenuRows();
  for (const std::string& row : rows) {
    krv::ConsoleRawWrite(row);
    // In local mode there is no caller, so only the console gets the rows.
    if (!krv::visit.LocalMode) {
      krv::PutText(-1, -1, kKeep, kKeep, krv::LineEnd::kCallerOnly, row);
    }
  }
}

// Tells the caller why the visit cannot go on, lets the text stand a moment
// (a key cuts it short) and ends the visit.
[[noreturn]] void Refuse(const char* why, krv::ExitReason reason) {
  // The reason goes at row 11 and "Exiting <title>..." at row 14, over the logo left on screen.
  krv::PutAt(11, 20, kYellow, kBlack, why);
  krv::PutAt(14, 30, kLightRed, kKeep, "Exiting");
  krv::PutNext(kWhite, kKeep, " " + kIdentity.title);
  krv::PutNext(kLightRed, kKeep, "...");
  krv::Pause(5, krv::PauseKind::kKeyEndsIt);
  ClearScreen();
  krv::ExitDoor(reason);
}

[[noreturn]] void RefuseSecondVisit() { Refuse("This game may only be played once a day.", krv::ExitReason::kPlayedToday); }

// Only the sysop sees the logo and menu part like a curtain before the
// board; where nobody sees it the caller is not kept waiting for it.
void AnimateLocalOpening() {
  // Returns at once when nobody watches the local screen, so the caller waits for no pause.
  if (!krv::LocalScreenWatched()) return;
  for (int step = 0; step < 7; ++step) {
    // Rows 4-11 and rows 12-18 of columns 20-59 scroll in opposite directions, seven steps with a
    // short pause each.
    krv::ScrollLocalWindow(4, 20, 11, 59, 1, 7);
    krv::ScrollLocalWindow(12, 20, 18, 59, -1, 7);
    krv::Pause(0.01, krv::PauseKind::kSleepThroughKeys);
  }
}

// Upper-cased so that "a" and "A" choose the same option.
std::string UpperKey() { return krv::UpperCase(krv::visit.InKey); }

}  // namespace

void MainMenu() {
  for (;;) {
    ClearScreen();
    DrawLogo();
    // Checked each time the title is drawn, before the menu box appears.
    if (!game.PlayAllowed) RefuseSecondVisit();
    DrawMenuBox();

    // Keys with no option are ignored without redrawing; each option that draws over the screen
    // asks for a full redraw on return.
    bool redraw = false;
    while (!redraw) {
      krv::GetKey(krv::KeyClass::kAlphanumeric);
      const std::string key = UpperKey();
      if (key == "1") {
        AnimateLocalOpening();
        // The first hand is counted before control goes back to the caller of MainMenu.
        game.HandNumber = 1;
        return;
      }
      if (key == "2") {
        ShowScoreCard(true);
        redraw = true;
      } else if (key == "3") {
        krv::ShowInstructions(220, kLightBlue, kYellow, kWhite, kLightRed);
        redraw = true;
      } else if (key == "4") {
        ConfirmQuit();
        redraw = true;
      } else if (key == "A") {
        // Any mode other than colour switches to colour; colour switches to mono.
        krv::SetDisplayMode(krv::visit.DisplayMode == krv::DisplayMode::kColour ? krv::DisplayMode::kMono
                                                                                : krv::DisplayMode::kColour);
        redraw = true;
      }
    }
  }
}

void RefuseVisitElsewhere() {
  ClearScreen();
  DrawLogo();
  Refuse("You are already playing on another node.", krv::ExitReason::kPlayingElsewhere);
}

void ConfirmQuit() {
  // Blanks rows 12-16 from column 25, inside the menu box, before asking; after "N" the menu loop
  // redraws the whole screen.
  for (int row = 12; row <= 16; ++row) krv::PutAt(row, 25, kKeep, kBlack, std::string(27, ' ').c_str());
  krv::PutAt(12, 28, kWhite, kKeep, "Do you really want to");
  krv::PutAt(13, 28, kKeep, kKeep, "quit before you play?");
  krv::PutAt(15, 28, kKeep, kKeep, "Choose [Y]es or [N]o ");
  for (;;) {
    // Only "Y" and "N" count; any other letter waits for another key.
    krv::GetKey(krv::KeyClass::kLetters);
    const std::string key = UpperKey();
    if (key == "N") return;
    if (key == "Y") {
      ClearScreen();
      krv::ExitDoor(krv::ExitReason::kQuitBeforePlaying);
    }
  }
}

}  // namespace vl
