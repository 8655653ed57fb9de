// The three fixes the check of the file base offers: missing files marked
// offline, files back on disk marked online again, listed sizes set to the
// sizes on disk. Each looks again at the disk and at each entry once it holds
// the installation's lock, changes only its byte or its field (a revision of
// the journal's batch, made only while the field still holds what it read),
// and writes nothing that is already so. Callers bracket them as journaled
// operations.
#pragma once
#include <cstdint>

#include "dos/short_string.h"
#include "tools/file_base_check.h"

enum class CheckFix : uint8_t {
  MarkOffline,    // the MISSING entries get the offline bit
  ClearOffline,   // the BACK entries lose it
  SetSizes,       // the SIZE entries get the size on disk
  Adopt,          // the EXTRA files become entries (file_adoption.h)
  RemoveMissing,  // the MISSING entries are taken out of their lists, as F8 does
};

// The kind of finding a fix settles.
FindingKind FixedKind(CheckFix fix);

struct FixOutcome {
  uint32_t changed = 0;    // entries written
  uint32_t alreadySo = 0;  // entries that needed no write
  uint32_t leftAlone = 0;  // entries or files changed since the check, not touched
  uint32_t tooLarge = 0;   // files over 2 GB, whose size the size field cannot hold: not touched
  uint32_t cannot = 0;     // findings the fix cannot settle, which stay with their reason
};

// The findings of the report the fix would act on (the EXTRA files that can be listed, for Adopt).
size_t FixCount(const CheckReport& report, CheckFix fix);

// Applies the fix to every finding of its kind in the report; the findings
// it settled (changed or already so) leave the report. A header file that
// cannot be opened for writing refuses the operation (OperationRefused).
FixOutcome ApplyCheckFix(CheckReport& report, CheckFix fix);

// What the fix is about to do, for the question and the journal's title:
// "MARK 12 MISSING FILES OFFLINE".
ShortString FixTitle(CheckFix fix, size_t count);
