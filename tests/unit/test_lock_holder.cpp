// Another program holding a data file locked, for the real-terminal tests
// (tests/terminal/hangup.sh; skipped anywhere else): takes a classic
// whole-file write lock on $VARDO_HOLD_LOCK, says so on standard output and
// keeps the lock until its standard input ends.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

TEST(LockHolder, HoldsAWholeFileLockUntilItsInputEnds) {
  const char* path = std::getenv("VARDO_HOLD_LOCK");
  if (!path) GTEST_SKIP() << "runs only inside tests/terminal/hangup.sh";
  int fd = open(path, O_RDWR);
  ASSERT_GE(fd, 0) << path;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  ASSERT_EQ(fcntl(fd, F_SETLK, &lock), 0);
  std::printf("LOCKED\n");
  std::fflush(stdout);
  char c;
  while (read(STDIN_FILENO, &c, 1) > 0) {
  }
  close(fd);
}
