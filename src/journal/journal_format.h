// The bytes of a journal entry: a magic, the count of its changes, then
// records, each framed by its length and a CRC-32, so that a record torn by a
// crash is recognised and everything after it ignored (its change was never
// made). The count is rewritten in place after each sync of the records, so
// that an entry damaged later shows how many of its changes are lost.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Journal {

constexpr char Magic[8] = {'V', 'A', 'R', 'D', 'O', 'J', '0', '2'};
// Entries of the first format have no count behind their magic.
constexpr char FirstMagic[8] = {'V', 'A', 'R', 'D', 'O', 'J', '0', '1'};
// Where the count lies (4 bytes and their CRC) and where the records begin.
constexpr size_t CountAt = 8;
constexpr size_t RecordsAt = 16;

enum RecordType : uint8_t {
  Begin = 'B',     // title, undoes, installation
  File = 'F',      // index, host path, DOS name
  Write = 'W',     // file, offset, old size, before bytes, after bytes
  Truncate = 'T',  // file, new length, old length, blob holding the cut bytes
  Create = 'C',    // file: did not exist, created
  Delete = 'D',    // file, blob, moved, mode
  // A revision: file, offset, the bytes before and after a change inside
  // the file, in the compact form a bulk repair writes by the hundred
  // thousand (numbers of as many bytes as they need; the bytes of the
  // entry's previous revision are not repeated). Read back as a Write.
  Revise = 'R',
  // Revisions of the entry that were not made (their bytes held something
  // else by then, or what they were to hold already), by their number among
  // the entry's changes: an undo leaves them alone.
  Unmade = 'N',
  // What an undo changes instead when it cannot cut off the bytes a change
  // appended (someone wrote behind them since): file, offset, the number of
  // that change among the entry's changes, the bytes as the operation left
  // them and the bytes to put there (none: the appended bytes stay).
  Instead = 'I',
};

struct Record {
  RecordType type = Begin;
  bool moved = false;   // Delete
  bool unmade = false;  // a Write that an Unmade record names
  uint32_t file = 0;
  uint32_t mode = 0;    // Delete
  uint64_t undoes = 0;  // Begin; Instead: the number of the change it stands in for
  // Write: oldSize is the file's size before a write that lengthened it; for
  // a write inside the file it may be just the write's end.
  // Truncate: offset = new length, oldSize = old length.
  uint64_t offset = 0, oldSize = 0;
  // Write: the bytes before and after. The other records keep their texts
  // in the same two strings, named below: an undo holds a bulk repair's
  // hundred thousand revisions in memory, and each costs what a write needs.
  std::string before, after;

  std::string& title() { return before; }  // Begin
  const std::string& title() const { return before; }
  std::string& installation() { return after; }  // Begin: the host path of the installation's system directory
  const std::string& installation() const { return after; }
  std::string& host() { return before; }  // File
  const std::string& host() const { return before; }
  std::string& dosName() { return after; }  // File
  const std::string& dosName() const { return after; }
  std::string& blob() { return before; }  // Truncate, Delete: a file name inside the journal directory
  const std::string& blob() const { return before; }
};

bool IsChange(RecordType type);

// Appends one framed record to `out`.
void Encode(const Record& r, std::string& out);
// The same for a Write record, from the bytes where they lie.
void EncodeWrite(uint32_t file, uint64_t offset, uint64_t oldSize, std::string_view before, std::string_view after,
                 std::string& out);
// Appends a Revise record: bytes [offset, offset + before.size()) changed
// from `before` to `after` (of the same size). `sameAsLast`: the two are
// those of the entry's previous Revise record, which stand for them.
void EncodeRevision(uint32_t file, uint64_t offset, std::string_view before, std::string_view after, bool sameAsLast,
                    std::string& out);
// Appends an Unmade record naming changes by their number (from 0) among
// the entry's changes.
void EncodeUnmade(const std::vector<uint32_t>& changes, std::string& out);
// The 8 bytes of the count at CountAt.
std::string EncodeCount(uint32_t changes);

struct Entry {
  std::vector<Record> records;  // up to the first damaged one
  bool counted = false;         // the count is there and intact
  uint32_t count = 0;           // changes the entry held when last synced
  uint32_t changes = 0;         // change records among `records`
  // Changes the entry once held that cannot be read any more.
  uint32_t Lost() const { return counted && count > changes ? count - changes : 0; }
};
// What of an entry is kept: every record, or all but its writes (which are
// still checked and counted), for a look at what an entry names.
enum class Keep { All, Names };
// A whole entry file (or its first part: a cut entry decodes as far as it goes).
Entry Decode(const std::string& bytes, Keep keep = Keep::All);
uint32_t Crc32(const void* data, size_t length, uint32_t crc = 0);

// Entry and blob names: "<sequence>.<state>" and "<sequence>-<n>.blob".
std::string EntryName(uint64_t sequence, const char* state);
std::string BlobName(uint64_t sequence, uint32_t n);
// True when `name` is a blob name of the entry `sequence`, so nothing but a
// file inside the journal directory.
bool IsBlobOf(const std::string& name, uint64_t sequence);

}  // namespace Journal
