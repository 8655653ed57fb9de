// DOS-style files: error numbers, read-only rules, record I/O, sharing locks, directory search.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/drives.h"
#include "test_support.h"

namespace {

// Checks the DOS-style file layer against real files on a temporary drive C:. Opening, creating,
// deleting and searching return DOS error numbers, while record access on an open DosFile throws
// RunTimeError. The sharing tests hold locks from outside, through a second descriptor or a child
// process, and look at what OpenFile then reports. The search tests walk a small directory with
// FindFirst and FindNext. Many tests look at the host file as well, since a right error number
// does not show that the file was left alone.
class DosFileTest : public DriveCTest {
 protected:
  void ReadOnlyFile(const std::string& rel, const std::string& bytes) {
    WriteHostFile(Host(rel), bytes);
    ASSERT_EQ(chmod(Host(rel).c_str(), 0444), 0);
  }
};

TEST_F(DosFileTest, OpenReportsDosErrorNumbers) {
  WriteHostFile(Host("PLAIN.DAT"), "abc");
  ReadOnlyFile("RO.DAT", "abc");
  MakeHostDirs(Host("SUB"));
  // The numbers expected here: 2 when only the file is missing, 3 when the way to it fails (no
  // directory, a file used as one, an unmapped drive, a climb above the root), 5 when access is
  // denied.
  struct Case {
    const char* name;
    uint8_t mode;
    int expected;
  } cases[] = {
      {"C:\\PLAIN.DAT", OpenMode::ReadWriteDenyNone, 0},      {"C:\\plain.dat", OpenMode::ReadDenyNone, 0},
      {"C:\\NOFILE.DAT", OpenMode::ReadDenyNone, 2},          {"C:\\NODIR\\FILE.DAT", OpenMode::ReadDenyNone, 3},
      {"C:\\PLAIN.DAT\\FILE.DAT", OpenMode::ReadDenyNone, 3}, {"Q:\\FILE.DAT", OpenMode::ReadDenyNone, 3},
      {"C:\\..\\PLAIN.DAT", OpenMode::ReadDenyNone, 3},       {"C:\\RO.DAT", OpenMode::ReadDenyNone, 0},
      {"C:\\RO.DAT", OpenMode::ReadWriteDenyNone, 5},  // also as root
      {"C:\\RO.DAT", OpenMode::ReadWriteDenyWrite, 5},        {"C:\\SUB", OpenMode::ReadDenyNone, 5},
  };
  for (const Case& c : cases) {
    DosFile f;
    // Starts as true, so the check below shows that OpenFile itself clears it.
    bool locked = true;
    EXPECT_EQ(OpenFile(f, c.name, c.mode, 1, &locked), c.expected) << c.name << " mode " << int(c.mode);
    EXPECT_FALSE(locked) << c.name;
    EXPECT_EQ(f.IsOpen(), c.expected == 0) << c.name;
    // Also runs after a failed open, so CloseFile has to accept a file that is not open.
    CloseFile(f);
  }
}

// A pipe, socket or device where a data file belongs is a permission error
// at once: never waited for (a FIFO would block the open until a writer came).
TEST_F(DosFileTest, WhatIsNoRegularFileIsAccessDeniedAtOnce) {
  ASSERT_EQ(mkfifo(Host("FIFO.EZY").c_str(), 0644), 0);
  int sock = socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  struct sockaddr_un addr {};
  addr.sun_family = AF_UNIX;
  std::string sockPath = Host("SOCK.EZY");
  // sun_path is a short fixed array and strcpy does not look at its size, so a long temporary path
  // must stop the test here.
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sockPath.c_str());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  alarm(10);  // a blocked open ends the test instead of hanging it
  for (const char* name : {"C:\\FIFO.EZY", "C:\\fifo.ezy", "C:\\SOCK.EZY", "Z:\\DEV\\NULL"}) {
    for (uint8_t mode : {OpenMode::ReadDenyNone, OpenMode::ReadWriteDenyNone, OpenMode::ReadWriteDenyWrite}) {
      DosFile f;
      bool locked = true;
      EXPECT_EQ(OpenFile(f, name, mode, 1, &locked), 5) << name << " mode " << int(mode);
      EXPECT_FALSE(locked) << name;
      EXPECT_FALSE(f.IsOpen()) << name;
    }
  }
  DosFile f;
  EXPECT_EQ(CreateFile(f, "C:\\FIFO.EZY", 1), 5);
  EXPECT_FALSE(f.IsOpen());
  // A pending alarm would otherwise end the process during a later test.
  alarm(0);
  struct stat st;
  ASSERT_EQ(stat(Host("FIFO.EZY").c_str(), &st), 0);
  // The refused CreateFile must not have put a regular file in the place of the pipe.
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  close(sock);
}

