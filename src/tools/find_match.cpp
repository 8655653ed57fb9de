// The find tool's rules for one entry: the name pattern, then the words in
// the description or the uploader.
#include "tools/find_match.h"

#include <algorithm>

namespace {

// Decides whether one header record fits the query, from the record and the text bytes handed in.
// FindWords splits and upper-cases the words once, so that a search has to fold only the text it
// looks through. NameMatches is the cheap test and comes first; TextMatches then cuts the
// description out of the area's text and looks for each word there and in the uploader.
inline uint8_t Upper(uint8_t c) { return c >= 'a' && c <= 'z' ? uint8_t(c - 'a' + 'A') : c; }

bool ContainsUpper(std::string_view text, const std::string& word) {
  const size_t n = word.size();
  if (n > text.size()) return false;
  // Needs a word of at least one character, which the FindWords constructor ensures by storing no
  // empty ones.
  const uint8_t first = uint8_t(word[0]);
  for (size_t at = 0; at + n <= text.size(); ++at) {
    if (Upper(uint8_t(text[at])) != first) continue;
    size_t i = 1;
    while (i < n && Upper(uint8_t(text[at + i])) == uint8_t(word[i])) ++i;
    if (i == n) return true;
  }
  return false;
}

constexpr size_t NameOffset = 7, NameCapacity = 12;

}  // namespace

FindWords::FindWords(std::string_view words) {
  std::string word;
  // Runs one step past the end and takes a blank there, so the last word is stored too: "disk
  // util" gives DISK and UTIL, and the double blank adds nothing.
  for (size_t i = 0; i <= words.size(); ++i) {
    const char c = i < words.size() ? words[i] : ' ';
    if (c == ' ' || c == '\t') {
      if (!word.empty()) words_.push_back(word);
      word.clear();
    } else {
      word.push_back(char(Upper(uint8_t(c))));
    }
  }
}

bool FindWords::AllFound(std::string_view description, std::string_view uploader) const {
  for (const std::string& w : words_)
    if (!ContainsUpper(description, w) && !ContainsUpper(uploader, w)) return false;
  return true;
}

std::string_view StoredFileName(const FileHeaderRecord& header) {
  // A length byte of 200 counts as 12, which keeps the view inside the name field.
  const size_t length = std::min<size_t>(header.Byte(NameOffset), NameCapacity);
  return {reinterpret_cast<const char*>(header.data() + NameOffset + 1), length};
}

std::string_view DescriptionIn(const FileHeaderRecord& header, std::string_view textFile) {
  const int32_t offset = header.textOffset();
  if (offset < 0 || size_t(offset) >= textFile.size()) return {};
  // substr shortens a length that runs past the end: offset 90 and length 50 in 100 bytes give 10.
  std::string_view text = textFile.substr(size_t(offset), header.textLength());
  const size_t end = text.find('\0');
  return end == std::string_view::npos ? text : text.substr(0, end);
}

bool FindQuery::NameMatches(const FileHeaderRecord& header) const {
  if (header.deleted()) return false;
  const std::string_view name = StoredFileName(header);
  return pattern.Matches(name);
}

bool FindQuery::TextMatches(const FileHeaderRecord& header, std::string_view textFile) const {
  if (words.Empty()) return true;
  const ShortString uploader = header.uploader();
  return words.AllFound(DescriptionIn(header, textFile), uploader);
}
