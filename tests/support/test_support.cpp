// Small helpers the tests share: temporary directories and host files.
#include "test_support.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "terminal/terminal.h"
#include "terminal/key_script.h"
#include "screen/screen_ops.h"
#include "startup/discovery.h"
#include "startup/global_state.h"
#include "startup/startup.h"
#include "terminal/video.h"
#include "dos/drives.h"

// Gives tests their temporary directories, host file access and tree copies, ways to start the
// program on an installation, and views of its screen. The program runs inside the test process,
// so the starters reset its global state and point EZY at the installation before running
// anything. Keys come from a script, and the screen helpers then read the cells straight from
// VideoMemory. Journals are kept apart by a static object that redirects XDG_STATE_HOME for the
// process.
std::string TempRoot() {
  // Not TMPDIR: the sample's DOS paths must stay short enough for its records.
  const char* dir = std::getenv("VARDO_TEST_TMPDIR");
  // A relative path is ignored like an unset variable.
  return dir && dir[0] == '/' ? dir : "/tmp";
}

std::string MakeTempDir() {
  std::string templ = TempRoot() + "/vardo-test-XXXXXX";
  if (!mkdtemp(templ.data())) throw std::runtime_error("mkdtemp failed in " + TempRoot());
  return templ;
}

void RemoveTree(const std::string& hostPath) {
  std::error_code ec;
  // The error code overload does not throw, so a tree that does not exist is no failure and tests
  // may call this before the first install.
  std::filesystem::remove_all(hostPath, ec);
}

void WriteHostFile(const std::string& hostPath, const std::string& bytes) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + hostPath);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ReadHostFile(const std::string& hostPath) {
  // One buffer of the file's size: the snapshots read every file of an
  // installation, its megabytes of sparse archives among them, after each run.
  std::string bytes;
  const int fd = open(hostPath.c_str(), O_RDONLY | O_CLOEXEC);
  // A file that cannot be opened reads as empty; callers cannot tell the two apart.
  if (fd < 0) return bytes;
  struct stat st;
  if (fstat(fd, &st) == 0 && st.st_size > 0) bytes.resize(size_t(st.st_size));
  size_t got = 0;
  for (;;) {
    ssize_t n;
    if (got < bytes.size()) {
      n = read(fd, bytes.data() + got, bytes.size() - got);
      if (n > 0) got += size_t(n);
    } else {
      // Past the size fstat gave: the end, or a file that grew meanwhile.
      char more[4096];
      // A file of the expected size also gets here once: only a read that returns 0 proves the
      // end.
      n = read(fd, more, sizeof more);
      if (n > 0) {
        bytes.append(more, size_t(n));
        got += size_t(n);
      }
    }
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
  }
  close(fd);
  // Drops the unread tail when the file turned out shorter than fstat said or a read failed.
  bytes.resize(got);
  return bytes;
}

void MakeHostDirs(const std::string& hostPath) {
  std::error_code ec;
  std::filesystem::create_directories(hostPath, ec);
}

namespace {

// The data of `in` into `out` extent by extent, then the size: the sample's
// archives are megabytes of holes, which a plain copy would write out.
void CopyFileData(int in, int out, off_t size, const std::string& name) {
  off_t at = 0;
  while (at < size) {
    // Each round finds the next data extent and its end. With data only in bytes 0 to 4095 of a
    // megabyte, the first round copies those, and the second finds no data and leaves the loop.
    const off_t data = lseek(in, at, SEEK_DATA);
    if (data < 0) break;  // only a hole is left
    off_t hole = lseek(in, data, SEEK_HOLE);
    if (hole < 0) hole = size;
    off_t from = data, to = data;
    while (from < hole) {
      // Advances `from` and `to` itself; the fallback below uses pread and pwrite, which do not,
      // and so adds n by hand. Both offsets stay equal, which keeps the holes in place.
      ssize_t n = copy_file_range(in, &from, out, &to, size_t(hole - from), 0);
      if (n < 0 && (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        // A file system that cannot copy in the kernel: through a buffer.
        char buf[65536];
        n = pread(in, buf, size_t(std::min<off_t>(hole - from, off_t(sizeof buf))), from);
        if (n > 0 && pwrite(out, buf, size_t(n), to) != n) n = -1;
        if (n > 0) {
          from += n;
          to += n;
        }
      }
      if (n < 0 && errno == EINTR) continue;
      // Zero means the source ended before its extent did; throwing here also prevents an endless
      // loop.
      if (n <= 0) throw std::runtime_error("cannot copy " + name);
    }
    at = hole;
  }
  // Gives the copy its trailing hole, or its whole length when the source holds no data at all.
  if (ftruncate(out, size) != 0) throw std::runtime_error("cannot size " + name);
}

}  // namespace

// The target must not exist yet, since mkdir fails on an existing directory; remove an old copy
// first. Entries are copied recursively, and a failure throws with the partial copy left behind.
void CopyTree(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  struct stat st;
  if (stat(from.c_str(), &st) != 0 || mkdir(to.c_str(), st.st_mode & 07777) != 0)
    throw std::runtime_error("cannot copy " + from + " to " + to);
  for (const auto& entry : fs::directory_iterator(from)) {
    const std::string source = entry.path().string();
    const std::string target = to + "/" + entry.path().filename().string();
    // Looks at a symbolic link itself, so a link ends in the exception below instead of being
    // followed.
    if (lstat(source.c_str(), &st) != 0) throw std::runtime_error("cannot read " + source);
    if (S_ISDIR(st.st_mode)) {
      CopyTree(source, target);
    } else if (S_ISREG(st.st_mode)) {
      const int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
      const int out = open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
      if (in < 0 || out < 0) {
        if (in >= 0) close(in);
        if (out >= 0) close(out);
        throw std::runtime_error("cannot copy " + source);
      }
      try {
        CopyFileData(in, out, st.st_size, source);
      } catch (...) {
        close(in);
        close(out);
        throw;
      }
      close(in);
      close(out);
    } else {
      throw std::runtime_error("not a directory or regular file: " + source);
    }
  }
}

namespace {
// The operations under test journal their changes; the journal of a test run
// goes to a directory of its own, never into the user's state directory.
struct PrivateJournalRoot {
  std::string dir;
  // Remembered at construction, because a forked child inherits this object and would run its
  // destructor too.
  pid_t owner = getpid();
  PrivateJournalRoot() {
    // Named, not made: the journal creates it, so runs that journal nothing leave nothing.
    dir = TempRoot() + "/vardo-state-" + std::to_string(getpid()) + "-" + std::to_string(time(nullptr));
    setenv("XDG_STATE_HOME", dir.c_str(), 1);
  }
  ~PrivateJournalRoot() {
    // Forked children that exit normally must not take it from their parent.
    if (!dir.empty() && getpid() == owner) RemoveTree(dir);
  }
} privateJournalRoot;
}  // namespace

std::string TestStateHome() { return privateJournalRoot.dir; }

std::string BuildDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe = n > 0 ? std::string(buf, size_t(n)) : std::string("./x");
  return exe.substr(0, exe.rfind('/'));
}

