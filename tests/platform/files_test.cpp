#include "krv_lib/platform/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "krv_lib/platform/error_hook.h"
#include "krv_lib/platform/wait.h"
#include "support/platform/files.h"
#include "support/platform/foreign_lock.h"

namespace krv {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  void TearDown() override { InstallErrorHook(nullptr); }
  std::string Path(const std::string& name) const { return temp_.Path(name); }
  void Write(const std::string& name, const std::string& bytes) const { WriteFile(Path(name), bytes); }
  std::string Read(const std::string& name) const { return ReadFile(Path(name)); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    while (dirent* e = readdir(d)) {
      std::string n = e->d_name;
      if (n != "." && n != "..") names.push_back(n);
    }
    closedir(d);
    return names;
  }
  // The code the operation raised with no hook installed, 0 when none.
  template <typename Fn>
  static int RaisedBy(Fn fn) {
    try {
      fn();
    } catch (const UnhandledError& e) {
      return e.code;
    }
    return 0;
  }
  // The same in a child process set up by `setup` first (limits, another
  // user), so nothing of it stays with the test.
  static int RaisedInChild(const std::function<void()>& setup, const std::function<void()>& fn) {
    pid_t pid = fork();
    if (pid == 0) {
      setup();
      _exit(RaisedBy(fn));
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Writes to a file fail past `bytes` (with EFBIG), as on a disk that fills.
  static std::function<void()> FileSizeLimit(rlim_t bytes) {
    return [bytes] {
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{bytes, bytes};
      setrlimit(RLIMIT_FSIZE, &limit);
    };
  }

  TempDir temp_{"vl_files"};
  const std::string dir = temp_.path;
};

TEST(SplitLines, LineEndsOfEveryKind) {
  struct Case {
    std::string text;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\n", {"a"}},
      {"a\r\nb", {"a", "b"}},
      {"a\rb\nc\r\n", {"a", "b", "c"}},
      {"\r\n\r\n", {"", ""}},
      {"a\n\r", {"a", ""}},       // LF then a lone CR: two ends
      {"a\r\r\n", {"a", ""}},     // lone CR, then CR LF
      {"a\n\nb\n", {"a", "", "b"}},
      {std::string("a\0b\r\0\n", 6), {"ab"}},  // NUL dropped, even inside CR LF
      {std::string("\0", 1), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitLines(c.text), c.lines) << "text: " << ::testing::PrintToString(c.text);
  }
}

TEST(ErrorCodeForErrno, MapsToDoorCodes) {
  const std::vector<std::pair<int, int>> cases = {
      {ENOENT, 53},       {ENOTDIR, 76}, {EACCES, 70}, {EPERM, 70},  {EROFS, 70},
      {ETXTBSY, 70},      {EAGAIN, 70},  {EISDIR, 64}, {ELOOP, 64},  {EINVAL, 64},
      {ENAMETOOLONG, 64}, {EIO, 57},     {EBADF, 57},  {ENOSPC, 61}, {EDQUOT, 61},
  };
  for (auto [err, code] : cases) EXPECT_EQ(ErrorCodeForErrno(err), code) << "errno " << err;
}

TEST_F(FilesTest, OpenFailuresRaiseTheirCodes) {
  Write("plain", "x");
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0777), 0);
  struct Case {
    std::string path;
    OpenMode mode;
    int code;
  };
  const std::vector<Case> cases = {
      {Path("missing.DAT"), OpenMode::kInput, 53},
      {Path("nodir/missing.DAT"), OpenMode::kInput, 76},
      {Path("nodir/new.DAT"), OpenMode::kRandom, 76},
      {Path("nodir/new.LOG"), OpenMode::kAppend, 76},
      {Path("plain/inside.DAT"), OpenMode::kInput, 76},
      {Path("sub"), OpenMode::kInput, 64},
      {Path("sub"), OpenMode::kRandom, 64},
      {Path(std::string(300, 'N')), OpenMode::kInput, 64},
      {"", OpenMode::kInput, 64},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RaisedBy([&] { DataFile::Open(c.path, c.mode, Share::kShared); }), c.code)
        << c.path;
  }
  EXPECT_EQ(ErrorCodeForErrno(ENOENT, "NOSUCH.DAT"), 53);  // bare name: the current directory
}

