// Loading a field-description file from beside the program.
#pragma once
#include <vector>
#include "editor/field_description.h"
#include "dos/short_string.h"

// The descriptors of ProgramDir + name, in file order (at most 256). A file
// that cannot be opened ends the program quietly with "file not found
// (.dat)" and the file's host path; an empty file or one that is not a
// whole number of entries is a read error.
std::vector<FieldDescriptor> LoadFieldDescriptionFile(const ShortString& name);
