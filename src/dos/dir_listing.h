// One read of a whole directory: the names and kinds of its entries as the
// directory itself gives them, with no stat of each entry, and a lookup of a
// DOS file name among them that ignores letter case as DOS did. Scans of the
// whole file base compare every listed file with its directory this way; a
// stat is made only for an entry whose size is asked for.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum class ListedKind : uint8_t { File, Directory, Link, Other };

// The host identity of a directory (two DOS paths may reach the same one).
struct DirectoryIdentity {
  uint64_t device = 0, inode = 0;
  bool operator==(const DirectoryIdentity&) const = default;
};

// The directory a DOS path names: 0 and its identity, or 3 when it is not
// there (or not a directory, or on an unmapped drive), 5 when it cannot be reached.
int IdentifyDirectory(const std::string& dosPath, DirectoryIdentity& id);

// A listed entry that is a regular file (a link followed), as one stat found it.
struct ListedFile {
  uint64_t size = 0, device = 0, inode = 0;
};

// Why the directory a DOS path names cannot be looked into: "" when it is a
// directory that may be read and searched, else the reason as the host gives
// it ("No such file or directory", "Permission denied", "Not a directory"),
// or "no drive holds it" for an unmapped drive letter.
std::string DirectoryUnusable(const std::string& dosPath);

class DirectoryListing {
 public:
  DirectoryListing() = default;
  DirectoryListing(const DirectoryListing&) = delete;
  DirectoryListing& operator=(const DirectoryListing&) = delete;
  DirectoryListing(DirectoryListing&& other) noexcept;
  DirectoryListing& operator=(DirectoryListing&& other) noexcept;
  ~DirectoryListing();

  // Reads the directory a DOS path names ("." and ".." left out). 0, or 3
  // when it is not there or not a directory, 5 when it cannot be read.
  int Read(const std::string& dosPath);
  // The same for a host path already looked up, with no DOS lookup and no
  // fault hook: what a worker thread may call.
  int ReadHost(const std::string& hostPath);
  // Asks every listed file (and link) its size at once, one stat each, and
  // gives up the handle; the sizes and identities asked later are these.
  // Safe on a worker thread.
  void StatFiles();
  // Forgets the entries and gives up the handle.
  void Clear();

  size_t Count() const { return entries.size(); }
  std::string_view Name(size_t i) const { return {names.data() + entries[i].offset, entries[i].length}; }
  ListedKind Kind(size_t i) const { return entries[i].kind; }
  // The entry a DOS file name reaches: its exact spelling first, else the
  // byte-wise smallest of the names equal to it without regard to ASCII
  // letter case (the choice the path layer makes). -1 when there is none.
  int64_t Find(std::string_view dosName) const;
  // True and the size when entry i is a regular file, a link being followed
  // (one stat, relative to the directory read).
  bool RegularFileSize(size_t i, uint64_t& size);
  // The same with the file's identity.
  bool RegularFile(size_t i, ListedFile& file);
  // Gives up the open directory handle; a later size is asked for through
  // the host path again. For scans that hold many listings at once.
  void ReleaseHandle();
  bool HoldsHandle() const { return fd >= 0; }
  // Bytes held for the names and the lookup.
  size_t HeldBytes() const;

 private:
  struct Entry {
    uint32_t offset;
    uint16_t length;
    ListedKind kind;
  };
  int fd = -1;
  std::string host;  // the directory's host path, for a handle given up
  std::string names;
  std::vector<Entry> entries;
  std::vector<int32_t> buckets, chain;  // hash of the upper-cased names
  std::vector<ListedFile> stats;        // after StatFiles; size NotRegular for the rest
  bool statted = false;

  bool Reopen();
};