TEST_F(FilesTest, SharingModesConflictAsLocksDo) {
  struct Case {
    OpenMode holder_mode;
    Share holder;
    OpenMode opener_mode;
    Share opener;
    bool conflict;
  };
  using M = OpenMode;
  using S = Share;
  const std::vector<Case> cases = {
      {M::kRandom, S::kShared, M::kRandom, S::kShared, false},
      {M::kInput, S::kPlain, M::kInput, S::kPlain, false},
      {M::kInput, S::kShared, M::kRandom, S::kExclusive, true},
      {M::kRandom, S::kExclusive, M::kRandom, S::kShared, true},
      {M::kRandom, S::kExclusive, M::kInput, S::kPlain, true},
      {M::kAppend, S::kDenyWrite, M::kAppend, S::kDenyWrite, true},
      {M::kRandom, S::kPlain, M::kInput, S::kShared, true},
      {M::kInput, S::kPlain, M::kOutput, S::kPlain, true},
  };
  Write("VEXALORN.DAT", "data");
  for (const Case& c : cases) {
    SCOPED_TRACE(&c - cases.data());
    DataFile holder = DataFile::Open(Path("VEXALORN.DAT"), c.holder_mode, c.holder);
    int code = RaisedBy([&] { DataFile::Open(Path("VEXALORN.DAT"), c.opener_mode, c.opener); });
    EXPECT_EQ(code, c.conflict ? 70 : 0);
    holder.Close();
    // Closing lets go of the lock.
    EXPECT_EQ(RaisedBy([&] { DataFile::Open(Path("VEXALORN.DAT"), c.opener_mode, c.opener); }), 0);
  }
}

TEST_F(FilesTest, OutputOpenNeverEmptiesAFileAnotherHolds) {
  Write("VEXALORN.CHP", "champion record");
  DataFile holder = DataFile::Open(Path("VEXALORN.CHP"), OpenMode::kRandom, Share::kExclusive);
  EXPECT_EQ(RaisedBy([&] { DataFile::Open(Path("VEXALORN.CHP"), OpenMode::kOutput, Share::kShared); }),
            70);
  EXPECT_EQ(Read("VEXALORN.CHP"), "champion record");
  holder.Close();
  DataFile::Open(Path("VEXALORN.CHP"), OpenMode::kOutput, Share::kShared).Close();
  EXPECT_EQ(Read("VEXALORN.CHP"), "");
}


TEST_F(FilesTest, ConflictIsRetriedUntilTheOtherProgramLetsGo) {
  struct Case {
    const char* name;
    int command;
  };
  const std::vector<Case> cases = {{"classic fcntl lock", F_SETLK}, {"OFD lock", F_OFD_SETLK}};
  Write("VEXALORN.DAT", std::string(83, ' '));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ForeignLock other(Path("VEXALORN.DAT"), c.command, F_WRLCK);
    std::vector<int> raised;
    InstallErrorHook([&](int code) {
      raised.push_back(code);
      if (raised.size() == 3) other.Release();
    });
    DataFile file = DataFile::Open(Path("VEXALORN.DAT"), OpenMode::kRandom, Share::kShared);
    EXPECT_TRUE(file.IsOpen());
    EXPECT_EQ(raised, (std::vector<int>{70, 70, 70}));
    InstallErrorHook(nullptr);
  }
}

