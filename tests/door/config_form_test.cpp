#include "krv_lib/door/config_form.h"

#include <gtest/gtest.h>

#include "support/door_fixture.h"

namespace {

struct ValueCase {
  int line;  // 1-13
  std::string typed;
  std::string written;  // expected value when accepted
  bool accepted;
};

TEST(ConfigForm, ValuesAreCheckedAndTidiedAsTheDoorWillReadThem) {
  const ValueCase cases[] = {
      {1, "0", "0", true},
      {1, " 2/3 ", "2/3", true},
      {1, "1016/4", "1016/4", true},
      {1, "1016", "", false},  // the door cannot split a base address without /IRQ
      {1, "5", "", false},
      {1, "2/x", "", false},
      {2, "y", "Y", true},
      {2, "maybe", "", false},
      {3, "  ", "", false},
      {5, "door.sys", "DOOR.SYS", true},
      {5, "dorinfo3.def", "DORINFO3.DEF", true},
      {5, "CHAIN.TXT", "", false},
      {6, "/srv/bbs/node1", "/srv/bbs/node1/", true},
      {6, "", "", true},
      {7, "log", "LOG", true},
      {7, "", "NONE", true},
      {11, "0", "", false},
      {11, "5", "5", true},
      {11, "9", "", false},
      {12, "0", "0", true},
      {13, "31", "31", true},
      {13, "32", "", false},
  };
  for (const auto& c : cases) {
    std::string error;
    std::string value = krv::NormaliseConfigValue(c.line - 1, c.typed, error);
    EXPECT_EQ(error.empty(), c.accepted) << "line " << c.line << " '" << c.typed << "': " << error;
    if (c.accepted) {
      EXPECT_EQ(value, c.written) << "line " << c.line;
    }
  }
}

class ConfigFormFiles : public DoorTest {};

TEST_F(ConfigFormFiles, ExistingFileIsShownAndRewrittenWithCrLf) {
  WriteFile("VEXALORN.CFG", "2/3\nY\nThe Board\nAl\ndoor.sys\n/bbs/\nLOG\na\nb\nDoor\n4\n1\n15\n");
  krv::ConfigValues values = krv::DefaultConfigValues();
  ASSERT_TRUE(krv::LoadConfigValues("VEXALORN.CFG", values));
  EXPECT_EQ(values[0], "2/3");
  EXPECT_EQ(values[2], "The Board");
  EXPECT_EQ(values[12], "15");
  krv::SaveConfigValues("VEXALORN.CFG", values);
  EXPECT_EQ(ReadFile("VEXALORN.CFG"),
            "2/3\r\nY\r\nThe Board\r\nAl\r\ndoor.sys\r\n/bbs/\r\nLOG\r\na\r\nb\r\nDoor\r\n4\r\n1\r\n15\r\n");
}

TEST_F(ConfigFormFiles, ShortFileKeepsDefaultsForMissingLines) {
  WriteFile("SHORT.CFG", "1\r\nN\r\n");
  krv::ConfigValues values = krv::DefaultConfigValues();
  ASSERT_TRUE(krv::LoadConfigValues("SHORT.CFG", values));
  EXPECT_EQ(values[0], "1");
  EXPECT_EQ(values[10], krv::DefaultConfigValues()[10]);
  EXPECT_FALSE(krv::LoadConfigValues("MISSING.CFG", values));
}

}  // namespace
