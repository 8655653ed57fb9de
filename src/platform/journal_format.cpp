// Encoding and decoding of journal records.
#include "platform/journal_format.h"

#include <array>
#include <cstdio>
#include <cstring>

namespace Journal {

namespace {

// Turns journal records into self-checking byte entries and back. An entry is a 4-byte length, a
// body and the body's CRC-32; the body starts with the type byte, followed by that type's fields.
// Encode appends one entry and does not write Magic, which Decode requires at the front. Decode
// walks the entries and stops at the first that is cut short, damaged or unknown, returning those
// before it. The two switches must name the same fields in the same order and widths.
std::array<uint32_t, 256> MakeCrcTable() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

// Low byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void PutU64(std::string& out, uint64_t v) {
  for (int i = 0; i < 8; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
void PutBytes(std::string& out, const std::string& s) {
  PutU32(out, uint32_t(s.size()));
  out += s;
}

// Keeps `at` <= `end`, so `end - at` cannot wrap. A failed read clears `ok` for good, so a caller
// may read all fields and check once.
struct Reader {
  const std::string& s;
  size_t at;
  size_t end;
  bool ok = true;
  uint64_t Int(int bytes) {
    if (end - at < size_t(bytes)) {
      ok = false;
      return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= uint64_t(uint8_t(s[at + size_t(i)])) << (8 * i);
    at += size_t(bytes);
    return v;
  }
  std::string Bytes() {
    uint64_t n = Int(4);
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

// Inverting on entry and exit lets a result be passed back as `crc` to continue over the next
// piece of data.
uint32_t Crc32(const void* data, size_t length, uint32_t crc) {
  static const std::array<uint32_t, 256> table = MakeCrcTable();
  const auto* p = static_cast<const uint8_t*>(data);
  crc = ~crc;
  for (size_t i = 0; i < length; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void Encode(const Record& r, std::string& out) {
  std::string body;
  body.push_back(char(r.type));
  switch (r.type) {
    case Begin:
      PutBytes(body, r.title);
      PutU64(body, r.undoes);
      break;
    case File:
      PutU32(body, r.file);
      PutBytes(body, r.host);
      PutBytes(body, r.dosName);
      break;
    case Write:
      PutU32(body, r.file);
      PutU64(body, r.offset);
      PutU64(body, r.oldSize);
      PutBytes(body, r.before);
      PutBytes(body, r.after);
      break;
    case Truncate:
      PutU32(body, r.file);
      PutU64(body, r.offset);
      PutU64(body, r.oldSize);
      PutBytes(body, r.blob);
      break;
    case Create:
      PutU32(body, r.file);
      break;
    case Delete:
      PutU32(body, r.file);
      PutBytes(body, r.blob);
      body.push_back(char(r.moved ? 1 : 0));
      PutU32(body, r.mode);
      break;
  }
  PutU32(out, uint32_t(body.size()));
  out += body;
  PutU32(out, Crc32(body.data(), body.size()));
}

std::vector<Record> Decode(const std::string& bytes) {
  std::vector<Record> records;
  if (bytes.size() < sizeof Magic || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0) return records;
  size_t at = sizeof Magic;
  // Nine bytes is the smallest entry: length 4, type 1, CRC 4.
  while (bytes.size() - at >= 9) {
    Reader head{bytes, at, bytes.size()};
    const uint64_t length = head.Int(4);
    // A zero length would leave no type byte to read. `length` came from 32 bits, so adding 4 in
    // 64 bits cannot overflow.
    if (length == 0 || bytes.size() - head.at < length + 4) break;
    const size_t bodyAt = head.at;
    Reader tail{bytes, bodyAt + size_t(length), bytes.size()};
    if (uint32_t(tail.Int(4)) != Crc32(bytes.data() + bodyAt, size_t(length))) break;
    // Ends at the body's end, so a wrong string length inside cannot reach into the CRC or the
    // next entry.
    Reader in{bytes, bodyAt + 1, bodyAt + size_t(length)};
    Record r;
    r.type = RecordType(uint8_t(bytes[bodyAt]));
    switch (r.type) {
      case Begin:
        r.title = in.Bytes();
        r.undoes = in.Int(8);
        break;
      case File:
        r.file = uint32_t(in.Int(4));
        r.host = in.Bytes();
        r.dosName = in.Bytes();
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
        r.blob = in.Bytes();
        break;
      case Create:
        r.file = uint32_t(in.Int(4));
        break;
      case Delete:
        r.file = uint32_t(in.Int(4));
        r.blob = in.Bytes();
        r.moved = in.Int(1) != 0;
        r.mode = uint32_t(in.Int(4));
        break;
      default:
        in.ok = false;
        break;
    }
    if (!in.ok) break;
    records.push_back(std::move(r));
    // A Create body is 5 bytes, so its entry takes 4 + 5 + 4 = 13.
    at = bodyAt + size_t(length) + 4;
  }
  return records;
}

// Zero padding makes names sort as text in sequence order up to 16 digits: 42 gives
// 0000000000000042 before the dot.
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

}  // namespace Journal