// The identity tells two names of one file apart from two files; a symbolic
// link is looked at, never through.
TEST_F(DosFileTest, IdentityOfNamesWithoutFollowingLinks) {
  WriteHostFile(Host("ONE.ZIP"), "12345");
  // Same size and content as ONE.ZIP, so only the identity can tell the two apart.
  WriteHostFile(Host("TWO.ZIP"), "12345");
  // A hard link is a second name for the same file, so it has to count as the same; the symbolic
  // link is an object of its own.
  ASSERT_EQ(link(Host("ONE.ZIP").c_str(), Host("LINKED.ZIP").c_str()), 0);
  ASSERT_EQ(symlink(Host("ONE.ZIP").c_str(), Host("SYMBOLIC.ZIP").c_str()), 0);
  MakeHostDirs(Host("SUB"));
  FileIdentity one, two, linked, symbolic, dir, missing;
  EXPECT_EQ(IdentifyFile("C:\\one.zip", one), 0);
  EXPECT_EQ(IdentifyFile("C:\\TWO.ZIP", two), 0);
  EXPECT_EQ(IdentifyFile("C:\\LINKED.ZIP", linked), 0);
  EXPECT_EQ(IdentifyFile("C:\\SYMBOLIC.ZIP", symbolic), 0);
  EXPECT_EQ(IdentifyFile("C:\\SUB", dir), 0);
  EXPECT_EQ(IdentifyFile("C:\\NONE.ZIP", missing), 2);
  EXPECT_EQ(IdentifyFile("C:\\NODIR\\NONE.ZIP", missing), 3);
  EXPECT_TRUE(one.regular && two.regular && linked.regular);
  EXPECT_EQ(one.size, 5u);
  EXPECT_TRUE(one.SameFile(linked));
  EXPECT_FALSE(one.SameFile(two));
  EXPECT_FALSE(symbolic.regular);
  EXPECT_FALSE(symbolic.SameFile(one));
  EXPECT_FALSE(dir.regular);

  DosFile f;
  FileIdentity opened;
  // The identity returned here describes the file that was opened, so a caller can compare it with
  // one taken earlier by name.
  ASSERT_EQ(OpenFileNoFollow(f, "C:\\LINKED.ZIP", opened), 0);
  EXPECT_TRUE(opened.SameFile(one));
  EXPECT_EQ(opened.size, 5u);
  char buf[8] = {};
  // With records of one byte, 8 are asked for and 5 come. The zeroed buffer then ends the text for
  // the comparison.
  EXPECT_EQ(BlockRead(f, buf, 8), 5u);
  EXPECT_STREQ(buf, "12345");
  CloseFile(f);
  EXPECT_EQ(OpenFileNoFollow(f, "C:\\SYMBOLIC.ZIP", opened), 5);
  EXPECT_FALSE(f.IsOpen());
  EXPECT_EQ(OpenFileNoFollow(f, "C:\\SUB", opened), 5);
  EXPECT_EQ(OpenFileNoFollow(f, "C:\\NONE.ZIP", opened), 2);
}

