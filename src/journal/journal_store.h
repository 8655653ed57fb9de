// What the undo needs from the journal's store beyond the public calls.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "journal/journal_format.h"
#include "journal/undo_journal.h"

namespace Journal {

// The records of one entry (any state), up to the first damaged one.
std::vector<Record> ReadEntryRecords(uint64_t sequence);
// BeginOperation for an undo: the entry names the operation it undoes.
void BeginUndo(const std::string& title, uint64_t undoes);
// Full host path of a file inside the journal directory.
std::string InJournal(const std::string& name);
// Removes an entry and its blobs from the journal.
void ForgetEntry(uint64_t sequence);
// Puts back what the records changed, newest first, through the capture calls
// (journaled when an operation is active, directly otherwise).
UndoOutcome ApplyUndo(const std::vector<Record>& records);

// Host I/O of whole byte runs at a position, retried on interruption.
bool PWriteAll(int fd, const char* data, size_t length, uint64_t offset);
// Reads up to `length` bytes; fewer at the end of the file.
bool PReadUpTo(int fd, std::string& out, size_t length, uint64_t offset);

}  // namespace Journal
