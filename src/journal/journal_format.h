// The bytes of a journal entry: a magic line, then records, each framed by
// its length and a CRC-32, so that a record torn by a crash is recognised and
// everything after it ignored (its change was never made).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Journal {

constexpr char Magic[8] = {'V', 'A', 'R', 'D', 'O', 'J', '0', '1'};

enum RecordType : uint8_t {
  Begin = 'B',     // title, undoes
  File = 'F',      // index, host path, DOS name
  Write = 'W',     // file, offset, old size, before bytes, after bytes
  Truncate = 'T',  // file, new length, old length, blob holding the cut bytes
  Create = 'C',    // file: did not exist, created
  Delete = 'D',    // file, blob, moved, mode
};

struct Record {
  RecordType type = Begin;
  std::string title;
  uint64_t undoes = 0;
  uint32_t file = 0;
  std::string host, dosName;
  // Write: oldSize is the file's size before a write that lengthened it; for
  // a write inside the file it may be just the write's end.
  // Truncate: offset = new length, oldSize = old length.
  uint64_t offset = 0, oldSize = 0;
  std::string before, after;
  std::string blob;                  // file name inside the journal directory
  bool moved = false;
  uint32_t mode = 0;
};

// Appends one framed record to `out`.
void Encode(const Record& r, std::string& out);
// The same for a Write record, from the bytes where they lie.
void EncodeWrite(uint32_t file, uint64_t offset, uint64_t oldSize, std::string_view before, std::string_view after,
                 std::string& out);
// The records of a whole entry file, up to the first damaged one.
std::vector<Record> Decode(const std::string& bytes);
uint32_t Crc32(const void* data, size_t length, uint32_t crc = 0);

// Entry and blob names: "<sequence>.<state>" and "<sequence>-<n>.blob".
std::string EntryName(uint64_t sequence, const char* state);
std::string BlobName(uint64_t sequence, uint32_t n);

}  // namespace Journal