TEST_F(DosFileTest, OpenOrDieThrowsTheNumberAndTheName) {
  DosFile f;
  try {
    // The new drive has no BBS directory, so the error is 3 and not 2.
    OpenFileOrDie(f, "C:\\BBS\\CONSTANT.EZY", OpenMode::ReadDenyNone, 1609);
    // Returns from the test, so a call that does not throw is noticed.
    FAIL() << "no error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.code, 3);
    EXPECT_EQ(RunTimeErrorLine(e), "RuNTiMe eRRoR 3 opening C:\\BBS\\CONSTANT.EZY");
  }
}

TEST_F(DosFileTest, CreateEmptiesButRespectsReadOnly) {
  WriteHostFile(Host("OLD.DAT"), "old contents");
  ReadOnlyFile("RO.DAT", "keep");
  DosFile f;
  EXPECT_EQ(CreateFile(f, "C:\\old.dat", 1), 0);
  CloseFile(f);
  // The other spelling has to reach the existing file: OLD.DAT itself is now empty.
  EXPECT_EQ(ReadHostFile(Host("OLD.DAT")), "");
  EXPECT_EQ(CreateFile(f, "C:\\RO.DAT", 1), 5);
  // The read-only check has to come before the file is emptied, or the content would be lost
  // although the call fails.
  EXPECT_EQ(ReadHostFile(Host("RO.DAT")), "keep");
  EXPECT_EQ(CreateFile(f, "C:\\NODIR\\NEW.DAT", 1), 3);
  EXPECT_EQ(CreateFile(f, "C:\\NewName.Dat", 1), 0);
  CloseFile(f);
  // A new file keeps the letter case it was asked for with.
  EXPECT_EQ(access(Host("NewName.Dat").c_str(), F_OK), 0);
}

TEST_F(DosFileTest, DeleteHonoursTheReadOnlyAttribute) {
  WriteHostFile(Host("GONE.DAT"), "x");
  ReadOnlyFile("RO.DAT", "x");
  MakeHostDirs(Host("SUB"));
  EXPECT_EQ(DeleteDosFile("C:\\gone.dat"), 0);
  EXPECT_NE(access(Host("GONE.DAT").c_str(), F_OK), 0);
  // On the host, removing a name depends on the directory's permissions and not on the file's
  // mode, so DeleteDosFile has to apply this rule itself.
  EXPECT_EQ(DeleteDosFile("C:\\RO.DAT"), 5);
  EXPECT_EQ(access(Host("RO.DAT").c_str(), F_OK), 0);
  EXPECT_EQ(DeleteDosFile("C:\\GONE.DAT"), 2);
  EXPECT_EQ(DeleteDosFile("C:\\NODIR\\X.DAT"), 3);
  EXPECT_EQ(DeleteDosFile("C:\\SUB"), 5);
}

TEST_F(DosFileTest, TruncatingAReadOnlyFileIsAccessDenied) {
  WriteHostFile(Host("DATA.DAT"), std::string(40, 'x'));
  DosFile f;
  ASSERT_EQ(OpenFile(f, "C:\\DATA.DAT", OpenMode::ReadWriteDenyNone, 10), 0);
  // Records are 10 bytes here, so the position is byte 20 of 40.
  SeekRecord(f, 2);
  // Made read-only while open: the kernel would let root cut it, DOS would not.
  ASSERT_EQ(chmod(Host("DATA.DAT").c_str(), 0444), 0);
  try {
    TruncateAtPosition(f);
    FAIL() << "truncated";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.code, 5);
  }
  EXPECT_EQ(FileSizeBytes(f), 40u);
  ASSERT_EQ(chmod(Host("DATA.DAT").c_str(), 0644), 0);
  // The failed attempt left the position alone: the cut now falls at 2 * 10 = 20 bytes.
  TruncateAtPosition(f);
  EXPECT_EQ(FileSizeBytes(f), 20u);
  CloseFile(f);
}