void StartProgramOn(const std::string& dir, bool plover, const std::string& programDir) {
  ResetGlobalState();
  setenv("EZY", dir.c_str(), 1);
  if (plover)
    setenv("PLOVER", "1", 1);
  else
    unsetenv("PLOVER");
  DiscoverInstallation();
  DetectEnvironment(programDir + "/vardo");
  ShowScreenImage(TitleScreen);
  TextColor(7);
  TextBackground(0);
  ClearStatusArea();
}

// Queues `first`, then calls the steps one by one as the script runs dry, each returning the keys
// to type next. The shared pointer keeps the steps alive after this function has returned.
void ScriptKeys(const std::string& first, std::vector<std::function<std::string()>> steps) {
  struct Chain {
    static void From(std::shared_ptr<std::vector<std::function<std::string()>>> s, size_t i) {
      if (i >= s->size()) return;
      OnKeyScriptDry([s, i] {
        size_t next = i;
        std::string keys;
        while (keys.empty() && next < s->size()) keys = (*s)[next++]();
        From(s, next);
        PushKeys(keys);
      });
    }
  };
  Chain::From(std::make_shared<std::vector<std::function<std::string()>>>(std::move(steps)), 0);
  PushKeys(first);
}

int RunProgramOn(const std::string& dir, const std::string& keys, std::vector<std::function<std::string()>> steps) {
  ResetGlobalState();
  UseHeadlessBackend();
  setenv("EZY", dir.c_str(), 1);
  ScriptKeys(keys, std::move(steps));
  try {
    return RunVardo(BuildDir() + "/vardo", {});
  } catch (const KeyScriptExhausted&) {
    // The script ran out while the program still wanted keys; otherwise the result is the
    // program's own.
    return -1;
  }
}

CommandOutcome RunCommandOn(const std::string& dir, CommandEntry run, const std::vector<std::string>& args,
                            std::FILE* given) {
  ResetGlobalState();
  setenv("EZY", dir.c_str(), 1);
  // A stream passed in stays open and belongs to the caller, and the outcome's output text is then
  // empty. The temporary files are closed by `all`.
  std::FILE* out = given ? given : std::tmpfile();
  std::FILE* err = std::tmpfile();
  const int status = run(args, out, err);
  auto all = [](std::FILE* f) {
    std::string s;
    // The command left the position at the end of what it wrote.
    std::rewind(f);
    for (int c; (c = std::fgetc(f)) != EOF;) s.push_back(char(c));
    std::fclose(f);
    return s;
  };
  return {status, given ? std::string() : all(out), all(err)};
}

void DriveCTest::SetUp() {
  root = MakeTempDir();
  setenv("VARDO_DRIVE_C", root.c_str(), 1);
  ResetDriveMappings();
}

void DriveCTest::TearDown() {
  unsetenv("VARDO_DRIVE_C");
  ResetDriveMappings();
  RemoveTree(root);
}

namespace {
// Coordinates start at 1, and a cell is two bytes, glyph then attribute: column 3 of row 1 has its
// glyph at offset 4 and its attribute at 5.
size_t CellOffset(int x, int y) { return size_t(((y - 1) * ScreenCols + (x - 1)) * 2); }
}  // namespace

std::string Text(int x, int y, int length) {
  std::string s;
  for (int i = 0; i < length; ++i) s.push_back(char(Glyph(x + i, y)));
  return s;
}

// Both columns are included: 5 to 8 gives four characters.
std::string Row(int y, int x1, int x2) { return Text(x1, y, x2 - x1 + 1); }

uint8_t Glyph(int x, int y) { return VideoMemory[CellOffset(x, y)]; }

uint8_t Attr(int x, int y) { return VideoMemory[CellOffset(x, y) + 1]; }

bool RunHasAttr(int x, int y, int length, uint8_t attr) {
  for (int i = 0; i < length; ++i)
    if (Attr(x + i, y) != attr) return false;
  return true;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // A final newline adds no empty line, but empty lines in between are kept.
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

std::vector<std::string> Fields(const std::string& line) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t tab = line.find('\t', start);
    // Without a further tab the count is huge and substr stops at the end of the line. Empty
    // fields are kept, so an empty line yields one empty field.
    out.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}