TEST_F(FilesTest, SharingConflictsAreCountedForTheFileStepInHand) {
  Write("VEXALORN.DAT", std::string(83, ' '));
  auto writer = std::make_unique<ForeignLock>(Path("VEXALORN.DAT"), F_OFD_SETLK, F_WRLCK);
  std::unique_ptr<ForeignLock> reader;
  int raised = 0;
  InstallErrorHook([&](int) {
    ++raised;
    if (raised == 3) writer->Release();
    if (raised == 5) reader->Release();
  });
  // An open and the lock it later takes are one step: their conflicts add up.
  DataFile held = DataFile::Open(Path("VEXALORN.DAT"), OpenMode::kRandom, Share::kShared);
  EXPECT_EQ(SharingConflictsInARow(), 3);
  reader = std::make_unique<ForeignLock>(Path("VEXALORN.DAT"), F_OFD_SETLK, F_RDLCK);
  EXPECT_FALSE(held.LockExclusive());
  EXPECT_EQ(SharingConflictsInARow(), 5);
  held.Close();

  const struct {
    const char* name;
    std::function<void()> step;
  } steps[] = {
      {"open", [&] { DataFile::Open(Path("OTHER.DAT"), OpenMode::kRandom, Share::kShared); }},
      {"replacement", [&] { ReplaceFileContents(Path("OTHER.DAT"), "x", Share::kPlain); }},
      {"deletion", [&] { DeleteFile(Path("OTHER.DAT")); }},
  };
  for (const auto& s : steps) {
    ScopedErrorHook quiet([](int) {});
    for (int i = 0; i < 5; ++i) RaiseError(error_code::kPermissionDenied);
    ASSERT_GE(SharingConflictsInARow(), 5) << s.name;
    s.step();
    EXPECT_EQ(SharingConflictsInARow(), 0) << s.name << " counts from none";
  }
  InstallErrorHook(nullptr);
}

TEST_F(FilesTest, LockExclusiveUpgradesOrLetsGoAndRetries) {
  Write("VEXALORN.DAT", std::string(83, ' '));
  {
    DataFile file = DataFile::Open(Path("VEXALORN.DAT"), OpenMode::kRandom, Share::kShared);
    EXPECT_TRUE(file.LockExclusive());  // nobody else: the read view still holds
    EXPECT_EQ(RaisedBy([&] { DataFile::Open(Path("VEXALORN.DAT"), OpenMode::kInput, Share::kShared); }),
              70);
  }
  ForeignLock reader(Path("VEXALORN.DAT"), F_OFD_SETLK, F_RDLCK);
  DataFile file = DataFile::Open(Path("VEXALORN.DAT"), OpenMode::kRandom, Share::kShared);
  int raised = 0;
  InstallErrorHook([&](int code) {
    EXPECT_EQ(code, 70);
    if (++raised == 2) reader.Release();
  });
  EXPECT_FALSE(file.LockExclusive());
  EXPECT_EQ(raised, 2);
  InstallErrorHook(nullptr);
  EXPECT_EQ(RaisedBy([&] { DataFile::Open(Path("VEXALORN.DAT"), OpenMode::kInput, Share::kShared); }),
            70);
}

TEST_F(FilesTest, ReadingPastTheEndRaises62) {
  Write("VEXALORN.DAT", std::string(100, 'r'));
  DataFile file = DataFile::Open(Path("VEXALORN.DAT"), OpenMode::kRandom, Share::kPlain);
  char buf[100];
  struct Case {
    std::int64_t offset;
    std::size_t size;
    int code;
  };
  for (Case c : {Case{0, 100, 0}, Case{17, 83, 0}, Case{18, 83, 62}, Case{100, 1, 62},
                 Case{500, 10, 62}, Case{-1, 1, 5}}) {
    EXPECT_EQ(RaisedBy([&] { file.ReadAt(c.offset, buf, c.size); }), c.code)
        << c.offset << "+" << c.size;
  }
}

TEST_F(FilesTest, ReadUpToStopsWhereTheFileEnds) {
  Write("VEXALORN.DAT", std::string(100, 'r'));
  DataFile file = DataFile::Open(Path("VEXALORN.DAT"), OpenMode::kRandom, Share::kPlain);
  char buf[200];
  struct Case {
    std::int64_t offset;
    std::size_t size, got;
  };
  for (Case c : {Case{0, 100, 100}, Case{17, 100, 83}, Case{100, 1, 0}, Case{500, 10, 0}})
    EXPECT_EQ(file.ReadUpTo(c.offset, buf, c.size), c.got) << c.offset << "+" << c.size;
  EXPECT_EQ(RaisedBy([&] { file.ReadUpTo(-1, buf, 1); }), 5);
}