TEST_F(DosFileTest, RecordsAreReadAndWrittenWholeAndAtOnce) {
  WriteHostFile(Host("REC.DAT"), "aaaaabbbbbcccccdd");  // three records of 5 and a partial one
  DosFile f;
  ASSERT_EQ(OpenFile(f, "C:\\REC.DAT", OpenMode::ReadWriteDenyNone, 5), 0);
  // 17 bytes hold 17 / 5 = 3 whole records; the 2 bytes left over are not counted.
  EXPECT_EQ(FileSizeRecords(f), 3u);
  char buf[40] = {};
  // Asks for more than there is: BlockRead returns the number of whole records and does not throw.
  // The buffer has room for all 8 * 5 bytes.
  EXPECT_EQ(BlockRead(f, buf, 8), 3u);
  EXPECT_EQ(std::string(buf, 15), "aaaaabbbbbccccc");
  EXPECT_EQ(f.position, 3u);
  // The end is reached after the last whole record, even though two bytes still follow.
  EXPECT_TRUE(AtEof(f));

  SeekRecord(f, 1);
  WriteRecord(f, "BBBBB");
  EXPECT_EQ(ReadHostFile(Host("REC.DAT")), "aaaaaBBBBBcccccdd");  // no buffering in between
  EXPECT_EQ(f.position, 2u);

  // Record 3 would begin at byte 15, where only "dd" is left. ReadRecord needs a full record and
  // throws 100, unlike BlockRead, which just returns fewer.
  SeekRecord(f, 3);
  try {
    ReadRecord(f, buf);
    FAIL() << "read a partial record";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.code, 100);
    EXPECT_EQ(RunTimeErrorLine(e), "RuNTiMe eRRoR 100 reading C:\\REC.DAT");
  }
  CloseFile(f);
}

TEST_F(DosFileTest, WritingThroughAReadOnlyOpenIsAccessDenied) {
  WriteHostFile(Host("REC.DAT"), "aaaaa");
  DosFile f;
  // Opening for reading succeeds; the refusal comes with the first write.
  ASSERT_EQ(OpenFile(f, "C:\\REC.DAT", OpenMode::ReadDenyNone, 5), 0);
  try {
    WriteRecord(f, "BBBBB");
    FAIL() << "wrote";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.code, 5);
  }
  EXPECT_EQ(ReadHostFile(Host("REC.DAT")), "aaaaa");
  CloseFile(f);
}

TEST_F(DosFileTest, AClosedFileIsError103) {
  WriteHostFile(Host("REC.DAT"), "aaaaa");
  DosFile f;
  ASSERT_EQ(OpenFile(f, "C:\\REC.DAT", OpenMode::ReadWriteDenyNone, 5), 0);
  CloseFile(f);
  char buf[5];
  // Each use runs on its own, so one that fails to throw does not hide the others, and the index
  // in the message names it.
  std::vector<std::function<void()>> uses = {
      [&] { ReadRecord(f, buf); },    [&] { WriteRecord(f, buf); },
      [&] { BlockRead(f, buf, 1); },  [&] { BlockWrite(f, buf, 1); },
      [&] { FileSizeRecords(f); },    [&] { SeekRecord(f, 0); },
      [&] { TruncateAtPosition(f); }, [&] { AtEof(f); },
  };
  for (size_t i = 0; i < uses.size(); ++i) {
    try {
      uses[i]();
      ADD_FAILURE() << "use " << i << " did not fail";
    } catch (const RunTimeError& e) {
      EXPECT_EQ(e.code, 103) << "use " << i;
    }
  }
}

TEST(DosErrorTest, ErrnoValuesBecomeDosNumbers) {
  // The operation matters as well as errno: EIO is 100 after a read but 101 after a write.
  struct Case {
    int err;
    DosOp op;
    int expected;
  } cases[] = {
      {ENOENT, DosOp::Open, 2}, {ENOTDIR, DosOp::Open, 3},   {EMFILE, DosOp::Open, 4}, {ENFILE, DosOp::Open, 4},
      {EACCES, DosOp::Open, 5}, {EPERM, DosOp::Open, 5},     {EISDIR, DosOp::Open, 5}, {EIO, DosOp::Read, 100},
      {EIO, DosOp::Write, 101}, {ENOSPC, DosOp::Write, 101},
  };
  for (const Case& c : cases) EXPECT_EQ(DosErrorFromErrno(c.err, c.op), c.expected) << c.err;
}

