// The game's lines of the configuration, 11-13, as the game holds them.
#include "vexalorn/settings.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "krv_lib/door/config_form.h"
#include "tests/fuzz/settings_properties.h"
#include "vexalorn/game_state.h"

namespace {

// Hands per day take the leading whole number and are held between 1 and 5 ("9" gives 5, "0", ""
// and "-4" give 1, " 2.5 hands" gives 2). A play-ahead day of 0, empty or over 31 becomes 31. The
// working play-ahead day always starts equal to the configured one.
TEST(GameSettings, HoldTheLimits) {
  struct Case {
    std::string hands, extra, ahead;
    int want_hands, want_extra, want_ahead;
  };
  for (const Case& c : {Case{"3", "2", "20", 3, 2, 20}, Case{"0", "0", "0", 1, 0, 31},
                        Case{"", "", "", 1, 0, 31}, Case{"9", "-2", "45", 5, -2, 31},
                        Case{" 2.5 hands", "7 days", "31", 2, 7, 31}, Case{"-4", "x", "1", 1, 0, 1}}) {
    SCOPED_TRACE(c.hands + "|" + c.extra + "|" + c.ahead);
    vl::ResetGameState();
    vl::TakeGameSettings({c.hands, c.extra, c.ahead});
    EXPECT_EQ(vl::game.HandsPerDay, c.want_hands);
    EXPECT_EQ(vl::game.MaxExtraDays, c.want_extra);
    EXPECT_EQ(vl::game.PlayAheadDay, c.want_ahead);
    EXPECT_EQ(vl::game.ConfiguredPlayAheadDay, c.want_ahead);
  }
}

// One line in four is up to 11 random bytes and the rest are words from the list. The fixed seed
// makes the 400 cases repeat on every run. CheckGameSettings returns an empty string only when all
// its properties hold.
TEST(GameSettings, AnyLinesKeepTheirPromises) {
  const std::vector<std::string> words = {"", "0", "1", " y ", "2/3", "10", "3", "-2", "45", "9",
                                          "2.5", "7 days", "1E3", "-40000", "x"};
  std::mt19937 rng(20261212);
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  for (int i = 0; i < 400; ++i) {
    std::vector<std::string> lines(3);
    for (std::string& line : lines) {
      if (pick(4) == 0) {
        for (std::size_t n = pick(12); n > 0; --n) line.push_back(static_cast<char>(pick(256)));
      } else {
        line = words[pick(words.size())];
      }
    }
    ASSERT_EQ(settings_properties::CheckGameSettings(lines), "") << "case " << i;
  }
  // Resets the shared game state that the property checks changed, so later tests start from
  // defaults.
  vl::ResetGameState();
}

// The report has one line per setting, numbered 11 to 13 as in the configuration. Surrounding
// spaces are dropped (" 9 " is reported as 9), and a play-ahead day over 31 gets a note saying
// which value is used.
TEST(GameSettings, TheSysopsCheckSaysWhatTheGameUses) {
  vl::RegisterGameSettings();
  const std::vector<krv::CheckLine> report = vl::CheckGameSettings({"3", " 9 ", "45"});
  ASSERT_EQ(report.size(), 3u);
  EXPECT_EQ(report[0].verdict, krv::Verdict::kOk);
  EXPECT_EQ(report[0].text, "Line 11, Hands per day: 3.");
  EXPECT_EQ(report[1].verdict, krv::Verdict::kOk);
  EXPECT_EQ(report[1].text, "Line 12, Extra days: 9.");
  EXPECT_EQ(report[2].verdict, krv::Verdict::kNote);
  EXPECT_EQ(report[2].text, "Line 13, Play-ahead from day: 45 - the door uses 31.");
}

TEST(GameSettings, TheSetUpFormTakesWhatTheGameCanUse) {
  vl::RegisterGameSettings();
  struct Case {
    int line;  // 11-13
    std::string typed;
    std::string written;  // expected value when accepted
    bool accepted;
  };
  for (const Case& c : {Case{11, "0", "", false}, Case{11, "5", "5", true}, Case{11, "9", "", false},
                        Case{11, "", "", false}, Case{12, "0", "0", true}, Case{12, "-2", "", false},
                        Case{13, "31", "31", true}, Case{13, "32", "", false}}) {
    std::string error;
    std::string value = krv::NormaliseConfigValue(c.line - 1, c.typed, error);
    EXPECT_EQ(error.empty(), c.accepted) << "line " << c.line << " '" << c.typed << "': " << error;
    if (c.accepted) {
      EXPECT_EQ(value, c.written) << "line " << c.line;
    }
  }
  // A new configuration starts from values the form itself accepts, and
  // every explanation fits the form's 78 columns.
  const krv::ConfigValues defaults = krv::DefaultConfigValues();
  // The game's lines follow the door's own lines, from kDoorConfigLines up to kConfigLines.
  for (int i = krv::kDoorConfigLines; i < krv::kConfigLines; ++i) {
    std::string error;
    EXPECT_EQ(krv::NormaliseConfigValue(i, defaults[i], error), defaults[i]) << "line " << i + 1;
    EXPECT_EQ(error, "") << "line " << i + 1;
    EXPECT_LE(krv::ConfigFields()[i].help.size(), 78u) << "line " << i + 1;
    EXPECT_LE(krv::ConfigFields()[i].more.size(), 78u) << "line " << i + 1;
  }
}

}  // namespace
