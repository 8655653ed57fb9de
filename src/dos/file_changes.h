// The file layer's side of the undo journal: before each change to a file is
// made (and at the reads and closes that could see a change held back), the
// file layer tells whoever watches. Without a watcher, the base class's
// calls do nothing and every change is made at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/host_io.h"

class FileChangeWatcher {
 public:
  virtual ~FileChangeWatcher() = default;
  // A file has been opened as `fd` (saves looking up what it is).
  virtual void Opened(int, uint64_t /*dev*/, uint64_t /*ino*/) {}
  // Before CreateFile opens `host`: it exists (and will be emptied) or not (and will be created).
  virtual void BeforeCreate(const std::string& /*host*/, const std::string& /*dosName*/) {}
  // Before a descriptor closes; true when the watcher has taken it over (it
  // closes it later): the caller must not close it.
  virtual bool BeforeClose(int) { return false; }
  // Before a read through `fd` of [offset, offset + length).
  virtual void BeforeAccess(int, uint64_t /*offset*/, uint64_t /*length*/) {}
  // After that read: the bytes it got.
  virtual void AfterRead(int, uint64_t /*offset*/, const void*, size_t) {}
  // A write of `length` bytes at `offset`. True when the watcher has made it
  // (or will make it); false when the caller makes it now. `host` is where
  // the file was found when it was opened ("": not known).
  virtual bool Write(int, uint64_t /*offset*/, const void*, size_t /*length*/, const std::string& /*dosName*/,
                     const std::string& /*host*/) {
    return false;
  }
  // A change of [offset, offset + length) from `old` (what the caller read
  // there) to `now`, to be made only while the range still holds `old`. True
  // when the watcher has taken it over (and makes it on that condition);
  // false when the caller makes it now. `outcome`, when given, gets what
  // became of it once it is made (MakeRevisions makes every waiting one).
  virtual bool Revise(int, uint64_t /*offset*/, const void* /*old*/, const void* /*now*/, size_t /*length*/,
                      const std::string& /*dosName*/, const std::string& /*host*/, Revision* /*outcome*/) {
    return false;
  }
  // Makes every revision the watcher holds back now.
  virtual void MakeRevisions() {}
  virtual void BeforeTruncate(int, uint64_t /*newLength*/, const std::string& /*dosName*/,
                              const std::string& /*host*/) {}
  // Instead of unlinking `host`: true when the watcher has taken the file
  // away (nothing left to do), false when the caller unlinks it.
  virtual bool Delete(const std::string& /*host*/, const std::string& /*dosName*/) { return false; }
  // A write through a file opened for reading only is about to fail; the
  // watcher may refuse it in its own terms first.
  virtual void BeforeReadOnlyWrite(const std::string& /*dosName*/) {}
  // A write (or truncation) failed or came back short (`err` the errno,
  // ENOSPC for a short count); the watcher may refuse it in its own terms
  // before the caller reports it.
  virtual void WriteFailed(const std::string& /*dosName*/, int /*err*/) {}
};

// The watcher of every file change (nullptr: none).
void SetFileChangeWatcher(FileChangeWatcher* watcher);
FileChangeWatcher& FileChanges();
