#include "krv_lib/terminal/status_line.h"

#include <cstdint>
#include <string>

#include "krv_lib/platform/local_screen.h"
#include "krv_lib/terminal/door_identity.h"
#include "krv_lib/terminal/visit_state.h"

namespace krv {

using enum Colour;

namespace {

// Minutes left on the status line: a leading space for 0 and more (as a
// number prints), left-aligned in five columns.
std::string StatusMinutes(int minutes) {
  std::string text = (minutes >= 0 ? " " : "") + std::to_string(minutes);
  if (text.size() < 5) text.resize(5, ' ');
  return text;
}

void WriteLocal(int row, int col, const std::string& text) {
  Screen().MoveCursor(row, col);
  Screen().Print(text);
}

}  // namespace

void ShowStatusMinutes(int minutes) {
  LocalScreen& screen = Screen();
  std::uint8_t saved_attr = screen.Attribute();
  screen.SetWindow(1, 24);
  screen.SetColours(kBlack, kGrey);
  screen.ShowCursor(false);
  WriteLocal(24, 75, StatusMinutes(minutes));
  screen.SetWindow(1, 23);
  screen.SetAttribute(saved_attr);
}

void DrawStatusLine() {
  LocalScreen& screen = Screen();
  screen.SetWindow(1, 25);
  screen.ClearWindow();
  screen.SetWindow(24, 25);
  screen.SetColours(kBlack, kGrey);
  screen.ClearWindow();

  visit.MinutesLeft = visit.SecondsLeft / 60;
  std::string title = Identity().title + " " + Identity().version;
  WriteLocal(24, 3, "Baud: " + visit.BaudText);
  WriteLocal(24, (79 - static_cast<int>(title.size())) / 2, title);
  WriteLocal(24, 65, "     Time:");
  WriteLocal(24, 75, (visit.MinutesLeft >= 0 ? " " : "") + std::to_string(visit.MinutesLeft) + " ");
  screen.NewLine();

  const std::string& name = visit.UserName;
  int stars = 18 - static_cast<int>(name.size());
  WriteLocal(25, 3, "User: [" + name.substr(0, 19) + " " + std::string(stars > 0 ? stars : 0, '*') + "]");
  WriteLocal(25, 32, "[F1]=TimeUp");
  WriteLocal(25, 45, "[F2]=TimeDn");
  WriteLocal(25, 58, "[F7]=Chat");
  WriteLocal(25, 69, "[F10]=BBS");

  screen.SetWindow(1, 23);
  screen.MoveCursor(1, 1);
  screen.ShowCursor(true);
}

}  // namespace krv
