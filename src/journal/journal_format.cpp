// Encoding and decoding of journal records.
#include "journal/journal_format.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace Journal {

namespace {

// Slice-by-8: eight tables, so that the CRC takes eight bytes per step.
using CrcTables = std::array<std::array<uint32_t, 256>, 8>;

// Table 0 holds the CRC state after one byte, table k that after the same byte with k zero bytes
// behind it. Crc32 can then look up eight bytes at once and XOR the results.
CrcTables MakeCrcTables() {
  CrcTables t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  // Each table is built from the one before it and from the whole of table 0, so table 0 must be
  // complete first and k must rise.
  for (uint32_t i = 0; i < 256; ++i)
    for (size_t k = 1; k < 8; ++k) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}

void PutU32(std::string& out, uint32_t v) {
  char b[4];
  for (int i = 0; i < 4; ++i) b[i] = char((v >> (8 * i)) & 0xFF);
  out.append(b, 4);
}
void PutU64(std::string& out, uint64_t v) {
  char b[8];
  for (int i = 0; i < 8; ++i) b[i] = char((v >> (8 * i)) & 0xFF);
  out.append(b, 8);
}

// Reads little-endian fields from [at, end) of a string that must outlive it. A failed read gives
// 0 or an empty string and clears `ok`, which nothing sets again, so Decode can read a whole
// record and check once at the end.
struct Reader {
  const std::string& s;
  size_t at;
  size_t end;
  bool ok = true;
  uint64_t Int(int bytes) {
    // The room left is compared before anything is read, so `at` never passes `end` and the
    // subtraction cannot wrap.
    if (end - at < size_t(bytes)) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(uint8_t(s[at + size_t(i)])) << (8 * i);
    at += size_t(bytes);
    return v;
  }
  // The counterpart of PutVarint: bytes AC 02 give 0x2C + (2 << 7) = 300. It fails when the range
  // ends inside a number or when a tenth byte still announces another.
  uint64_t Varint() {
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      if (at >= end) break;
      const uint8_t b = uint8_t(s[at++]);
      v |= uint64_t(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return v;
    }
    ok = false;
    return 0;
  }
  std::string Bytes() {
    uint64_t n = Int(4);
    // The length comes from the file, so it is held against the bytes left before a string of that
    // size is made.
    if (!ok || end - at < n) {
      ok = false;
      return {};
    }
    std::string r = s.substr(at, size_t(n));
    at += size_t(n);
    return r;
  }
};

}  // namespace

