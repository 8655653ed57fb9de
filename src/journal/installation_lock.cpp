// One writer at a time: the installation's lock, an flock on a file of its
// own in the journal's directory (never on a BBS file, whose byte locks the
// nodes may use). The kernel drops it with the process, so a killed VARDO
// leaves no stale lock. The holder writes its title and process into the
// file, so that a writer that waits can say whom it waits for.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "dos/host_io.h"
#include "journal/journal_internal.h"
#include "journal/undo_journal.h"

namespace {

constexpr auto WaitStep = std::chrono::milliseconds(100);

int lockFd = -1;
bool held = false;  // by this process
InstallationLockWait waitHook;

// "TITLE, process PID" of the holder, as it wrote them ("another program"
// when it has not yet).
std::string Holder(int fd) {
  std::string text;
  if (!PReadUpTo(fd, text, 4096, 0) || text.empty()) return "another program";
  const size_t eol = text.find('\n');
  const std::string pid = text.substr(0, eol);
  std::string title = eol == std::string::npos ? std::string() : text.substr(eol + 1);
  while (!title.empty() && title.back() == '\n') title.pop_back();
  return (title.empty() ? std::string("an operation") : title) + ", process " + pid;
}

void WriteHolder(int fd, const std::string& title) {
  const std::string text = std::to_string(getpid()) + "\n" + title + "\n";
  // Only a note for the one that waits: a failure to write it changes nothing.
  if (ftruncate(fd, 0) == 0) (void)PWriteAll(fd, text.data(), text.size(), 0);
}

}  // namespace

void SetInstallationLockWait(InstallationLockWait wait) { waitHook = std::move(wait); }

namespace Journal {

void LockInstallation(const std::string& title) {
  if (held) return;
  PrepareDirectories();
  const std::string path = InJournal("lock");
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) Refuse(std::strerror(errno));
  bool first = true;
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) {
      const int err = errno;
      close(fd);
      Refuse(std::strerror(err));
    }
    const std::string why = "waiting for another VARDO: " + Holder(fd);
    if (waitHook && !waitHook(why, first)) {
      close(fd);
      throw OperationRefused("gave up " + why);
    }
    first = false;
    std::this_thread::sleep_for(WaitStep);
  }
  // The wait is over: the one who was told hears so.
  if (!first && waitHook) waitHook(std::string(), false);
  WriteHolder(fd, title);
  lockFd = fd;
  held = true;
}

void RetitleLock(const std::string& title) {
  if (lockFd >= 0) WriteHolder(lockFd, title);
}

void UnlockInstallation() {
  if (!held) return;
  held = false;
  // The note goes first: a waiter that reads it after the unlock finds none.
  const int cut = ftruncate(lockFd, 0);
  (void)cut;
  close(lockFd);
  lockFd = -1;
}

bool HoldsInstallationLock() { return held; }

void ReleaseInstallationLock() {
  if (lockFd >= 0) close(lockFd);
  lockFd = -1;
  held = false;
}

}  // namespace Journal
