// Duplicates by content: few bytes read for files that differ, since most
// files of a base differ in size already. The files of one size are opened
// together and read side by side, a block of each at a time; a class parts
// wherever its blocks differ and a file alone in its class is let go, so
// equal files are read exactly once and nothing is hashed whole. Only a size
// shared by more files than may be open at once is first parted by a hash of
// each file's first block, and a class still too large by a hash of each
// whole file, before the byte comparison.
#include "tools/duplicate_contents.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <memory>
#include <numeric>
#include <optional>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "dos/dos_error.h"

namespace {

constexpr uint64_t HeadBytes = 64 * 1024;
// Files of one class open at once, and the bytes of one round of blocks:
// small enough to stay in a core's own cache between the kernel's copy and
// the comparison.
constexpr size_t OpenLimit = 64;
constexpr size_t RoundBytes = 1024 * 1024;
constexpr size_t MaxBlock = 128 * 1024, MinBlock = 16 * 1024;

// A buffer on page boundaries: the kernel copies into it at full speed
// (a destination off them costs a third more), as the cat it is held to does.
class PageBuffer {
 public:
  uint8_t* data() { return data_.get(); }
  size_t size() const { return size_; }
  void resize(size_t n) {
    if (n <= size_) return;
    n = (n + 4095) / 4096 * 4096;
    data_.reset(static_cast<uint8_t*>(std::aligned_alloc(4096, n)));
    if (!data_) throw std::bad_alloc();
    size_ = n;
  }

 private:
  struct Free {
    void operator()(uint8_t* p) const { std::free(p); }
  };
  std::unique_ptr<uint8_t, Free> data_;
  size_t size_ = 0;
};

struct Known {
  uint32_t ref;
  FileIdentity id;
  uint64_t hash = 0;
};

// Reads a file as it was identified; false when it cannot be opened, is
// another file by now, or changed its size.
class ContentReader {
 public:
  bool Open(const Known& k, const std::string& dosName) {
    FileIdentity opened;
    if (OpenFileNoFollow(file_, dosName, opened) != 0) return false;
    if (!opened.SameFile(k.id) || opened.size != k.id.size) {
      CloseFile(file_);
      return false;
    }
    size_ = k.id.size;
    at_ = 0;
    return true;
  }
  // The next block of at most `limit` bytes; empty at the end. A read error,
  // a file that ends early or one whose size has changed by its end makes
  // `failed` true.
  size_t Next(uint8_t* buf, uint64_t limit) {
    const uint64_t want = std::min<uint64_t>(limit, size_ - at_);
    if (want == 0 || failed) return 0;
    uint32_t got = 0;
    try {
      SeekRecord(file_, at_);
      got = BlockRead(file_, buf, uint32_t(want));
      at_ += got;
      if (at_ == size_ && FileSizeBytes(file_) != size_) failed = true;
    } catch (const RunTimeError&) {
      got = 0;
    }
    if (got != want) failed = true;
    return got;
  }
  bool AtEnd() const { return at_ == size_; }
  ~ContentReader() { CloseFile(file_); }
  bool failed = false;

 private:
  DosFile file_;
  uint64_t size_ = 0, at_ = 0;
};

class Comparison {
 public:
  Comparison(std::vector<Known>& files, const std::function<std::string(uint32_t)>& nameOf, const ContentGoOn& goOn)
      : files_(files), nameOf_(nameOf), goOn_(goOn) {}

  bool Stopped() const { return stopped_; }
  void Reading(uint64_t total) { progress_ = {ContentProgress::Reading, 0, total}; }

  // The classes of equal content among files of one size.
  void OneSize(const std::vector<uint32_t>& group, std::vector<std::vector<uint32_t>>& out) {
    if (group.size() <= OpenLimit) {
      SideBySide(group, true, out);
      return;
    }
    for (const std::vector<uint32_t>& head : SplitByHash(group, HeadBytes, true)) {
      if (stopped_) return;
      if (head.size() <= OpenLimit) {
        SideBySide(head, false, out);
        continue;
      }
      for (const std::vector<uint32_t>& whole : SplitByHash(head, UINT64_MAX, false)) {
        if (whole.size() <= OpenLimit)
          SideBySide(whole, false, out);
        else
          OneByOne(whole, out);
      }
    }
  }

 private:
  bool GoOn() {
    if (!stopped_ && !goOn_(progress_)) stopped_ = true;
    return !stopped_;
  }