TEST_F(FilesTest, RangeLocksMeetOnlyWhereTheyOverlapAndEndWithTheFile) {
  DataFile first = DataFile::Open(Path("VEXALORN.USE"), OpenMode::kRandom, Share::kRanges);
  DataFile second = DataFile::Open(Path("VEXALORN.USE"), OpenMode::kRandom, Share::kRanges);
  EXPECT_TRUE(first.TryLockRange(5, 1));
  EXPECT_FALSE(second.TryLockRange(5, 1));
  EXPECT_TRUE(second.TryLockRange(6, 1));
  EXPECT_TRUE(first.TryLockRange(0x7ffffffe, 1)) << "far past the end of an empty file";
  first.Close();
  EXPECT_TRUE(second.TryLockRange(5, 1));
  EXPECT_EQ(Read("VEXALORN.USE"), "");
}

TEST_F(FilesTest, WritesLandWhereAsked) {
  {
    DataFile file = DataFile::Open(Path("VEXALORN.DAT"), OpenMode::kRandom, Share::kShared);
    file.WriteAt(3, "def");
    file.WriteAt(0, "abc");
    file.Append("ghi");
    EXPECT_EQ(file.Size(), 9);
    EXPECT_EQ(file.ReadAll(), "abcdefghi");
  }
  {
    DataFile log = DataFile::Open(Path("VEXALORN.LOG"), OpenMode::kAppend, Share::kDenyWrite);
    log.Append("one\r\n");
  }
  DataFile log = DataFile::Open(Path("VEXALORN.LOG"), OpenMode::kAppend, Share::kDenyWrite);
  log.Append("two\r\n");
  log.Close();
  EXPECT_EQ(ReadTextLines(Path("VEXALORN.LOG"), Share::kShared),
            (std::vector<std::string>{"one", "two"}));
  DataFile::Open(Path("VEXALORN.LOG"), OpenMode::kOutput, Share::kPlain).Close();
  EXPECT_EQ(Read("VEXALORN.LOG"), "");
}

TEST_F(FilesTest, DeleteFileToleratesOnlyAMissingFile) {
  Write("VEXALORN.TMP", "x");
  DeleteFile(Path("VEXALORN.TMP"));
  EXPECT_FALSE(FileExists(Path("VEXALORN.TMP")));
  EXPECT_EQ(RaisedBy([&] { DeleteFile(Path("VEXALORN.TMP")); }), 0);
  ASSERT_EQ(mkdir(Path("sub").c_str(), 0777), 0);
  EXPECT_EQ(RaisedBy([&] { DeleteFile(Path("sub")); }), 64);
  EXPECT_FALSE(FileExists(Path("sub")));  // a directory is not a file
}

TEST_F(FilesTest, ReplaceFileContentsSwapsWholeFiles) {
  Write("BULLETIN.ASC", "old bulletin");
  chmod(Path("BULLETIN.ASC").c_str(), 0644);
  ReplaceFileContents(Path("BULLETIN.ASC"), "new bulletin\r\n", Share::kShared);
  EXPECT_EQ(Read("BULLETIN.ASC"), "new bulletin\r\n");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"BULLETIN.ASC"}));
  struct stat st {};
  stat(Path("BULLETIN.ASC").c_str(), &st);
  EXPECT_EQ(st.st_mode & 0777, 0644u) << "readers of the old file must still read the new one";

  EXPECT_EQ(RaisedBy([&] { ReplaceFileContents(Path("nodir/B.ANS"), "x", Share::kShared); }), 76);
}

TEST_F(FilesTest, ReplaceFileContentsFailingMidwayLeavesTheOldFile) {
  const std::string old_text(1000, 'o');
  Write("BULLETIN.ANS", old_text);
  EXPECT_EQ(RaisedInChild(FileSizeLimit(4096),
                          [&] { ReplaceFileContents(Path("BULLETIN.ANS"), std::string(100000, 'n'), Share::kShared); }),
            57);
  EXPECT_EQ(Read("BULLETIN.ANS"), old_text);
  EXPECT_EQ(Entries(), (std::vector<std::string>{"BULLETIN.ANS"}));
}

