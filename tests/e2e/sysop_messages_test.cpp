// What a sysop sees of a door that cannot start, when it has no console of
// its own: the messages go to stderr (a BBS collects that in its log), and
// never to the caller's line.
#include <gtest/gtest.h>

#include "support/door_process.h"

namespace {

TEST(SysopMessages, StartUpProblemsReachStderrAndNotTheCaller) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    const char* expected;  // on stderr
  };
  const Case cases[] = {
      {"no set-up program to start", {}, "File not found"},
      {"missing configuration", {"NOSUCH.CFG"}, "Configuration File 'NOSUCH.CFG' Not Found..."},
      {"three words", {"A", "B", "C"}, "Too Many Command Line Parameters..."},
  };
  for (const Case& c : cases) {
    DoorDir dir(StdioConfig());
    DoorProcessOptions options;
    options.dir = dir.path;
    options.args = c.args;
    DoorProcess door(options);
    EXPECT_EQ(door.WaitExit(10), 0) << c.name;
    EXPECT_NE(door.errors().find(c.expected), std::string::npos) << c.name << ":\n" << door.errors();
    EXPECT_EQ(door.output().find(c.expected), std::string::npos) << c.name;
  }
}

}  // namespace
