// The undo journal: every change an operation makes to a BBS file is written
// down (and synced) before the change itself, so that the operation can be
// undone later, also after the program died in its middle.
//
// An operation is bracketed by BeginOperation/EndOperation. Inside it the DOS
// file layer reports each record write, truncation, emptying, creation and
// deletion through the capture calls of write_capture.h; outside it they cost
// one test.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <set>
#include <string>
#include <vector>

// Thrown when an operation must not start or go on (journal not writable,
// read-only mode, a read-only file). Whatever the operation had changed is
// put back before it reaches the caller.
struct OperationRefused : std::runtime_error {
  using std::runtime_error::runtime_error;
  // Set where a refused undo's own roll-back could not put everything back:
  // its entry stays interrupted (RollBackUnfinished says what then).
  bool unfinished = false;
};
// What the operator is told, in place of "nothing changed", when the roll-back
// of a refused operation could not finish (the disk still full).
extern const char* const RollBackUnfinished;

// The journal of one installation, keyed by the host path of its system
// directory, under $XDG_STATE_HOME/vardo/ (default ~/.local/state/vardo/).
void SetJournalInstallation(const std::string& hostSystemDir);
// The installation's journal directory ("" before SetJournalInstallation).
std::string JournalDirectory();
// Why the journal cannot be used: a directory of it that another user could
// have written (a symbolic link, another owner, writable by group or
// others) or that cannot be listed or written, named with what is wrong.
// "" when it can. While it cannot, every operation is refused with this
// reason and no entry is listed or offered.
std::string JournalProblem();

// One writer at a time: every operation, undo and roll-back holds the
// installation's lock while it writes, across processes (the journal is per
// account, so it is the writers of one account that exclude each other).
// While another VARDO holds it, a writer waits and calls the hook about
// every 100 ms with "waiting for another VARDO: TITLE, process PID" (`first`
// at the first call, and once with "" when the wait is over); the hook
// returns false to give up, and the operation is then refused with nothing
// changed. Without a hook it waits as long as it takes. Reading never waits.
using InstallationLockWait = std::function<bool(const std::string& why, bool first)>;
void SetInstallationLockWait(InstallationLockWait wait);

// When an operation takes the lock.
enum class LockAt : uint8_t {
  Begin,        // at BeginOperation: what it reads, it reads as the writer
  FirstChange,  // the record editor: only for its write, not while the operator edits
};
// Starts an operation: the installation's lock taken, its entry created,
// locked and synced. Throws OperationRefused with the reason when the
// journal cannot be written or the wait for the lock was given up.
void BeginOperation(const std::string& title, LockAt lock = LockAt::Begin);
// Takes the lock for an operation begun with LockAt::FirstChange, before it
// reads what it is about to change (nothing when it holds it already). Every
// change takes it in any case. Throws OperationRefused as BeginOperation does.
void LockOperation();
// Adds to the running operation's title what it learnt since it began (a
// tool's typed texts): the title becomes "<title>: <detail>". Only before
// its first change; later calls change nothing.
void DetailOperationTitle(const std::string& detail);
// Ends it, on disk before done: the journal's last records synced, every BBS
// file it changed made durable (fdatasync), the directories in which it
// created or deleted files synced, then the entry marked complete, and the
// oldest entries beyond the limits pruned. An operation that changed nothing
// leaves no entry. Throws OperationRefused when a changed file cannot be
// made durable (the caller aborts it).
void EndOperation();
// Ends an operation that was refused: its changes are put back (and made
// durable) and its entry goes. False when the roll-back could not put back
// everything (a write of it failed too): the entry then stays, interrupted,
// for U or the next start to finish.
bool AbortOperation();
// Ends an operation that the program cannot finish (a run-time error): its
// writes so far are made, and the entry stays, to be offered as interrupted
// at the next start (an operation that changed nothing leaves none).
void AbandonOperation();
bool OperationActive();

// One operation of the journal, as the listing and the undo see it.
struct JournalOperation {
  uint64_t sequence = 0;
  std::string title;
  bool complete = false;   // ended normally
  bool dismissed = false;  // interrupted, and the operator has been told
  bool running = false;    // another program holds its lock
  uint64_t undoes = 0;     // for an undo: the operation it undoes
  uint32_t changes = 0;
  // When the entry was last written (seconds since the epoch): the end of a
  // complete operation, the last change of an interrupted one.
  int64_t time = 0;
  // Set by NewestUndoable and NewestInterrupted: why the entry must not be
  // undone (it belongs to another installation, names a file outside it or
  // a blob outside the journal), naming the entry. Such an entry is not offered.
  std::string problem;
};
// Every entry of the installation's journal that holds a change, oldest
// first; entries of ended programs that hold none are removed (outside
// read-only mode). Empty when the journal cannot be used.
std::vector<JournalOperation> ListJournal();
// The operations of `all` that a complete undo undid, by sequence.
std::set<uint64_t> UndoneSet(const std::vector<JournalOperation>& all);
// The newest operation not yet undone (undo entries themselves excluded).
bool NewestUndoable(JournalOperation& op);
// The newest entry left incomplete by a program that is gone and not yet dismissed.
bool NewestInterrupted(JournalOperation& op);
// Why `op` (from ListJournal) must not be undone, as NewestUndoable and
// NewestInterrupted name it in `problem`; "" when it may be.
std::string OperationProblem(const JournalOperation& op);
// The operator has seen the interruption; the entry stays undoable.
void DismissInterrupted(uint64_t sequence);

struct UndoOutcome {
  std::string title;  // of the operation undone
  uint32_t restored = 0;
  uint32_t skipped = 0;  // changed by someone else since, left alone
  uint32_t lost = 0;     // in a damaged entry, beyond the damage: not undone
  uint32_t failed = 0;   // a write of the undo failed: not undone (yet)
  std::string failure;   // the first of those: "cannot write NAME (reason)"
  // Appends that could not be cut off (someone wrote behind them since) and
  // got the change their operation named instead (an entry marked deleted).
  uint32_t instead = 0;
};
// Undoes an operation (or finishes an interrupted undo) as an operation of its
// own, journaled like any other. Throws OperationRefused as BeginOperation
// does, and with the entry's problem when it has one (nothing changed).
UndoOutcome UndoOperation(const JournalOperation& op);

// Limits of the journal: the newest `entries` operations or `bytes`, whichever is smaller.
void SetJournalLimits(size_t entries, uint64_t bytes);
void ResetJournal();