TEST(DosErrorTest, QuietExitCarriesItsOwnLine) {
  try {
    ThrowQuietExit("file not found (.dat)");
  } catch (const RunTimeError& e) {
    // A quiet exit has code 0, and its line is the given text alone, without the usual run-time
    // error words.
    EXPECT_TRUE(e.quietExit);
    EXPECT_EQ(e.code, 0);
    EXPECT_EQ(RunTimeErrorLine(e), "file not found (.dat)");
  }
}

// Sharing: locks seen through a second open file description stand in for another program.
class SharingTest : public DosFileTest {
 protected:
  void SetUp() override {
    // Must come first, since Host needs the root that the base class creates.
    DosFileTest::SetUp();
    WriteHostFile(Host("CONFIG.EZY"), std::string(100, 'c'));
    other = open(Host("CONFIG.EZY").c_str(), O_RDWR);
    ASSERT_GE(other, 0);
  }
  void TearDown() override {
    close(other);
    DosFileTest::TearDown();
  }
  // Sets or clears a lock without waiting; -1 means it was refused. A length of 0 reaches to the
  // end of the file, however far it grows.
  int LockOther(short type, off_t start, off_t len) {
    struct flock fl = {};
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = start;
    fl.l_len = len;
    // Such a lock belongs to the open file description, not to the process. Classic POSIX locks of
    // one process do not conflict with each other, so they could not play another program here.
    return fcntl(other, F_OFD_SETLK, &fl);
  }
  // Asks whether the wanted lock could be set, without setting it. The kernel answers F_UNLCK if
  // it could, else the type of the lock in the way; asking for a write lock therefore reveals read
  // locks too.
  short LockSeenByOther(short wanted) {
    struct flock fl = {};
    fl.l_type = wanted;
    fl.l_whence = SEEK_SET;
    EXPECT_EQ(fcntl(other, F_OFD_GETLK, &fl), 0);
    return fl.l_type;
  }
  // No descriptor yet; TearDown's close then merely fails if SetUp stopped early.
  int other = -1;
};

TEST_F(SharingTest, AWholeFileWriteLockMakesEveryOpenFailAsLocked) {
  ASSERT_EQ(LockOther(F_WRLCK, 0, 0), 0);
  for (uint8_t mode : {OpenMode::ReadDenyNone, OpenMode::ReadWriteDenyNone, OpenMode::ReadWriteDenyWrite}) {
    DosFile f;
    // Starts as false this time, so true can only come from OpenFile. The error number is 5 as for
    // missing permission, and this flag is what tells the two apart.
    bool locked = false;
    EXPECT_EQ(OpenFile(f, "C:\\CONFIG.EZY", mode, 1, &locked), 5) << int(mode);
    EXPECT_TRUE(locked) << int(mode);
  }
  DosFile f;
  bool locked = false;
  EXPECT_EQ(CreateFile(f, "C:\\CONFIG.EZY", 1, &locked), 5);
  EXPECT_TRUE(locked);
  // The lock must be noticed before the file is emptied. This plain host read takes no notice of
  // locks.
  EXPECT_EQ(ReadHostFile(Host("CONFIG.EZY")).size(), 100u);  // not emptied
}

TEST_F(SharingTest, ARecordLockDoesNotHoldTheWholeFile) {
  // Bytes 10 to 19 only: other programs lock single records while they work, and the file must
  // still open.
  ASSERT_EQ(LockOther(F_WRLCK, 10, 10), 0);
  DosFile f;
  EXPECT_EQ(OpenFile(f, "C:\\CONFIG.EZY", OpenMode::ReadDenyNone, 1), 0);
  CloseFile(f);
}