TEST_F(FilesTest, ReplaceFileContentsClearsWhatKilledWritersLeft) {
  Write("BULLETIN.ANS", "old");
  Write(".BULLETIN.ANS.Ab12Cd", "left by a writer that was killed");
  Write(".BULLETIN.ANS.Xy34Zw", "being written by a live one");
  Write(".BULLETIN.ANS.notours", "not of our naming");
  Write(".BULLETIN.ASC.Qq11Qq", "another file's");
  ForeignLock writer(Path(".BULLETIN.ANS.Xy34Zw"), F_OFD_SETLK, F_WRLCK);
  ReplaceFileContents(Path("BULLETIN.ANS"), "new", Share::kPlain);
  std::vector<std::string> left = Entries();
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".BULLETIN.ANS.Xy34Zw", ".BULLETIN.ANS.notours",
                                            ".BULLETIN.ASC.Qq11Qq", "BULLETIN.ANS"}));
  EXPECT_EQ(Read("BULLETIN.ANS"), "new");
}

TEST_F(FilesTest, ReplaceFileContentsThroughALinkReplacesItsTarget) {
  ASSERT_EQ(mkdir(Path("bbs").c_str(), 0777), 0);
  Write("bbs/SCORES.ANS", "old");
  ASSERT_EQ(symlink("bbs/SCORES.ANS", Path("BULLETIN.ANS").c_str()), 0);
  ReplaceFileContents(Path("BULLETIN.ANS"), "new", Share::kPlain);
  struct stat st {};
  ASSERT_EQ(lstat(Path("BULLETIN.ANS").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the sysop's link must stay a link";
  EXPECT_EQ(Read("bbs/SCORES.ANS"), "new");
}

TEST_F(FilesTest, ReplaceFileContentsRewritesInPlaceWhereTheFolderIsReadOnly) {
  // The door may write the bulletin but not its folder (a BBS's text folder).
  ASSERT_EQ(mkdir(Path("bbs").c_str(), 0777), 0);
  Write("bbs/SCORES.ANS", std::string(500, 'o'));
  ASSERT_EQ(chmod(Path("bbs/SCORES.ANS").c_str(), 0666), 0);
  struct stat before {};
  ASSERT_EQ(stat(Path("bbs/SCORES.ANS").c_str(), &before), 0);
  auto as_other_user = [&] {
    chmod(dir.c_str(), 0711);
    chmod(Path("bbs").c_str(), 0555);
    // Root may write any folder: the rewrite then runs as nobody.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(99);
  };
  EXPECT_EQ(RaisedInChild(as_other_user,
                          [&] { ReplaceFileContents(Path("bbs/SCORES.ANS"), "new bulletin", Share::kPlain); }),
            0);
  chmod(Path("bbs").c_str(), 0777);
  EXPECT_EQ(Read("bbs/SCORES.ANS"), "new bulletin");
  struct stat after {};
  ASSERT_EQ(stat(Path("bbs/SCORES.ANS").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
}

// ---- symbolic links ------------------------------------------------------------

TEST_F(FilesTest, WritesFollowOnlyLinksOfTheDoorsOwnUserOrRoot) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> write;
    const char* target_after;  // nullptr: deleted
  };
  const std::vector<Case> cases = {
      {"record write", [](const std::string& p) { DataFile::Open(p, OpenMode::kRandom, Share::kShared).WriteAt(0, "new"); }, "new"},
      {"log append", [](const std::string& p) { DataFile::Open(p, OpenMode::kAppend, Share::kDenyWrite).Append("new"); }, "oldnew"},
      {"output", [](const std::string& p) { DataFile::Open(p, OpenMode::kOutput, Share::kPlain).WriteAt(0, "new"); }, "new"},
      {"replacement", [](const std::string& p) { ReplaceFileContents(p, "new", Share::kPlain); }, "new"},
      {"deletion", [](const std::string& p) { DeleteFile(p); }, nullptr},
  };
  for (const Case& c : cases) {
    for (bool strangers : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (strangers ? ", a stranger's link" : ", our own link"));
      if (strangers && geteuid() != 0) continue;  // only root can make another user's link
      Write("target.DAT", "old");
      unlink(Path("VEXALORN.DAT").c_str());
      ASSERT_EQ(symlink("target.DAT", Path("VEXALORN.DAT").c_str()), 0);
      if (strangers) {
        ASSERT_EQ(lchown(Path("VEXALORN.DAT").c_str(), 1000, 1000), 0);
      }

      int code = RaisedBy([&] { c.write(Path("VEXALORN.DAT")); });
      if (strangers) {
        EXPECT_EQ(code, 64);
        EXPECT_EQ(FailedPath(), Path("VEXALORN.DAT"));
        EXPECT_EQ(Read("target.DAT"), "old");
        // Reading alone follows any link, as it always did.
        EXPECT_EQ(ReadTextLines(Path("VEXALORN.DAT"), Share::kShared), std::vector<std::string>{"old"});
      } else {
        EXPECT_EQ(code, 0);
        if (c.target_after) {
          EXPECT_EQ(Read("target.DAT"), c.target_after);
        } else {
          EXPECT_FALSE(FileExists(Path("target.DAT")));
        }
      }
      struct stat st {};
      EXPECT_EQ(lstat(Path("VEXALORN.DAT").c_str(), &st), 0);
      EXPECT_TRUE(S_ISLNK(st.st_mode));
    }
  }
}

TEST_F(FilesTest, OwnLinksLeadingNowhereOrInACircle) {
  ASSERT_EQ(symlink("made/through/NEW.DAT", Path("NOWHERE.DAT").c_str()), 0);
  ASSERT_EQ(mkdir(Path("made").c_str(), 0777), 0);
  ASSERT_EQ(mkdir(Path("made/through").c_str(), 0777), 0);
  DataFile::Open(Path("NOWHERE.DAT"), OpenMode::kRandom, Share::kPlain).WriteAt(0, "record");
  EXPECT_EQ(Read("made/through/NEW.DAT"), "record");

  ASSERT_EQ(symlink("LOOP.B", Path("LOOP.A").c_str()), 0);
  ASSERT_EQ(symlink("LOOP.A", Path("LOOP.B").c_str()), 0);
  EXPECT_EQ(RaisedBy([&] { DataFile::Open(Path("LOOP.A"), OpenMode::kAppend, Share::kPlain); }), 64);
}

// ---- waiting for a held file -------------------------------------------------

// As the door's error handler does it: a wait of its own choosing after each
// sharing conflict, here far longer than the other process holds the file.
class HeldFileTest : public FilesTest {
 protected:
  void WaitInTheHook(std::function<void()> at_first_conflict = nullptr) {
    InstallErrorHook([this, at_first_conflict](int code) {
      raised.push_back(code);
      if (raised.size() == 1 && at_first_conflict) at_first_conflict();
      ends.push_back(WaitForSharedFile(30, false));
    });
  }
  std::vector<int> raised;
  std::vector<WaitEnd> ends;
};

TEST_F(HeldFileTest, TheWaitEndsWhenTheHolderLetsGoAndTheLockIsOursThen) {
  struct Case {
    const char* what;
    short held;  // the other process's lock
    std::function<void(const std::string&)> take;
  };
  const std::vector<Case> cases = {
      {"shared open behind a writer", F_WRLCK,
       [](const std::string& p) { DataFile::Open(p, OpenMode::kRandom, Share::kShared); }},
      {"exclusive open behind a reader", F_RDLCK,
       [](const std::string& p) { DataFile::Open(p, OpenMode::kRandom, Share::kExclusive); }},
      {"upgrade behind a reader", F_RDLCK,
       [](const std::string& p) {
         DataFile file = DataFile::Open(p, OpenMode::kRandom, Share::kShared);
         EXPECT_FALSE(file.LockExclusive());
       }},
  };
  Write("VEXALORN.DAT", std::string(83, ' '));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    raised.clear();
    ends.clear();
    ForeignLock holder(Path("VEXALORN.DAT"), F_OFD_SETLK, c.held);
    std::thread lets_go([&] {
      usleep(100 * 1000);
      holder.Release();
    });
    WaitInTheHook();
    c.take(Path("VEXALORN.DAT"));
    lets_go.join();
    // One conflict: the wait hands the lock over, so no other node can take
    // it between the wait and the retry.
    EXPECT_EQ(raised, std::vector<int>{70});
    EXPECT_EQ(ends, std::vector<WaitEnd>{WaitEnd::kReady});
  }
}