  // The files of one class (at most OpenLimit) opened together and read a
  // block each at a time; each round parts the classes whose blocks differ.
  void SideBySide(const std::vector<uint32_t>& members, bool counted, std::vector<std::vector<uint32_t>>& out) {
    std::vector<std::unique_ptr<ContentReader>> readers(members.size());
    std::vector<std::vector<size_t>> classes(1);
    for (size_t m = 0; m < members.size(); ++m) {
      if (counted) ++progress_.done;
      if (!GoOn()) return;
      auto r = std::make_unique<ContentReader>();
      if (!r->Open(files_[members[m]], nameOf_(files_[members[m]].ref))) continue;
      readers[m] = std::move(r);
      classes[0].push_back(m);
    }
    // One file left that opens is no group (and none at all, less so).
    if (classes[0].size() < 2) return;
    const size_t block = std::clamp(RoundBytes / members.size(), MinBlock, MaxBlock) / 4096 * 4096;
    buffer_.resize(block * members.size());
    std::vector<size_t> length(members.size());
    while (!classes.empty() && classes[0].size() >= 2) {
      std::vector<std::vector<size_t>> next;
      for (const std::vector<size_t>& c : classes) {
        for (size_t m : c) length[m] = readers[m]->Next(Block(m, block), block);
        // Each file joins the first part whose first file has its bytes.
        const size_t first = next.size();
        for (size_t m : c) {
          if (readers[m]->failed) continue;
          size_t p = first;
          for (; p < next.size(); ++p) {
            const size_t q = next[p][0];
            if (length[q] == length[m] && std::memcmp(Block(q, block), Block(m, block), length[m]) == 0) break;
          }
          if (p == next.size()) next.emplace_back();
          next[p].push_back(m);
        }
      }
      std::erase_if(next, [](const std::vector<size_t>& c) { return c.size() < 2; });
      // One size for all: the files left reach their ends together.
      const bool ended = next.empty() || readers[next[0][0]]->AtEnd();
      // Files alone in their class are let go at once.
      std::vector<bool> kept(members.size(), false);
      for (const std::vector<size_t>& c : next)
        for (size_t m : c) kept[m] = true;
      for (size_t m = 0; m < members.size(); ++m)
        if (!kept[m]) readers[m].reset();
      classes = std::move(next);
      if (ended) break;
      if (!classes.empty() && !GoOn()) return;
    }
    for (const std::vector<size_t>& c : classes) {
      std::vector<uint32_t> same;
      same.reserve(c.size());
      for (size_t m : c) same.push_back(members[m]);
      out.push_back(std::move(same));
    }
  }

  uint8_t* Block(size_t m, size_t block) { return buffer_.data() + m * block; }

  // Keeps the files that hash alike over their first `limit` bytes; the
  // hash goes into each file's `hash`. Files that cannot be read drop out.
  std::vector<std::vector<uint32_t>> SplitByHash(const std::vector<uint32_t>& group, uint64_t limit, bool counted) {
    std::vector<uint32_t> readable;
    for (uint32_t i : group) {
      if (counted) ++progress_.done;
      if (!GoOn()) return {};
      std::optional<uint64_t> h = HashOf(files_[i], limit);
      if (!h) continue;
      files_[i].hash = *h;
      readable.push_back(i);
    }
    std::stable_sort(readable.begin(), readable.end(),
                     [&](uint32_t a, uint32_t b) { return files_[a].hash < files_[b].hash; });
    std::vector<std::vector<uint32_t>> out;
    for (size_t s = 0; s < readable.size();) {
      size_t e = s + 1;
      while (e < readable.size() && files_[readable[e]].hash == files_[readable[s]].hash) ++e;
      if (e - s >= 2) out.emplace_back(readable.begin() + ptrdiff_t(s), readable.begin() + ptrdiff_t(e));
      s = e;
    }
    return out;
  }

  std::optional<uint64_t> HashOf(const Known& k, uint64_t limit) {
    ContentReader r;
    if (!r.Open(k, nameOf_(k.ref))) return std::nullopt;
    buffer_.resize(std::max<size_t>(buffer_.size(), MaxBlock));
    XXH3_state_t state;
    XXH3_64bits_reset(&state);
    const uint64_t length = std::min(limit, k.id.size);
    uint64_t seen = 0;
    while (seen < length) {
      const size_t n = r.Next(buffer_.data(), std::min<uint64_t>(MaxBlock, length - seen));
      if (n == 0 || r.failed) return std::nullopt;
      XXH3_64bits_update(&state, buffer_.data(), n);
      seen += n;
      if (seen < length && !GoOn()) return std::nullopt;
    }
    return XXH3_64bits_digest(&state);
  }

