// The undo journal: every change an operation makes to a BBS file is written
// down (and synced) before the change itself, so that the operation can be
// undone later, also after the program died in its middle.
//
// An operation is bracketed by BeginOperation/EndOperation. Inside it the DOS
// file layer reports each record write, truncation, emptying, creation and
// deletion through the capture calls below; outside it they cost one test.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

// Thrown when an operation must not start or go on (journal not writable,
// read-only mode, a read-only file). Whatever the operation had changed is
// put back before it reaches the caller.
struct OperationRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The journal of one installation, keyed by the host path of its system
// directory, under $XDG_STATE_HOME/vardo/ (default ~/.local/state/vardo/).
void SetJournalInstallation(const std::string& hostSystemDir);
// The installation's journal directory ("" before SetJournalInstallation).
std::string JournalDirectory();

// Starts an operation: its entry is created, locked and synced. Throws
// OperationRefused with the reason when the journal cannot be written.
void BeginOperation(const std::string& title);
// Ends it: every change is on disk, the entry is marked complete and the
// oldest entries beyond the limits are pruned. An operation that changed
// nothing leaves no entry.
void EndOperation();
// Ends an operation that was refused: its changes are put back and its entry goes.
void AbortOperation();
// Ends an operation that the program cannot finish (a run-time error): its
// writes so far are made, and the entry stays, to be offered as interrupted
// at the next start.
void AbandonOperation();
bool OperationActive();

// Capture calls of the DOS file layer. Each throws OperationRefused when the
// journal cannot take the record; the change must then not be made.
// A write of `length` bytes at `offset` through `fd`. Returns true when the
// journal has taken the write over (it is made once the batch it belongs to is
// synced); false when the caller makes it now.
// `host` is where the file was found when it was opened ("": not known).
bool JournalWrite(int fd, uint64_t offset, const void* data, size_t length, const std::string& dosName,
                  const std::string& host = "");
// Before a read or size query through `fd`: pending writes it could see are made first.
void JournalBeforeAccess(int fd, uint64_t offset, uint64_t length);
// After a read through `fd` (just after JournalBeforeAccess): the bytes it
// got, which are the old contents of a write of them that comes next.
void JournalAfterRead(int fd, uint64_t offset, const void* data, size_t length);
// A file has been opened as `fd` (saves the journal looking up what it is).
void JournalOpened(int fd, uint64_t dev, uint64_t ino);
void JournalBeforeTruncate(int fd, uint64_t newLength, const std::string& dosName, const std::string& host = "");
// Before CreateFile opens `host`: it exists (and will be emptied) or not (and will be created).
void JournalBeforeCreate(const std::string& host, const std::string& dosName);
// Instead of unlinking `host`: returns true when the file has been moved into
// the journal (nothing left to do), false when the caller unlinks it.
bool JournalDelete(const std::string& host, const std::string& dosName);
// Before a descriptor closes. Returns true when the journal has taken it over
// (it still has writes to make, and is closed after them): the caller must
// not close it.
bool JournalBeforeClose(int fd);
// A write through a file opened for reading only: refused with "read-only
// mode" (always in that mode) or "read-only file <name>" (inside an operation).
void RefuseIfReadOnlyWrite(const std::string& dosName);

// One operation of the journal, as the listing and the undo see it.
struct JournalOperation {
  uint64_t sequence = 0;
  std::string title;
  bool complete = false;     // ended normally
  bool dismissed = false;    // interrupted, and the operator has been told
  bool running = false;      // another program holds its lock
  uint64_t undoes = 0;       // for an undo: the operation it undoes
  uint32_t changes = 0;
};
// Every entry of the installation's journal, oldest first.
std::vector<JournalOperation> ListJournal();
// The newest operation not yet undone (undo entries themselves excluded).
bool NewestUndoable(JournalOperation& op);
// The newest entry left incomplete by a program that is gone and not yet dismissed.
bool NewestInterrupted(JournalOperation& op);
// The operator has seen the interruption; the entry stays undoable.
void DismissInterrupted(uint64_t sequence);

struct UndoOutcome {
  std::string title;     // of the operation undone
  uint32_t restored = 0;
  uint32_t skipped = 0;  // changed by someone else since, left alone
};
// Undoes an operation (or finishes an interrupted undo) as an operation of its
// own, journaled like any other. Throws OperationRefused as BeginOperation does.
UndoOutcome UndoOperation(const JournalOperation& op);

// Limits of the journal: the newest `entries` operations or `bytes`, whichever is smaller.
void SetJournalLimits(size_t entries, uint64_t bytes);
// Called just before each change the journal guards is made (tests stop the program there).
extern void (*JournalChangeHook)();
void ResetJournal();
