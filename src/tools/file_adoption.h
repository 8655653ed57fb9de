// Adoption: the files on disk that no list names (EXTRA findings) become
// entries of the area whose own path is their directory, each with the
// description its archive brings along.
#pragma once
#include <string_view>

#include "tools/file_base_check.h"
#include "tools/file_base_fixes.h"

// Why a file on disk cannot be listed as it is, before any area is looked at.
ExtraProblem NameProblem(std::string_view name);

// Appends an entry for every EXTRA finding of the report that can be listed
// to the header file of the first area (in file order) whose path names the
// file's directory, its description to the area's text file, both at their
// ends as they are at that moment; an area without list files gets them.
// The directories, areas and paths are read again first: a file gone or
// listed meanwhile is left alone or counted as already so. The findings
// settled leave the report; those that cannot be listed stay with their
// reason (ExtraProblem in `first`). A file that cannot be written refuses
// the operation (OperationRefused). Callers bracket it as a journaled
// operation; its undo cuts the appended bytes off again, or marks the
// entries deleted where a node has appended behind them since.
FixOutcome AdoptExtraFiles(CheckReport& report);