TEST_F(SharingTest, ALockOfAnotherProcessCountsToo) {
  // The child reports on one pipe that it holds the lock, and waits on the other until the parent
  // has tried to open the file.
  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int fd = open(Host("CONFIG.EZY").c_str(), O_RDWR);
    struct flock fl = {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    char c = (fd >= 0 && fcntl(fd, F_SETLK, &fl) == 0) ? 'y' : 'n';  // a classic POSIX lock
    if (write(ready[1], &c, 1) != 1) _exit(1);
    // Blocks until the parent writes, which keeps the child alive and its lock in place.
    if (read(done[0], &c, 1) < 0) _exit(1);
    // Leaves without running the test framework's cleanup in the child, which shares the parent's
    // temporary directory.
    _exit(0);
  }
  char c = 0;
  // Waits for the child's answer; opening earlier could come before the lock.
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  DosFile f;
  bool locked = false;
  EXPECT_EQ(OpenFile(f, "C:\\CONFIG.EZY", OpenMode::ReadDenyNone, 1, &locked), 5);
  EXPECT_TRUE(locked);
  ASSERT_EQ(write(done[1], "x", 1), 1);
  int status = 0;
  // The lock goes away when the child ends, so the second open has to wait for that.
  waitpid(child, &status, 0);
  EXPECT_EQ(OpenFile(f, "C:\\CONFIG.EZY", OpenMode::ReadDenyNone, 1), 0);
  CloseFile(f);
  for (int fd : {ready[0], ready[1], done[0], done[1]}) close(fd);
}

TEST_F(SharingTest, DenyWriteHoldsAReadLockWhileOpen) {
  DosFile f;
  ASSERT_EQ(OpenFile(f, "C:\\CONFIG.EZY", OpenMode::ReadWriteDenyWrite, 1), 0);
  // A read lock keeps writers out but still lets others set read locks.
  EXPECT_EQ(LockSeenByOther(F_WRLCK), F_RDLCK);
  CloseFile(f);
  EXPECT_EQ(LockSeenByOther(F_WRLCK), F_UNLCK);
}

TEST_F(SharingTest, DenyNoneTakesNoLock) {
  DosFile f;
  ASSERT_EQ(OpenFile(f, "C:\\CONFIG.EZY", OpenMode::ReadWriteDenyNone, 1), 0);
  EXPECT_EQ(LockSeenByOther(F_WRLCK), F_UNLCK);
  CloseFile(f);
}

TEST_F(SharingTest, PermissionTroubleIsNotALock) {
  ASSERT_EQ(chmod(Host("CONFIG.EZY").c_str(), 0444), 0);
  DosFile f;
  bool locked = true;
  // Error 5 again, this time from the file mode, so the flag has to be cleared.
  EXPECT_EQ(OpenFile(f, "C:\\CONFIG.EZY", OpenMode::ReadWriteDenyNone, 1, &locked), 5);
  EXPECT_FALSE(locked);
}

class FindTest : public DosFileTest {
 protected:
  void SetUp() override {
    DosFileTest::SetUp();
    MakeHostDirs(Host("Dir/AREA1"));
    MakeHostDirs(Host("Dir/.cache"));
    WriteHostFile(Host("Dir/FLH00001.BBS"), "12345");
    WriteHostFile(Host("Dir/flt00001.bbs"), "");
    WriteHostFile(Host("Dir/README"), "");
    WriteHostFile(Host("Dir/.hidden"), "");
    ReadOnlyFile("Dir/RO.DAT", "");
  }
  // Collects every match in the order found. The first result goes to the caller, because an empty
  // list alone does not say whether nothing matched or the directory is missing.
  std::vector<std::string> Names(const std::string& pattern, uint8_t mask, int* firstResult) {
    std::vector<std::string> names;
    SearchRec rec;
    *firstResult = FindFirst(pattern, mask, rec);
    for (int r = *firstResult; r == 0; r = FindNext(rec)) names.push_back(rec.name);
    return names;
  }
};

