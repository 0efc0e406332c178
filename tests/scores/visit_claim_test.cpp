// The same caller at two nodes at once.
#include "vexalorn/scores/visit_claim.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "krv_lib/terminal/visit_state.h"
#include "support/game/game_fixture.h"

namespace {

// Another node's door, in a child process, that claimed `name` and holds
// the claim until it ends.
class OtherNode {
 public:
  explicit OtherNode(const std::string& name) {
    int claimed[2], end[2];
    EXPECT_EQ(pipe(claimed), 0);
    EXPECT_EQ(pipe(end), 0);
    pid_ = fork();
    if (pid_ == 0) {
      close(claimed[0]);
      close(end[1]);
      krv::visit.UserName = name;
      const char answer = vl::ClaimCaller() ? 'y' : 'n';
      if (write(claimed[1], &answer, 1) != 1) _exit(2);
      char c;
      if (read(end[0], &c, 1) < 0) _exit(2);
      _exit(0);
    }
    close(claimed[1]);
    close(end[0]);
    end_ = end[1];
    char answer = 0;
    EXPECT_EQ(read(claimed[0], &answer, 1), 1);
    close(claimed[0]);
    claimed_ = answer == 'y';
  }
  ~OtherNode() {
    close(end_);
    waitpid(pid_, nullptr, 0);
  }
  bool claimed() const { return claimed_; }

 private:
  pid_t pid_ = -1;
  int end_ = -1;
  bool claimed_ = false;
};

class VisitClaimTest : public FreshGameTest {
 protected:
  void SetUp() override {
    FreshGameTest::SetUp();
    krv::visit.MultiNode = true;
  }
};

TEST_F(VisitClaimTest, ANamePlayingAtAnotherNodeIsRefusedUntilThatDoorEnds) {
  {
    OtherNode other("JOHN SMITH");
    ASSERT_TRUE(other.claimed());
    struct Case {
      const char* name;
      bool claimed;
    };
    // Names that would share a record share the claim.
    for (const Case& c : {Case{"JOHN SMITH", false}, Case{"John Smith  ", false}, Case{"ANN LEE", true}}) {
      krv::visit.UserName = c.name;
      EXPECT_EQ(vl::ClaimCaller(), c.claimed) << c.name;
    }
  }
  krv::visit.UserName = "JOHN SMITH";
  EXPECT_TRUE(vl::ClaimCaller()) << "the other door's claim ended with it";
}

TEST_F(VisitClaimTest, SingleNodeNeedsNoClaim) {
  krv::visit.MultiNode = false;
  krv::visit.UserName = "JOHN SMITH";
  OtherNode other("JOHN SMITH");
  EXPECT_TRUE(vl::ClaimCaller());
  EXPECT_NE(access(vl::ClaimFileName().c_str(), F_OK), 0);
}

}  // namespace
