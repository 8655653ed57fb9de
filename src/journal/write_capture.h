// The journal's side of the file layer: the capture of every change an
// operation makes, before it is made. The file layer reaches these calls
// through its watcher interface; the undo calls them directly.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "dos/host_io.h"

// Makes the journal the file layer's watcher (done at every start of an
// installation's journal and of an operation; more calls change nothing).
void InstallWriteCapture();

// Capture calls of the DOS file layer. Each throws OperationRefused when the
// journal cannot take the record; the change must then not be made.
// A write of `length` bytes at `offset` through `fd`. Returns true when the
// journal has made it (inside the file: its record synced, then only the
// bytes that differ from the old ones written); false when the caller makes
// it now (it lengthens the file, or no operation runs).
// `host` is where the file was found when it was opened ("": not known).
bool JournalWrite(int fd, uint64_t offset, const void* data, size_t length, const std::string& dosName,
                  const std::string& host = "");
// A change of [offset, offset + length) from `old`, what the operation read
// there, to `now`. Returns true when the journal has taken it: it is made
// once the batch it belongs to is synced, from a fresh read, and only while
// the bytes still hold `old`. False when no operation runs. `outcome`, when
// given, gets what became of it once it is made (it must stay valid until
// then: JournalMakeRevisions makes them all).
bool JournalRevise(int fd, uint64_t offset, const void* old, const void* now, size_t length, const std::string& dosName,
                   const std::string& host = "", Revision* outcome = nullptr);
// For the undo: should it find bytes behind those that the operation's
// newest change appended through `fd` (so that it cannot cut them off), it
// changes [offset, offset + length) from `old` to `now` instead, on the
// condition a revision has; with length 0 it leaves the appended bytes
// where they are. Nothing when no operation runs or none has changed anything.
void JournalInsteadOfLast(int fd, uint64_t offset, const void* old, const void* now, size_t length,
                          const std::string& dosName, const std::string& host = "");
// Makes every waiting revision now (its records synced first).
void JournalMakeRevisions();
// Before a read or size query through `fd`: waiting changes it could see are made first.
void JournalBeforeAccess(int fd, uint64_t offset, uint64_t length);
// After a read through `fd` (just after JournalBeforeAccess): the bytes it
// got, which are the old contents of a write of them that comes next.
void JournalAfterRead(int fd, uint64_t offset, const void* data, size_t length);
// A file has been opened as `fd` (saves the journal looking up what it is).
void JournalOpened(int fd, uint64_t dev, uint64_t ino);
void JournalBeforeTruncate(int fd, uint64_t newLength, const std::string& dosName, const std::string& host = "");
// Before CreateFile opens `host`: it exists (and will be emptied) or not (and will be created).
void JournalBeforeCreate(const std::string& host, const std::string& dosName);
// Instead of unlinking `host`: the file is taken into the journal first.
// Returns true when it has been moved in (nothing left to do), false when a
// synced copy is in the journal and the caller unlinks it (or no operation
// runs). Throws OperationRefused, the file untouched, when it can be neither
// moved nor copied.
bool JournalDelete(const std::string& host, const std::string& dosName);
// Before a descriptor closes. Returns true when the journal has taken it over
// (it still has changes to make, and is closed after them): the caller must
// not close it.
bool JournalBeforeClose(int fd);
// A write of a BBS file failed (`err` the errno, ENOSPC for a short write):
// inside an operation it is refused with the file's name and the system's
// reason; outside one nothing happens, and the caller reports it as ever.
void RefuseFailedWrite(const std::string& dosName, int err);
// A write through a file opened for reading only: refused with "read-only
// mode" (always in that mode) or "read-only file <name>" (inside an operation).
void RefuseIfReadOnlyWrite(const std::string& dosName);
