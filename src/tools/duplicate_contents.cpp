// Duplicates by content: few bytes read for files that differ, since most
// files of a base differ in size already, and most of the rest within their
// first 64 KB; only files still alike are read whole, and then compared.
#include "tools/duplicate_contents.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>

#include "dos/dos_error.h"
#include "dos/dos_file.h"

namespace {

constexpr uint64_t HeadBytes = 64 * 1024;
constexpr uint32_t ChunkBytes = 256 * 1024;

struct Known {
  uint32_t ref;
  FileIdentity id;
  uint64_t hash = 0;
};

// A hash over eight bytes a step; equal files are confirmed byte for byte,
// so it only needs to set different files apart cheaply.
struct ContentHash {
  uint64_t h = 0x243F6A8885A308D3ull;
  void Add(const uint8_t* p, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      uint64_t w;
      std::memcpy(&w, p + i, 8);
      const uint64_t x = h ^ (w * 0x9E3779B97F4A7C15ull);
      h = (x << 29 | x >> 35) * 0xBF58476D1CE4E5B9ull;
    }
    for (; i < n; ++i) h = (h ^ p[i]) * 0x100000001B3ull;
  }
  uint64_t Value(uint64_t length) const {
    uint64_t v = h ^ length;
    v ^= v >> 31;
    v *= 0x94D049BB133111EBull;
    return v ^ (v >> 29);
  }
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
  // The next chunk of at most `limit` bytes; empty at the end. A read error
  // or a file that ends early makes `failed` true.
  size_t Next(uint8_t* buf, uint64_t limit) {
    const uint64_t want = std::min<uint64_t>({limit, ChunkBytes, size_ - at_});
    if (want == 0) return 0;
    SeekRecord(file_, at_);
    uint32_t got = 0;
    try {
      got = BlockRead(file_, buf, uint32_t(want));
    } catch (const RunTimeError&) {
      got = 0;
    }
    if (got != want) failed = true;
    at_ += got;
    return got;
  }
  void Close() { CloseFile(file_); }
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

  // Keeps the files of one size that hash alike over `limit` bytes; the hash
  // goes into each file's `hash`. Files that cannot be read drop out.
  std::vector<std::vector<uint32_t>> SplitByHash(const std::vector<uint32_t>& group, uint64_t limit,
                                                 bool counted) {
    std::vector<uint32_t> readable;
    for (uint32_t i : group) {
      if (!GoOn()) return {};
      if (counted) ++progress_.done;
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

  // The files of one hash split by their bytes: each class two files or more.
  std::vector<std::vector<uint32_t>> SplitByBytes(std::vector<uint32_t> rest) {
    std::vector<std::vector<uint32_t>> out;
    while (rest.size() >= 2 && !stopped_) {
      std::vector<uint32_t> same{rest[0]}, other;
      bool firstGone = false;
      for (size_t i = 1; i < rest.size() && !firstGone; ++i) {
        if (!GoOn()) return out;
        const int verdict = Compare(files_[rest[0]], files_[rest[i]]);
        firstGone = verdict < 0;
        if (!firstGone) (verdict == 1 ? same : other).push_back(rest[i]);
      }
      if (firstGone) {
        // The first one can no longer be read: the others are held against each other.
        rest.erase(rest.begin());
        continue;
      }
      if (same.size() >= 2) out.push_back(same);
      rest = other;
    }
    return out;
  }

  void Reading(uint64_t total) {
    progress_ = {ContentProgress::Reading, 0, total};
  }

 private:
  bool GoOn() {
    if (!stopped_ && !goOn_(progress_)) stopped_ = true;
    return !stopped_;
  }

  std::optional<uint64_t> HashOf(const Known& k, uint64_t limit) {
    ContentReader r;
    if (!r.Open(k, nameOf_(k.ref))) return std::nullopt;
    ContentHash h;
    const uint64_t length = std::min(limit, k.id.size);
    uint64_t seen = 0;
    while (seen < length) {
      const size_t n = r.Next(a_.data(), length - seen);
      if (n == 0 || r.failed) return std::nullopt;
      h.Add(a_.data(), n);
      seen += n;
      if (seen < length && !GoOn()) return std::nullopt;
    }
    return h.Value(length);
  }

  // 1 equal, 0 different or the second unreadable, -1 the first unreadable.
  int Compare(const Known& x, const Known& y) {
    ContentReader a, b;
    if (!a.Open(x, nameOf_(x.ref))) return -1;
    if (!b.Open(y, nameOf_(y.ref))) return 0;
    for (;;) {
      const size_t n = a.Next(a_.data(), ChunkBytes);
      if (a.failed) return -1;
      const size_t m = b.Next(b_.data(), ChunkBytes);
      if (b.failed || m != n) return 0;
      if (n == 0) return 1;
      if (std::memcmp(a_.data(), b_.data(), n) != 0) return 0;
      if (!GoOn()) return 0;
    }
  }

  std::vector<Known>& files_;
  const std::function<std::string(uint32_t)>& nameOf_;
  const ContentGoOn& goOn_;
  ContentProgress progress_;
  bool stopped_ = false;
  std::vector<uint8_t> a_ = std::vector<uint8_t>(ChunkBytes), b_ = std::vector<uint8_t>(ChunkBytes);
};

}  // namespace

ContentGroups EqualContents(uint32_t count, const std::function<std::string(uint32_t)>& dosNameOf,
                            const ContentGoOn& goOn) {
  ContentGroups result;
  // Every name looked at once; what is no regular file or is empty drops out.
  std::vector<Known> files;
  ContentProgress looking{ContentProgress::Looking, 0, count};
  for (uint32_t ref = 0; ref < count; ++ref) {
    if (!goOn(looking)) {
      result.stopped = true;
      return result;
    }
    ++looking.done;
    Known k{ref, {}};
    if (IdentifyFile(dosNameOf(ref), k.id) != 0 || !k.id.regular || k.id.size == 0) continue;
    files.push_back(k);
  }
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
      toRead += e - s;
    }
    s = e;
  }

  Comparison cmp(files, dosNameOf, goOn);
  cmp.Reading(toRead);
  for (const std::vector<uint32_t>& group : sized) {
    const uint64_t size = files[group[0]].id.size;
    for (const std::vector<uint32_t>& head : cmp.SplitByHash(group, HeadBytes, true)) {
      std::vector<std::vector<uint32_t>> whole;
      if (size <= HeadBytes)
        whole.push_back(head);  // the first 64 KB were the whole file
      else
        whole = cmp.SplitByHash(head, size, false);
      for (const std::vector<uint32_t>& alike : whole)
        for (std::vector<uint32_t>& same : cmp.SplitByBytes(alike)) {
          std::vector<uint32_t> refs;
          refs.reserve(same.size());
          for (uint32_t i : same) refs.push_back(files[i].ref);
          std::sort(refs.begin(), refs.end());
          result.groups.push_back(std::move(refs));
        }
    }
    if (cmp.Stopped()) break;
  }
  result.stopped = cmp.Stopped();
  std::sort(result.groups.begin(), result.groups.end());
  return result;
}