  // A class of one whole-file hash too large to open at once: each file held
  // against the first that is left, two files open at a time.
  void OneByOne(std::vector<uint32_t> rest, std::vector<std::vector<uint32_t>>& out) {
    while (rest.size() >= 2 && !stopped_) {
      std::vector<uint32_t> same{rest[0]}, other;
      bool firstGone = false;
      for (size_t i = 1; i < rest.size() && !firstGone; ++i) {
        if (!GoOn()) return;
        std::vector<std::vector<uint32_t>> pair;
        SideBySide({rest[0], rest[i]}, false, pair);
        if (stopped_) return;
        if (!pair.empty())
          same.push_back(rest[i]);
        else if (!Readable(files_[rest[0]]))
          firstGone = true;
        else
          other.push_back(rest[i]);
      }
      if (firstGone) {
        // The first one can no longer be read: the others are held against each other.
        rest.erase(rest.begin());
        continue;
      }
      if (same.size() >= 2) out.push_back(same);
      rest = other;
    }
  }

  bool Readable(const Known& k) {
    ContentReader r;
    return r.Open(k, nameOf_(k.ref));
  }

  std::vector<Known>& files_;
  const std::function<std::string(uint32_t)>& nameOf_;
  const ContentGoOn& goOn_;
  ContentProgress progress_;
  bool stopped_ = false;
  PageBuffer buffer_;
};

}  // namespace

ContentGroups EqualContents(const std::vector<FileIdentity>& identities,
                            const std::function<std::string(uint32_t)>& dosNameOf, const ContentGoOn& goOn) {
  ContentGroups result;
  std::vector<Known> files;
  for (uint32_t ref = 0; ref < identities.size(); ++ref)
    if (identities[ref].regular && identities[ref].size > 0) files.push_back(Known{ref, identities[ref]});
  // One file reached by several names counts once, as the first of them.
  std::vector<uint32_t> order(files.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    const FileIdentity &x = files[a].id, &y = files[b].id;
    return x.device != y.device ? x.device < y.device : x.inode < y.inode;
  });
  std::vector<uint32_t> unique;
  for (size_t i = 0; i < order.size(); ++i)
    if (i == 0 || !files[order[i]].id.SameFile(files[order[i - 1]].id)) unique.push_back(order[i]);
  // Groups of one size.
  std::stable_sort(unique.begin(), unique.end(),
                   [&](uint32_t a, uint32_t b) { return files[a].id.size < files[b].id.size; });
  std::vector<std::vector<uint32_t>> sized;
  uint64_t toRead = 0;
  for (size_t s = 0; s < unique.size();) {
    size_t e = s + 1;
    while (e < unique.size() && files[unique[e]].id.size == files[unique[s]].id.size) ++e;
    if (e - s >= 2) {
      sized.emplace_back(unique.begin() + ptrdiff_t(s), unique.begin() + ptrdiff_t(e));
      // The files of a group in the caller's order: the first name of a class reads first.
      std::sort(sized.back().begin(), sized.back().end());
      toRead += e - s;
    }
    s = e;
  }

  Comparison cmp(files, dosNameOf, goOn);
  cmp.Reading(toRead);
  std::vector<std::vector<uint32_t>> classes;
  for (const std::vector<uint32_t>& group : sized) {
    cmp.OneSize(group, classes);
    if (cmp.Stopped()) break;
  }
  for (const std::vector<uint32_t>& same : classes) {
    std::vector<uint32_t> refs;
    refs.reserve(same.size());
    for (uint32_t i : same) refs.push_back(files[i].ref);
    std::sort(refs.begin(), refs.end());
    result.groups.push_back(std::move(refs));
  }
  result.stopped = cmp.Stopped();
  std::sort(result.groups.begin(), result.groups.end());
  return result;
}

ContentGroups EqualContents(uint32_t count, const std::function<std::string(uint32_t)>& dosNameOf,
                            const ContentGoOn& goOn) {
  std::vector<FileIdentity> identities(count);
  ContentProgress looking{ContentProgress::Looking, 0, count};
  for (uint32_t ref = 0; ref < count; ++ref) {
    if (!goOn(looking)) return ContentGroups{{}, true};
    ++looking.done;
    if (IdentifyFile(dosNameOf(ref), identities[ref]) != 0) identities[ref] = FileIdentity{};
  }
  return EqualContents(identities, dosNameOf, goOn);
}
