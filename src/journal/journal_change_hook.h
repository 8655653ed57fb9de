// For tests: a call just before each change the journal guards is made, so
// that a test can stop the program there, and a call at each step that
// makes an operation durable, so that a test can see their order.
#pragma once
#include <cstdint>
#include <string>

extern void (*JournalChangeHook)();

enum class JournalStep : uint8_t {
  JournalSynced,    // the entry's records so far are on disk
  DataSynced,       // a BBS file the operation changed is on disk (`path`)
  DirectorySynced,  // a directory in which it created or deleted a file (`path`)
  Done,             // the entry is marked complete
};
extern void (*JournalStepHook)(JournalStep step, const std::string& path);
