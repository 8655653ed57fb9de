// The pieces of an expanded DOS path, shared by the path and file code.
#pragma once
#include <string>
#include <vector>

struct DosPathParts {
  char drive = '\0';               // upper case; '\0' when no drive holds the current directory
  std::vector<std::string> parts;  // components below the drive root, "." and ".." resolved
  bool trailingSeparator = false;
  bool climbedAboveRoot = false;  // a ".." was met at the root (and ignored)
  int err = 0;                    // 3 when the drive is not mapped
};

// Splits and resolves a DOS path (cut to 255 characters) against the current directory.
DosPathParts SplitDosPath(const std::string& dosPath);
// "X:\A\B" (with the trailing "\" when there was one), cut to 255 characters.
std::string DosPathText(const DosPathParts& p);
// The host spelling of `name` in `hostDir`: exact first, then the byte-wise
// smallest case-insensitive match, else `name` itself.
std::string ResolveHostComponent(const std::string& hostDir, const std::string& name);
