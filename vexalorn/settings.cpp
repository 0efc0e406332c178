/*
 * Turns the game's three configuration lines into the limits held in the game state and reports
 * them to the sysop's check. RegisterGameSettings hands the door library a set-up form and the
 * check function, and ReadGameSettings later passes the lines read to TakeGameSettings. Both
 * TakeGameSettings and CheckGameSettings get their values from Parse, so the check reports the
 * same values the game takes.
 */
#include "vexalorn/settings.h"

#include "krv_lib/door/config.h"
#include "krv_lib/door/config_form.h"
#include "krv_lib/terminal/text_helpers.h"
#include "vexalorn/game_state.h"

namespace vl {
namespace {

// Game line i is configuration line kFirstLine + i, since the game's lines follow the door
// library's own.
constexpr int kFirstLine = krv::kDoorConfigLines + 1;

struct Settings {
  int hands_per_day;
  int max_extra_days;
  int play_ahead_day;
};

// An index past the end reads as an empty line, so a short file still parses.
std::string Line(const std::vector<std::string>& lines, std::size_t i) {
  return i < lines.size() ? lines[i] : std::string();
}

// Hands are held to 1-5 (7 gives 5, 0 gives 1). A play-ahead day outside 1-31 becomes 31, not the
// nearer limit (0 and 40 both give 31). Extra days are taken as read.
Settings Parse(const std::vector<std::string>& lines) {
  int hands = krv::LeadingNumber(Line(lines, 0));
  int ahead = krv::LeadingNumber(Line(lines, 2));
  return {hands < 1 ? 1 : hands > 5 ? 5 : hands, krv::LeadingNumber(Line(lines, 1)),
          ahead < 1 || ahead > 31 ? 31 : ahead};
}

krv::ProgramConfigForm SettingsForm() {
  krv::ProgramConfigForm form;
  // Each field carries a label, two help lines and a number, then its default (3, 2 and 20) and
  // its accepted range.
  form.lines = {{
      {{"Hands per day", "Hands a caller may play a day, 1 to 5.",
        "Clearing the top two rows of the tree wins free hands on top of these.", 1},
       "3", krv::NumberFrom(1, 5)},
      {{"Extra days", "Missed days (make-up) or days ahead a caller may play in one visit,",
        "0 to 31; 0 turns extra days off.", 2},
       "2", krv::NumberFrom(0, 31)},
      {{"Play-ahead from day", "Day of the month from which callers may play days ahead, 1 to 31",
        "(make-up days come first; 31 offers days ahead only on the 31st).", 2},
       "20", krv::NumberFrom(1, 31)},
  }};
  form.bulletin_base = "VLSCORE";
  return form;
}

}  // namespace

void RegisterGameSettings() {
  krv::UseProgramConfigForm(SettingsForm());
  krv::UseProgramLinesCheck(CheckGameSettings);
}

void ReadGameSettings() { TakeGameSettings(krv::ReadProgramLines()); }

void TakeGameSettings(const std::vector<std::string>& lines) {
  const Settings settings = Parse(lines);
  game.HandsPerDay = settings.hands_per_day;
  game.MaxExtraDays = settings.max_extra_days;
  game.PlayAheadDay = settings.play_ahead_day;
  // Both fields start from the same parsed value.
  game.ConfiguredPlayAheadDay = settings.play_ahead_day;
}

std::vector<krv::CheckLine> CheckGameSettings(const std::vector<std::string>& lines) {
  const Settings settings = Parse(lines);
  const int used[] = {settings.hands_per_day, settings.max_extra_days, settings.play_ahead_day};
  std::vector<krv::CheckLine> report;
  for (int i = 0; i < 3; ++i) {
    const std::string raw = Line(lines, static_cast<std::size_t>(i));
    const std::string said = krv::ConfigLineSays(kFirstLine + i, krv::Trim(raw));
    // A line whose leading number already equals the value in use is reported as read; otherwise a
    // note gives the value used, e.g. hands "9" gives "... - the door uses 5.".
    if (krv::LeadingNumber(raw) == used[i])
      report.push_back({krv::Verdict::kOk, said + "."});
    else
      report.push_back({krv::Verdict::kNote, said + " - the door uses " + std::to_string(used[i]) + "."});
  }
  return report;
}

}  // namespace vl