TEST_F(FindTest, WildcardsAndAttributeMasks) {
  using V = std::vector<std::string>;
  // Names come in byte order: a dot before capitals, capitals before small letters. The mask only
  // adds kinds: 0x02 hidden files, 0x10 directories. Plain and read-only files appear even with
  // 0x00, while .cache, hidden and a directory, needs both bits. "*.*" also matches README, which
  // has no dot.
  struct Case {
    const char* pattern;
    uint8_t mask;
    V expected;
  } cases[] = {
      {"C:\\DIR\\*.*", 0x21, V{"FLH00001.BBS", "README", "RO.DAT", "flt00001.bbs"}},
      {"C:\\DIR\\*.*", 0x00, V{"FLH00001.BBS", "README", "RO.DAT", "flt00001.bbs"}},
      {"C:\\DIR\\*", 0x10, V{"AREA1", "FLH00001.BBS", "README", "RO.DAT", "flt00001.bbs"}},
      {"C:\\DIR\\*", 0x02, V{".hidden", "FLH00001.BBS", "README", "RO.DAT", "flt00001.bbs"}},
      {"C:\\DIR\\*", 0x3F, V{".cache", ".hidden", "AREA1", "FLH00001.BBS", "README", "RO.DAT", "flt00001.bbs"}},
      {"C:\\dir\\fl?00001.*", 0x21, V{"FLH00001.BBS", "flt00001.bbs"}},
      {"C:\\DIR\\*.BBS", 0x21, V{"FLH00001.BBS", "flt00001.bbs"}},
      {"C:\\DIR\\FLT00001.BBS", 0x21, V{"flt00001.bbs"}},
      {"C:\\DIR\\AREA1", 0x3F, V{"AREA1"}},
      {"c:/dir/readme.*", 0x21, V{"README"}},
  };
  for (const Case& c : cases) {
    int first = -1;
    EXPECT_EQ(Names(c.pattern, c.mask, &first), c.expected) << c.pattern << " mask " << int(c.mask);
  }
}

TEST_F(FindTest, ReportsAttributesAndSize) {
  SearchRec rec;
  ASSERT_EQ(FindFirst("C:\\DIR\\*", FileAttr::AnyFile, rec), 0);
  std::vector<std::pair<std::string, uint8_t>> seen;
  uint64_t flhSize = 0;
  // FindFirst has already filled rec with the first match, so it is recorded before FindNext is
  // called.
  do {
    seen.emplace_back(rec.name, rec.attr);
    if (rec.name == "FLH00001.BBS") flhSize = rec.size;
  } while (FindNext(rec) == 0);
  // The attributes come from the host: a leading dot makes a name hidden, mode 0444 makes it
  // read-only, and files carry the archive bit while directories do not.
  std::vector<std::pair<std::string, uint8_t>> expected = {
      {".cache", FileAttr::Directory | FileAttr::Hidden},
      {".hidden", FileAttr::Archive | FileAttr::Hidden},
      {"AREA1", FileAttr::Directory},
      {"FLH00001.BBS", FileAttr::Archive},
      {"README", FileAttr::Archive},
      {"RO.DAT", FileAttr::Archive | FileAttr::ReadOnly},
      {"flt00001.bbs", FileAttr::Archive},
  };
  EXPECT_EQ(seen, expected);
  EXPECT_EQ(flhSize, 5u);
}

TEST_F(FindTest, NothingFoundAndMissingDirectories) {
  // 2 means that the directory exists but nothing in it fits the pattern and mask; 3 means that
  // there is no such directory to search.
  struct Case {
    const char* pattern;
    uint8_t mask;
    int expected;
  } cases[] = {
      {"C:\\DIR\\NOPE*", 0x3F, 2},       {"C:\\DIR\\AREA1", 0x21, 2},  // a directory, not asked for
      {"C:\\DIR\\.hidden", 0x21, 2},     {"C:\\NODIR\\*.*", 0x3F, 3},
      {"C:\\DIR\\README\\*.*", 0x3F, 3}, {"Q:\\*.*", 0x3F, 3},
  };
  for (const Case& c : cases) {
    SearchRec rec;
    EXPECT_EQ(FindFirst(c.pattern, c.mask, rec), c.expected) << c.pattern;
  }
  SearchRec rec;
  ASSERT_EQ(FindFirst("C:\\DIR\\README", 0x21, rec), 0);
  // Running out after a match is 18, not 2, and asking again gives the same answer.
  EXPECT_EQ(FindNext(rec), 18);
  EXPECT_EQ(FindNext(rec), 18);
}

}  // namespace
