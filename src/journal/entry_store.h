// The journal's own calls between its parts: the entry store (the
// installation's directory, its entries and their blobs), the checks that
// decide whether the journal and an entry may be trusted, and the undo.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "journal/journal_format.h"
#include "journal/undo_journal.h"

namespace Journal {

// The installation's journal directory ("" before SetJournalInstallation)
// and the installation's key, the host path of its system directory.
const std::string& InstallDir();
const std::string& InstallationKey();
// Full host path of a file inside the journal directory.
std::string InJournal(const std::string& name);
std::string EntryPath(uint64_t sequence, const char* state);
// $XDG_STATE_HOME/vardo (default ~/.local/state/vardo), where every
// installation's journal directory lies.
std::string StateRootDirectory();
// Forgets the installation and the limits.
void ResetStore();

// What is wrong with the journal's directories (the state root's "vardo"
// and the installation's), naming the directory; "" when each is a real
// directory of the running user that no one else may write and that its
// owner may list, search and write, or is not there yet.
std::string DirectoryProblem();
// Creates the missing directories, owner only, and checks them. Throws
// OperationRefused with the reason.
void PrepareDirectories();
// What makes an entry untrustworthy for the running installation (another
// installation's key, a file outside its drives or named inconsistently, a
// blob outside the journal directory); "" when it may be undone.
std::string EntryProblem(const Entry& entry, uint64_t sequence);

// A new entry "<sequence>.new", created exclusively under a sequence number
// that no entry in any state holds. Returns its descriptor; throws
// OperationRefused.
int CreateEntry(uint64_t& sequence);
// Renames within the journal directory, never over an existing name. False
// (errno set) on failure.
bool RenameNoReplace(const std::string& from, const std::string& to);
void SyncDirectory(const std::string& dir);
// The entry `sequence` in any state, as far as it can be read.
Entry ReadEntry(uint64_t sequence, Keep keep = Keep::All);
// Removes an entry and its blobs from the journal.
void ForgetEntry(uint64_t sequence);
// The oldest entries beyond the limits go.
void Prune();
// The installation's lock (installation_lock.cpp), held by every operation,
// undo and roll-back while it writes; nested holds of one process count.
// Waits while another process holds it, telling the hook set with
// SetInstallationLockWait; throws OperationRefused when the hook gives up or
// the lock file cannot be opened. `title` is what the waiters are told.
void LockInstallation(const std::string& title);
void RetitleLock(const std::string& title);
void UnlockInstallation();
bool HoldsInstallationLock();
// Drops every hold at once (a reset).
void ReleaseInstallationLock();
// Makes what a roll-back put back durable: every file the entry names, and
// the directories in which it created or deleted files. False when a file
// cannot be flushed.
bool SyncEntryFiles(const Entry& entry);
// BeginOperation for an undo: the entry names the operation it undoes.
void BeginUndo(const std::string& title, uint64_t undoes);
// Puts back what the entry changed, newest first, through the capture calls
// (journaled when an operation is active, directly otherwise).
UndoOutcome ApplyUndo(const Entry& entry);

}  // namespace Journal
