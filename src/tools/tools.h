// The fixing tools the tools menu runs, and the pure rules they apply to one
// record, so that the rules can be checked without a screen or a disk.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "bbsdata/records.h"
#include "dos/short_string.h"

// The FIXING-TOOLS menu of the main menu.
void ToolsMenu();

void RenameUploader();
void SetFilesBbsNames();
void ReplaceInPaths();
void SavedBatchList();
// #07: files found by a name pattern and words, anywhere in the file base.
void FindFiles();
// #08: the findings of the check of the file base against the disk, and its fixes.
void CheckFileBaseAgainstDisk();
// #09: the files that are there twice, by name or (key C) by content.
void DuplicateFiles();

// The status rows of #08's result list (from row 4 on, 57 columns, at most
// four): the message in its pieces (the outcome of the last fix, or how far
// the check got), the three fixes on offer with the counts of their findings,
// and the keys. A piece that no longer fits its row starts the next, so
// every count shows in full whatever its size.
std::vector<ShortString> CheckStatusRows(const std::vector<ShortString>& message, uint64_t missing, uint64_t back,
                                         uint64_t sizes);

// True when the record's uploader, upper-cased, is exactly `fromUpper`.
bool UploaderMatches(const uint8_t* headerRecord, const ShortString& fromUpper);
// The FILES.BBS list name of a path: its directory and "FILES.BBS", at most
// 60 characters; empty for a free path.
ShortString FilesBbsNameFor(const ShortString& pathText);
// The path with the first occurrence of `search` replaced, at most 60
// characters; nothing when the path is empty or does not hold `search`.
std::optional<ShortString> ReplacedPath(const ShortString& pathText, const ShortString& search,
                                        const ShortString& replacement);