TEST_F(HeldFileTest, AFileReplacedOrDeletedMeanwhileIsOpenedAfresh) {
  struct Case {
    const char* what;
    std::function<void()> meanwhile;
    std::string then_read;
  };
  const std::vector<Case> cases = {
      {"replaced", [this] {
         Write("NEW.DAT", "new month");
         rename(Path("NEW.DAT").c_str(), Path("VEXALORN.DAT").c_str());
       }, "new month"},
      {"deleted", [this] { unlink(Path("VEXALORN.DAT").c_str()); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    raised.clear();
    ends.clear();
    Write("VEXALORN.DAT", "old month");
    auto holder = std::make_unique<ForeignLock>(Path("VEXALORN.DAT"), F_OFD_SETLK, F_WRLCK);
    WaitInTheHook([&] {
      c.meanwhile();
      holder->Release();
    });
    DataFile file = DataFile::Open(Path("VEXALORN.DAT"), OpenMode::kRandom, Share::kShared);
    EXPECT_EQ(file.ReadAll(), c.then_read);
    EXPECT_EQ(raised, std::vector<int>{70});
  }
}

// ---- failures ------------------------------------------------------------------

TEST_F(FilesTest, FailuresNameTheFileWithItsFullPath) {
  char* cwd = getcwd(nullptr, 0);
  const std::string here = cwd;
  std::free(cwd);
  EXPECT_EQ(RaisedBy([] { DataFile::Open("no_such_dir/VEXALORN.HPS", OpenMode::kInput, Share::kPlain); }), 76);
  EXPECT_EQ(FailedPath(), here + "/no_such_dir/VEXALORN.HPS");
  EXPECT_EQ(RaisedBy([&] { DataFile::Open(Path("VEXALORN.HPS"), OpenMode::kInput, Share::kPlain); }), 53);
  EXPECT_EQ(FailedPath(), Path("VEXALORN.HPS"));
  EXPECT_EQ(RaisedBy([&] { DataFile::Open("/dev/full", OpenMode::kAppend, Share::kShared).Append("x"); }), 61);
  EXPECT_EQ(FailedPath(), "/dev/full");
}

TEST_F(FilesTest, AFailedWriteLeavesNoTornEntryAndNoEmptyFile) {
  struct Case {
    const char* what;
    std::string before;  // "-" for no file
    rlim_t limit;
    Share share;
    std::string after;  // "-" for no file
  };
  const std::vector<Case> cases = {
      // Under the writer's lock what the failed append added is cut off.
      {"log entry", "first entry\r\n", 20, Share::kDenyWrite, "first entry\r\n"},
      {"record", std::string(83, 'r'), 100, Share::kPlain, std::string(83, 'r')},
      // A file the failed write itself made goes again; one found is kept.
      {"new error file", "-", 0, Share::kShared, "-"},
      {"empty error file found", "", 0, Share::kShared, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unlink(Path("VEXALORN.LOG").c_str());
    if (c.before != "-") Write("VEXALORN.LOG", c.before);
    EXPECT_EQ(RaisedInChild(FileSizeLimit(c.limit),
                            [&] {
                              DataFile::Open(Path("VEXALORN.LOG"), OpenMode::kAppend, c.share)
                                  .Append(std::string(100, 'n'));
                            }),
              57);
    if (c.after == "-") {
      EXPECT_FALSE(FileExists(Path("VEXALORN.LOG")));
    } else {
      EXPECT_EQ(Read("VEXALORN.LOG"), c.after);
    }
  }
}

}  // namespace
}  // namespace krv
