// DOS-style files: open modes, record-sized positioned reads and writes,
// sharing locks, directory search with wildcards and attribute masks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "dos/host_io.h"

namespace OpenMode {
constexpr uint8_t ReadDenyNone = 0x40;
constexpr uint8_t ReadWriteDenyNone = 0x42;
constexpr uint8_t ReadWriteDenyWrite = 0x22;
}  // namespace OpenMode

// A Pascal-style typed/untyped file: a DOS name, a record size and a position
// counted in records. Every read and write goes straight to the file with a
// positioned call, so other processes see changes at once.
struct DosFile {
  int fd = -1;
  uint32_t recordSize = 1;
  uint64_t position = 0;  // in records
  uint8_t mode = 0;
  std::string dosName;   // as the program named it
  std::string hostPath;  // where it was found when opened (for the undo journal)
  bool IsOpen() const { return fd >= 0; }
};

// Opens an existing file. Returns 0 or the DOS error number; never throws.
// A write mode on a read-only file (owner write bit clear) is error 5, also
// as root. A whole-file write lock held by another process is error 5.
// Anything that is not a regular file (directory, pipe, socket, device) is
// error 5 at once, as a plain permission error: opening never blocks.
// An open of a file that is already open closes it first. Deny-write (22h)
// holds a whole-file read lock while open; deny-none takes no lock.
// `locked`, when given, is set true when the open failed with 5 because
// another program holds the file locked (worth waiting for), false when it
// succeeded or failed for any other reason, plain permissions and read-only
// included.
int OpenFile(DosFile& f, const std::string& dosName, uint8_t mode, uint32_t recordSize, bool* locked = nullptr);
// Creates or empties a file and opens it read/write (Pascal Rewrite). 0 or
// DOS error; `locked` as for OpenFile.
int CreateFile(DosFile& f, const std::string& dosName, uint32_t recordSize, bool* locked = nullptr);
// Closing a closed file is a no-op here; callers that must see error 103 check IsOpen.
void CloseFile(DosFile& f);

// The throwing forms used where any error ends the program.
void OpenFileOrDie(DosFile& f, const std::string& dosName, uint8_t mode, uint32_t recordSize);
void CreateFileOrDie(DosFile& f, const std::string& dosName, uint32_t recordSize);

uint64_t FileSizeRecords(const DosFile& f);  // whole records in the file; throws on error
uint64_t FileSizeBytes(const DosFile& f);
void SeekRecord(DosFile& f, uint64_t record);  // throws 103 when not open
bool AtEof(const DosFile& f);                  // position >= size in records
// Reads up to `count` records at the position; returns whole records read and
// advances. Throws 100 on a read failure (not on a short count).
uint32_t BlockRead(DosFile& f, void* buf, uint32_t count);
// Reads exactly one record; a short read is run-time error 100.
void ReadRecord(DosFile& f, void* buf);
// Writes `count` records at the position; returns records written (short on a
// full disk). Throws 101 on failure.
uint32_t BlockWrite(DosFile& f, const void* buf, uint32_t count);
// Writes exactly one record; a short write is run-time error 101.
void WriteRecord(DosFile& f, const void* buf);
// Changes bytes [offset, offset + length) of the file (a byte offset, not a
// record) from `old`, what the caller read there, to `now`, right after
// reading them afresh, and only while they still hold `old`: a record that
// someone else changed since keeps his bytes. Only the bytes that differ are
// written; the position does not move. False when the range held something
// else (nothing written); true when the change is made, or taken over by
// the watcher of file changes, which makes it on the same condition. A
// failure or a full disk is run-time error 101, as for WriteRecord.
// `outcome`, when given, gets what became of the change once it is made: at
// once without a watcher, else when the watcher's batch is made (it must
// stay valid until MakeWaitingRevisions, or the operation's end, makes it).
bool ReviseBytes(DosFile& f, uint64_t offset, const void* old, const void* now, size_t length,
                 Revision* outcome = nullptr);
// Makes every change the watcher of file changes holds back now, so that
// the outcomes of ReviseBytes are known.
void MakeWaitingRevisions();
// Cuts the file at the current position (error 5 for read-only files).
void TruncateAtPosition(DosFile& f);

// Which file a name reaches, the last component taken as it is (a symbolic
// link is not followed): the device and inode that tell two names of one
// file apart (hard links, two directories that are one), its size, and
// whether it is a regular file at all.
struct FileIdentity {
  uint64_t device = 0, inode = 0, size = 0;
  bool regular = false;
  bool SameFile(const FileIdentity& o) const { return device == o.device && inode == o.inode; }
};
// 0 and the identity, or the DOS error (2 missing, 3 path missing, 5 denied).
int IdentifyFile(const std::string& dosName, FileIdentity& id);
// Opens a regular file for reading (40h, record size 1) as OpenFile does,
// but a symbolic link as the last component is refused (error 5); `id` gets
// the identity of what was opened.
int OpenFileNoFollow(DosFile& f, const std::string& dosName, FileIdentity& id);

// Deletes a file; 0 or DOS error (2 missing, 5 read-only, also as root).
int DeleteDosFile(const std::string& dosName);

// Directory search (FindFirst/FindNext) with DOS wildcards in the last component.
namespace FileAttr {
constexpr uint8_t ReadOnly = 0x01, Hidden = 0x02, System = 0x04, VolumeId = 0x08, Directory = 0x10, Archive = 0x20,
                  AnyFile = 0x3F;
}
struct DirEntry {
  std::string name;  // the entry's name as stored on the host
  uint8_t attr = 0;
  uint64_t size = 0;
};
struct SearchRec : DirEntry {
  std::vector<DirEntry> matches;  // the search's results, sorted by name
  size_t next = 0;
};
// Returns 0 and fills rec with the first match, or 2 (no match) / 3 (the
// directory part does not exist). Names starting with "." count as hidden;
// directories and hidden entries only when the mask asks for them.
int FindFirst(const std::string& dosPattern, uint8_t attrMask, SearchRec& rec);
// 0 and the next match, or 18 when no more. "NAME.*" also finds "NAME"
// (so "*.*" finds all); "." and ".." are never listed; results sort byte-wise.
int FindNext(SearchRec& rec);

// Waits `ms` milliseconds (the DOS Delay).
void DelayMs(unsigned ms);
