// Snapshots of installation directories and record edits on them.
#include "file_base_snapshot.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "sample_writer.h"
#include "test_support.h"

namespace fs = std::filesystem;

// Turns an installation tree into a map from relative path to bytes, and compares or edits such
// maps in memory. Only TakeSnapshot touches the disk. A test snapshots the files before an
// operation, builds the expected state by editing a copy with PutRecord, and hands it with a later
// snapshot to SnapshotDifference. Directories have no entry of their own, so an empty one goes
// unnoticed.
FileSnapshot TakeSnapshot(const std::string& hostDir) {
  FileSnapshot s;
  for (const auto& entry : fs::recursive_directory_iterator(hostDir)) {
    if (!entry.is_regular_file()) continue;
    s[fs::relative(entry.path(), hostDir).string()] = ReadHostFile(entry.path().string());
  }
  return s;
}

std::string SnapshotDifference(const FileSnapshot& expected, const FileSnapshot& actual) {
  std::ostringstream out;
  int reported = 0;
  for (const auto& [name, bytes] : expected) {
    // The limit of five is shared with the second loop, so names that should not exist may go
    // unreported after many differences.
    if (reported >= 5) break;
    auto it = actual.find(name);
    if (it == actual.end()) {
      out << name << " is missing; ";
      ++reported;
    } else if (it->second != bytes) {
      size_t at = 0;
      while (at < bytes.size() && at < it->second.size() && bytes[at] == it->second[at]) ++at;
      out << name << " differs at byte " << at << " (expected " << bytes.size() << " bytes, got " << it->second.size()
          << "); ";
      ++reported;
    }
  }
  for (const auto& [name, bytes] : actual) {
    if (reported >= 5) break;
    if (!expected.count(name)) {
      out << name << " should not exist; ";
      ++reported;
    }
  }
  return out.str();
}

std::string RecordOf(const FileSnapshot& s, const std::string& file, size_t index, size_t size) {
  auto it = s.find(file);
  if (it == s.end() || index * size >= it->second.size()) return "";
  return it->second.substr(index * size, size);
}

void PutRecord(FileSnapshot& s, const std::string& file, size_t index, const std::string& bytes) {
  std::string& content = s[file];
  // The length of `bytes` is the record size: index 2 with 128 bytes ends at 384, and a 300-byte
  // file is first zero-filled to that.
  const size_t end = index * bytes.size() + bytes.size();
  if (content.size() < end) content.resize(end, '\0');
  content.replace(index * bytes.size(), bytes.size(), bytes);
}

std::string Zeros(size_t n) { return std::string(n, '\0'); }

uint16_t WordAt(const std::string& record, size_t offset) {
  // Low byte first: 0x34, 0x12 gives 0x1234. Without the casts a byte from 0x80 up could
  // sign-extend.
  return uint16_t(uint8_t(record[offset]) | (uint8_t(record[offset + 1]) << 8));
}

std::string WithWord(std::string record, size_t offset, uint16_t value) {
  record[offset] = char(value & 0xFF);
  record[offset + 1] = char(value >> 8);
  return record;
}

std::string WithByte(std::string record, size_t offset, uint8_t value) {
  record[offset] = char(value);
  return record;
}

namespace {

std::string AreaFile(char letter, int area) {
  std::string number = std::to_string(area);
  while (number.size() < 5) number.insert(number.begin(), '0');
  // A hundred areas share a directory: area 100 is in AREA1, area 101 in AREA2.
  return std::string(SampleFileBaseDir) + "/AREA" + std::to_string((area - 1) / 100 + 1) + "/FL" + letter + number +
         ".BBS";
}

}  // namespace

std::string HeaderFileOf(int area) { return AreaFile('H', area); }
std::string TextFileOf(int area) { return AreaFile('T', area); }
