// Both record layouts against bytes built by hand from the file format.
#include <gtest/gtest.h>

#include <string>

#include "support/game/score_files.h"
#include "vexalorn/scores/maintenance.h"
#include "vexalorn/scores/player_file.h"

using score_files::Field;

namespace {

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

TEST(RecordLayout, PlayerRecordBytesBothWays) {
  const std::string fixture = Field("John Smith", 30) +
                              Bytes({0x70, 0x11, 0x01, 0x00}) +  // ScoreTotal 70000
                              Bytes({0x03, 0x00}) +              // DaysPlayed 3
                              Bytes({0x02, 0x01}) +              // HandsWon 258
                              Bytes({0xff, 0xff}) +              // HandsLeft -1
                              Bytes({0x00, 0x80}) +              // FreeHandsWon -32768
                              "12-05-2026" + "XOX" + std::string(28, 'O');
  ASSERT_EQ(fixture.size(), 83u);

  vl::PlayerRecord record;
  record.PlayerName = "John Smith";
  record.ScoreTotal = 70000;
  record.DaysPlayed = 3;
  record.HandsWon = 258;
  record.HandsLeft = -1;
  record.FreeHandsWon = -32768;
  record.LastPlayed = "12-05-2026";
  record.DayMarks = "XOX" + std::string(28, 'O');
  EXPECT_EQ(vl::EncodePlayerRecord(record), fixture);

  vl::PlayerRecord decoded = vl::DecodePlayerRecord(fixture);
  EXPECT_EQ(decoded.PlayerName, Field("John Smith", 30));  // padding kept as stored
  EXPECT_EQ(decoded.ScoreTotal, 70000);
  EXPECT_EQ(decoded.DaysPlayed, 3);
  EXPECT_EQ(decoded.HandsWon, 258);
  EXPECT_EQ(decoded.HandsLeft, -1);
  EXPECT_EQ(decoded.FreeHandsWon, -32768);
  EXPECT_EQ(decoded.LastPlayed, "12-05-2026");
  EXPECT_EQ(decoded.DayMarks, record.DayMarks);
  EXPECT_EQ(vl::EncodePlayerRecord(decoded), fixture);
}

TEST(RecordLayout, ChampionRecordBytesBothWays) {
  const std::string fixture = Field("ANN LEE", 30) +
                              Bytes({0x39, 0x30, 0x00, 0x00}) +  // LastChampScore 12345
                              "11-01-2026" +
                              Bytes({0x07, 0x00}) +              // LastChampHandsWon 7
                              Field("BOB RAY", 30) +
                              Bytes({0x87, 0xd6, 0x12, 0x00}) +  // AllTimeScore 1234567
                              Bytes({0x1f, 0x00});               // MaintenanceDay 31
  ASSERT_EQ(fixture.size(), 82u);

  vl::ChampionRecord record = score_files::Champion("ANN LEE", 12345, "11-01-2026", "BOB RAY", 1234567, 31);
  record.LastChampHandsWon = 7;
  EXPECT_EQ(vl::EncodeChampionRecord(record), fixture);

  vl::ChampionRecord decoded = vl::DecodeChampionRecord(fixture);
  EXPECT_EQ(decoded.LastChampName, Field("ANN LEE", 30));
  EXPECT_EQ(decoded.LastChampScore, 12345);
  EXPECT_EQ(decoded.RolloverDate, "11-01-2026");
  EXPECT_EQ(decoded.LastChampHandsWon, 7);
  EXPECT_EQ(decoded.AllTimeName, Field("BOB RAY", 30));
  EXPECT_EQ(decoded.AllTimeScore, 1234567);
  EXPECT_EQ(decoded.MaintenanceDay, 31);
}

TEST(RecordLayout, TextLongerThanItsFieldIsCut) {
  vl::PlayerRecord record = score_files::Player(std::string(35, 'N'), 0);
  std::string bytes = vl::EncodePlayerRecord(record);
  ASSERT_EQ(bytes.size(), 83u);
  EXPECT_EQ(bytes.substr(0, 30), std::string(30, 'N'));
  EXPECT_EQ(vl::DecodePlayerRecord(bytes).ScoreTotal, 0);  // the cut text did not spill into it
}

TEST(RecordLayout, IncompleteTailIsNotARecord) {
  std::string bytes = vl::EncodePlayerRecord(score_files::Player("A", 1)) +
                      vl::EncodePlayerRecord(score_files::Player("B", 2)) + std::string(50, 'Z');
  auto players = vl::DecodePlayerFile(bytes);
  ASSERT_EQ(players.size(), 2u);
  EXPECT_EQ(players[1].ScoreTotal, 2);
}

}  // namespace
