// What the find tool looks for in one file list entry: a name pattern and
// words of its description or uploader. Pure rules on a header record and
// the bytes of its area's text file, so that they are checked without a disk.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/records.h"
#include "tools/name_pattern.h"

// Words (separated by blanks) that must all appear, each one in the
// description text or in the uploader, without regard to letter case (ASCII
// letters as DOS upper-cases). No words: everything qualifies.
class FindWords {
 public:
  explicit FindWords(std::string_view words);
  bool Empty() const { return words_.empty(); }
  bool AllFound(std::string_view description, std::string_view uploader) const;

 private:
  std::vector<std::string> words_;  // upper-cased
};

// The file name of a header record as it is stored (at most 12 characters),
// without a copy.
std::string_view StoredFileName(const FileHeaderRecord& header);
// The entry's description in its area's text file: the bytes at textOffset,
// textLength of them, as far as the file holds them, ending early at a 0 byte;
// empty when the offset lies outside the file.
std::string_view DescriptionIn(const FileHeaderRecord& header, std::string_view textFile);

struct FindQuery {
  NamePattern pattern;
  FindWords words;

  FindQuery(std::string_view namePattern, std::string_view wordText) : pattern(namePattern), words(wordText) {}
  // Whether the descriptions must be read at all.
  bool NeedsText() const { return !words.Empty(); }
  // The part that needs no text file: the entry is not deleted and its name matches.
  bool NameMatches(const FileHeaderRecord& header) const;
  // The words, with the area's text file at hand (only asked after NameMatches).
  bool TextMatches(const FileHeaderRecord& header, std::string_view textFile) const;
};