// `crc` is the result for the bytes before these, 0 for none: the inversions at entry and exit
// cancel between calls, so data may be summed in pieces with the same result as in one go.
uint32_t Crc32(const void* data, size_t length, uint32_t crc) {
  static const CrcTables t = MakeCrcTables();
  const auto* p = static_cast<const uint8_t*>(data);
  crc = ~crc;
  for (; length >= 8; length -= 8, p += 8) {
    // Putting the word together byte by byte makes the result independent of the host's byte order
    // and of the alignment of `data`.
    const uint32_t lo = crc ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    // The first byte has seven behind it in this step and so goes through table 7, the last has
    // none and goes through table 0.
    crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][p[4]] ^
          t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
  }
  for (; length > 0; --length, ++p) crc = t[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

namespace {

// Frames the body appended to `out` since `start` (where its length goes).
size_t OpenFrame(std::string& out) {
  // The start is kept as an index, since `out` may move its storage while the body is appended.
  const size_t start = out.size();
  PutU32(out, 0);
  return start;
}
// The length counts the body alone, neither itself nor the CRC. A Create record has a body of 1 +
// 4 = 5 bytes and so takes 4 + 5 + 4 = 13 in the entry.
void CloseFrame(std::string& out, size_t start) {
  const size_t bodyAt = start + 4;
  const uint32_t length = uint32_t(out.size() - bodyAt);
  for (int i = 0; i < 4; ++i) out[start + size_t(i)] = char((length >> (8 * i)) & 0xFF);
  PutU32(out, Crc32(out.data() + bodyAt, length));
}
void PutBytes(std::string& out, std::string_view s) {
  PutU32(out, uint32_t(s.size()));
  out.append(s.data(), s.size());
}

// Seven bits a byte, low first; the high bit says another byte follows.
char* PutVarint(char* p, uint64_t v) {
  // 300 becomes AC 02. A 64-bit value needs at most ten bytes, which is the room the callers'
  // buffers keep for each number.
  while (v >= 0x80) {
    *p++ = char(uint8_t(v) | 0x80);
    v >>= 7;
  }
  *p++ = char(v);
  return p;
}

void PutU32At(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = char((v >> (8 * i)) & 0xFF);
}

}  // namespace

// Only the size of `before` is stored, so `after` must have the same. A stored size of 0 means a
// repeat, so `before` must not be empty unless `sameAsLast` is set. Two bytes changed at offset
// 300 of file 3 make a body of 1 + 1 + 2 + 1 + 4 = 9 bytes, as a repeat only 5.
void EncodeRevision(uint32_t file, uint64_t offset, std::string_view before, std::string_view after, bool sameAsLast,
                    std::string& out) {
  // Built in place: length, body, CRC, with one append for the fixed part.
  char head[4 + 1 + 10 + 10 + 10];
  char* p = head + 4;
  *p++ = char(Revise);
  p = PutVarint(p, file);
  p = PutVarint(p, offset);
  p = PutVarint(p, sameAsLast ? 0 : before.size());
  const size_t bytes = sameAsLast ? 0 : before.size() + after.size();
  const size_t bodyLength = size_t(p - head) - 4 + bytes;
  PutU32At(head, uint32_t(bodyLength));
  const size_t start = out.size();
  out.append(head, size_t(p - head));
  if (!sameAsLast) {
    out.append(before.data(), before.size());
    out.append(after.data(), after.size());
  }
  char crc[4];
  // The CRC is taken over the body as it lies in `out`, after the last append to it, because an
  // append may move the storage.
  PutU32At(crc, Crc32(out.data() + start + 4, bodyLength));
  out.append(crc, 4);
}

// Both texts carry their own length, as they may differ: a write that lengthens the file has fewer
// bytes before than after.
void EncodeWrite(uint32_t file, uint64_t offset, uint64_t oldSize, std::string_view before, std::string_view after,
                 std::string& out) {
  const size_t frame = OpenFrame(out);
  out.push_back(char(Write));
  PutU32(out, file);
  PutU64(out, offset);
  PutU64(out, oldSize);
  PutBytes(out, before);
  PutBytes(out, after);
  CloseFrame(out, frame);
}

// The field order of each case must match its case in Decode, as the records carry no field names.
// The list of an Unmade record has no place in Record, so EncodeUnmade writes it.
void Encode(const Record& r, std::string& out) {
  if (r.type == Write) return EncodeWrite(r.file, r.offset, r.oldSize, r.before, r.after, out);
  if (r.type == Revise) return EncodeRevision(r.file, r.offset, r.before, r.after, false, out);
  const size_t frame = OpenFrame(out);
  out.push_back(char(r.type));
  switch (r.type) {
    case Revise:
    case Unmade: break;
    case Begin:
      PutBytes(out, r.title());
      PutU64(out, r.undoes);
      PutBytes(out, r.installation());
      break;
    case File:
      PutU32(out, r.file);
      PutBytes(out, r.host());
      PutBytes(out, r.dosName());
      break;
    case Write: break;
    case Truncate:
      PutU32(out, r.file);
      PutU64(out, r.offset);
      PutU64(out, r.oldSize);
      PutBytes(out, r.blob());
      break;
    case Create: PutU32(out, r.file); break;
    case Instead:
      PutU32(out, r.file);
      PutU64(out, r.offset);
      PutU64(out, r.undoes);
      PutBytes(out, r.before);
      PutBytes(out, r.after);
      break;
    case Delete:
      PutU32(out, r.file);
      PutBytes(out, r.blob());
      out.push_back(char(r.moved ? 1 : 0));
      PutU32(out, r.mode);
      break;
  }
  CloseFrame(out, frame);
}

void EncodeUnmade(const std::vector<uint32_t>& changes, std::string& out) {
  std::string body(1, char(Unmade));
  char number[10];
  body.append(number, size_t(PutVarint(number, changes.size()) - number));
  // PutVarint fills `number` while the arguments are evaluated, before append copies from it, so
  // one buffer serves for each number.
  for (uint32_t c : changes) body.append(number, size_t(PutVarint(number, c) - number));
  PutU32(out, uint32_t(body.size()));
  out += body;
  PutU32(out, Crc32(body.data(), body.size()));
}

// The count has a CRC of its own because it is rewritten in place: one torn by a crash is then
// recognised by Decode and leaves `counted` false.
std::string EncodeCount(uint32_t changes) {
  std::string out;
  PutU32(out, changes);
  PutU32(out, Crc32(out.data(), 4));
  return out;
}

// These types define the numbering that Unmade and Instead records refer to, so altering the set
// shifts the numbers in existing entries. Revise is absent because Decode has turned it into a
// Write before it asks.
bool IsChange(RecordType type) { return type == Write || type == Truncate || type == Create || type == Delete; }

// Reads frames until one is cut, fails its CRC or does not parse, and returns the records before
// it. Damage is not reported as an error: it shows in Lost(), when the count is intact. Bytes with
// neither magic give an empty entry.
Entry Decode(const std::string& bytes, Keep keep) {
  Entry entry;
  if (bytes.size() < sizeof Magic) return entry;
  size_t at = sizeof Magic;
  if (std::memcmp(bytes.data(), Magic, sizeof Magic) == 0) {
    if (bytes.size() < RecordsAt) return entry;
    Reader count{bytes, CountAt, RecordsAt};
    const uint32_t n = uint32_t(count.Int(4));
    entry.counted = uint32_t(count.Int(4)) == Crc32(bytes.data() + CountAt, 4);
    if (entry.counted) entry.count = n;
    at = RecordsAt;
  } else if (std::memcmp(bytes.data(), FirstMagic, sizeof FirstMagic) != 0) {
    return entry;
  }
  std::vector<Record>& records = entry.records;
  // A bulk repair's entry is mostly revisions of a dozen bytes or so each.
  if (keep == Keep::All) records.reserve(std::min<size_t>(bytes.size() / 12 + 4, size_t(1) << 24));
  // The bytes the entry's last Revise record gave, for those that repeat them.
  std::string lastBefore, lastAfter;
  // Where each change of the entry lies among its records.
  std::vector<size_t> changeAt;
  // The smallest frame is 9 bytes: length, a type byte and CRC.
  while (bytes.size() - at >= 9) {
    Reader head{bytes, at, bytes.size()};
    const uint64_t length = head.Int(4);
    // The frame must lie wholly within the bytes before its CRC is read or computed; the sum is
    // made in 64 bits, so it cannot wrap.
    if (length == 0 || bytes.size() - head.at < length + 4) break;
    const size_t bodyAt = head.at;
    Reader tail{bytes, bodyAt + size_t(length), bytes.size()};
    if (uint32_t(tail.Int(4)) != Crc32(bytes.data() + bodyAt, size_t(length))) break;
    Reader in{bytes, bodyAt + 1, bodyAt + size_t(length)};
    // The record is filled where it lies in the vector; `r` is not to be used once the record is
    // popped.
    Record& r = records.emplace_back();
    r.type = RecordType(uint8_t(bytes[bodyAt]));
    switch (r.type) {
      case Begin:
        r.title() = in.Bytes();
        r.undoes = in.Int(8);
        // Entries of the first format end their Begin here.
        if (in.at < in.end) r.installation() = in.Bytes();
        break;
      case File:
        r.file = uint32_t(in.Int(4));
        r.host() = in.Bytes();
        r.dosName() = in.Bytes();
        break;
      case Write:
        r.file = uint32_t(in.Int(4));
        r.offset = in.Int(8);
        r.oldSize = in.Int(8);
        r.before = in.Bytes();
        r.after = in.Bytes();
        break;
      case Truncate:
        r.file = uint32_t(in.Int(4));
        r.offset = in.Int(8);
        r.oldSize = in.Int(8);
        r.blob() = in.Bytes();
        break;
      case Create: r.file = uint32_t(in.Int(4)); break;
      case Instead:
        r.file = uint32_t(in.Int(4));
        r.offset = in.Int(8);
        r.undoes = in.Int(8);
        r.before = in.Bytes();
        r.after = in.Bytes();
        if (r.before.size() != r.after.size()) in.ok = false;
        break;
      case Delete:
        r.file = uint32_t(in.Int(4));
        r.blob() = in.Bytes();
        r.moved = in.Int(1) != 0;
        r.mode = uint32_t(in.Int(4));
        break;
      case Revise: {
        // From here on a revision is an ordinary Write, to be counted, dropped by Keep::Names or
        // named by an Unmade record like any other.
        r.type = Write;
        r.file = uint32_t(in.Varint());
        r.offset = in.Varint();
        const uint64_t length = in.Varint();
        if (length == 0) {
          // A repeat needs a revision before it to repeat.
          if (lastBefore.empty()) in.ok = false;
          r.before = lastBefore;
          r.after = lastAfter;
        } else if (in.ok && in.end - in.at >= 2 * length) {
          r.before.assign(bytes, in.at, size_t(length));
          r.after.assign(bytes, in.at + size_t(length), size_t(length));
          in.at += 2 * size_t(length);
          // These are copies because Keep::Names drops the record itself, while a later repeat
          // still needs its bytes. Plain Write records do not touch them.
          lastBefore = r.before;
          lastAfter = r.after;
        } else {
          in.ok = false;
        }
        // The file's size is not stored for a revision, which lies inside the file, so the end of
        // the write stands for it: two bytes at 300 give 302.
        r.oldSize = r.offset + r.before.size();
        // Nothing may follow the bytes inside the frame.
        if (in.at != in.end) in.ok = false;
        break;
      }
      case Unmade: {
        const uint64_t count = in.Varint();
        for (uint64_t k = 0; in.ok && k < count; ++k) {
          const uint64_t change = in.Varint();
          // Numbers count changes, not records: after Begin, File, Revise, File, Revise, change 1
          // is records[4]. A number not yet reached, one whose write was dropped, or one of
          // another kind of change is passed over, so the Unmade record must follow what it names.
          if (change < changeAt.size() && changeAt[size_t(change)] != SIZE_MAX &&
              records[changeAt[size_t(change)]].type == Write)
            records[changeAt[size_t(change)]].unmade = true;
        }
        if (in.at != in.end) in.ok = false;
        break;
      }
      // A type unknown here ends the reading just as damage does, even when its CRC is right.
      default: in.ok = false; break;
    }
    if (!in.ok) {
      records.pop_back();
      break;
    }
    if (IsChange(r.type)) {
      ++entry.changes;
      if (keep == Keep::Names && r.type == Write) {
        // Counted, but neither kept nor named by what follows.
        records.pop_back();
        // The dropped write still takes its place, so that the changes after it keep their
        // numbers.
        changeAt.push_back(SIZE_MAX);
      } else {
        changeAt.push_back(records.size() - 1);
      }
    }
    // The step goes by the frame's length and not by how far the fields were read.
    at = bodyAt + size_t(length) + 4;
  }
  return entry;
}

// Padding to 16 digits makes names sort by sequence as text, up to that many digits: 42 in state
// "new" is "0000000000000042.new".
std::string EntryName(uint64_t sequence, const char* state) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%016llu.%s", static_cast<unsigned long long>(sequence), state);
  return buf;
}

std::string BlobName(uint64_t sequence, uint32_t n) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%016llu-%u.blob", static_cast<unsigned long long>(sequence), n);
  return buf;
}

bool IsBlobOf(const std::string& name, uint64_t sequence) {
  const std::string prefix = EntryName(sequence, "").substr(0, 16) + "-";
  const std::string suffix = ".blob";
  // The size test asks for at least one character between prefix and suffix and keeps the two from
  // overlapping.
  if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
      name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0)
    return false;
  // Digits alone are let through, so the name can hold no '/' that would lead out of the
  // directory.
  for (size_t i = prefix.size(); i < name.size() - suffix.size(); ++i)
    if (name[i] < '0' || name[i] > '9') return false;
  return true;
}

}  // namespace Journal
