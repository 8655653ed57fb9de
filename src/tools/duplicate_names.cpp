// Duplicates by name in little memory and time. While the base is read, 28
// bytes an entry. Then each entry finds the first entry of its name hash
// (the entries dealt into buckets by hash, each bucket looked through with a
// small table), the names are confirmed against those first entries in one
// pass in file-base order, and a counting pass lays the groups out in
// file-base order. A million entries cost about 40 MB at the peak.
#include "tools/duplicate_names.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr uint32_t MixedRun = 0x80000000;  // on a first entry: another name has its hash
constexpr uint32_t Ordinal = ~MixedRun;

// Upper-cases the ASCII letters of eight bytes at once.
inline uint64_t UpperWord(uint64_t x) {
  constexpr uint64_t Ones = 0x0101010101010101ull, High = 0x8080808080808080ull;
  const uint64_t low7 = x & ~High;
  const uint64_t atLeastA = low7 + (0x80 - 'a') * Ones;
  const uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * Ones;
  const uint64_t lower = atLeastA & ~aboveZ & ~x & High;
  return x ^ (lower >> 2);
}

// The name's bytes upper-cased; the bytes behind the name are zero in a FoundFile.
struct UpperName {
  uint64_t a, b;
  uint8_t length;
  explicit UpperName(const FoundFile& f) : length(f.nameLength) {
    uint32_t tail;
    std::memcpy(&a, f.name, 8);
    std::memcpy(&tail, f.name + 8, 4);
    a = UpperWord(a);
    b = UpperWord(tail);
  }
  bool operator==(const UpperName& o) const { return a == o.a && b == o.b && length == o.length; }
  bool operator<(const UpperName& o) const {
    // Any fixed order will do: it only brings equal names together.
    if (a != o.a) return a < o.a;
    if (b != o.b) return b < o.b;
    return length < o.length;
  }
};

uint32_t Hash(const UpperName& n) {
  uint64_t h = n.a * 0x9E3779B97F4A7C15ull ^ (n.b + n.length) * 0xC2B2AE3D27D4EB4Full;
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 32;
  return uint32_t(h);
}

}  // namespace

NameDuplicates::NameDuplicates(NameHash hash) : hash_(hash) {}

void NameDuplicates::Add(const FileHeaderRecord& header, uint16_t area, uint32_t index) {
  if (header.deleted() || header.Byte(7) == 0 || count_ == Ordinal) return;
  const uint32_t slot = count_ & ((1u << ChunkBits) - 1);
  if (slot == 0) chunks_.push_back(std::make_unique_for_overwrite<FoundFile[]>(size_t(1) << ChunkBits));
  FoundFile& f = chunks_.back()[slot];
  f.Take(header, area, index);
  hashes_.push_back(hash_ ? hash_(f.Name()) : Hash(UpperName(f)));
  ++count_;
}

void NameDuplicates::Finish() {
  const uint32_t n = count_;
  // The first entry with the entry's name (with its hash, until confirmed).
  // Every one is written before it is read, so none is cleared first.
  const std::unique_ptr<uint32_t[]> firstOf = std::make_unique_for_overwrite<uint32_t[]>(n);
  auto hashOf = [&](uint32_t o) { return hashes_[o]; };
  {
    // The entries are dealt into buckets by the top bits of their hashes, in
    // file-base order, and each bucket is looked through with a table small
    // enough to stay in the cache: no lookup waits for memory.
    const unsigned bits = std::min(12, std::max(0, int(std::bit_width(n / 2048u))));
    const unsigned shift = 32 - bits;
    auto bucketOf = [&](uint32_t h) { return bits ? h >> shift : 0u; };
    std::vector<uint32_t> place(size_t(1) << bits, 0);
    for (uint32_t o = 0; o < n; ++o) ++place[bucketOf(hashOf(o))];
    uint32_t sum = 0, largest = 0;
    for (uint32_t& p : place) {
      const uint32_t size = p;
      p = sum;
      sum += size;
      largest = std::max(largest, size);
    }
    const std::unique_ptr<uint64_t[]> dealt = std::make_unique_for_overwrite<uint64_t[]>(n);  // hash << 32 | entry
    for (uint32_t o = 0; o < n; ++o) {
      const uint32_t h = hashOf(o);
      dealt[place[bucketOf(h)]++] = uint64_t(h) << 32 | o;
    }
    // Slots: hash << 32 | (first entry + 1), 0 when free; at most half full.
    std::vector<uint64_t> table(std::bit_ceil(std::max<size_t>(size_t(largest) * 2, 16)));
    for (size_t at = 0; at < n;) {
      size_t end = at;
      const uint32_t bucket = bucketOf(uint32_t(dealt[at] >> 32));
      while (end < n && bucketOf(uint32_t(dealt[end] >> 32)) == bucket) ++end;
      const size_t mask = std::bit_ceil(std::max<size_t>((end - at) * 2, 16)) - 1;
      std::fill(table.begin(), table.begin() + ptrdiff_t(mask + 1), 0);
      for (size_t i = at; i < end; ++i) {
        const uint32_t h = uint32_t(dealt[i] >> 32), o = uint32_t(dealt[i]);
        size_t s = h & mask;
        while (table[s] != 0 && uint32_t(table[s] >> 32) != h) s = (s + 1) & mask;
        if (table[s] == 0) table[s] = uint64_t(h) << 32 | (uint64_t(o) + 1);
        firstOf[o] = uint32_t(table[s]) - 1;
      }
      at = end;
    }
  }
  hashes_ = {};
  // The names, entry after entry; a first entry whose hash another name shares is marked.
  for (uint32_t o = 0; o < n; ++o) {
    const uint32_t first = firstOf[o] & Ordinal;
    if (first != o && !(UpperName(File(o)) == UpperName(File(first)))) firstOf[first] |= MixedRun;
  }
  // Names that share a hash are sorted apart; each name's first entry is then its own.
  std::vector<uint32_t> mixed;
  for (uint32_t o = 0; o < n; ++o)
    if (firstOf[firstOf[o] & Ordinal] & MixedRun) mixed.push_back(o);
  std::stable_sort(mixed.begin(), mixed.end(),
                   [&](uint32_t x, uint32_t y) { return UpperName(File(x)) < UpperName(File(y)); });
  for (size_t s = 0; s < mixed.size();) {
    size_t e = s + 1;
    while (e < mixed.size() && UpperName(File(mixed[s])) == UpperName(File(mixed[e]))) ++e;
    for (size_t i = s; i < e; ++i) firstOf[mixed[i]] = mixed[s];
    s = e;
  }
  mixed = {};
  // Counting sort by first entry: the groups where their first entries stand.
  constexpr uint32_t Alone = 0xFFFFFFFF;
  std::vector<uint32_t> place(n, 0);  // first the group sizes, then where the group's next entry goes
  for (uint32_t o = 0; o < n; ++o) ++place[firstOf[o]];
  uint32_t members = 0;
  for (uint32_t o = 0; o < n; ++o) {
    if (firstOf[o] != o) continue;
    const uint32_t size = place[o];
    if (size < 2) {
      place[o] = Alone;
      continue;
    }
    groupStarts_.push_back(members);
    place[o] = members;
    members += size;
  }
  members_.resize(members);
  for (uint32_t o = 0; o < n; ++o) {
    uint32_t& at = place[firstOf[o]];
    if (at != Alone) members_[at++] = o;
  }
}
