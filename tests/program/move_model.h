// What each move does to the files, written as edits of a snapshot, so a
// case can say "area 3 to 8, then path 3 to 8" and get every byte expected.
// Each edit reads the snapshot as the earlier edits left it.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "file_base_snapshot.h"

namespace move_model {

// FILES.EZY holds 128-byte records with the area's path number in the word at offset 41.
// FILEPATH.EZY holds 256-byte records with the path's own number in the word at 133.
inline const char* const FilesEzy = "FILES.EZY";
inline const char* const FilePathEzy = "FILEPATH.EZY";

// A record that comes back shorter than `size` counts as free, so the few bytes of a half record
// are dropped and zeros are returned.
inline std::string RecordOrFree(const FileSnapshot& e, const std::string& file, int index, size_t size) {
  std::string r = RecordOf(e, file, size_t(index), size);
  return r.size() == size ? r : Zeros(size);
}

// The division ignores a half record at the end: 2098 bytes at 128 each are 16 records. A file not
// in the snapshot has 0.
inline size_t Records(const FileSnapshot& e, const std::string& file, size_t size) {
  auto it = e.find(file);
  return it == e.end() ? 0 : it->second.size() / size;
}

// A record within the file becomes zeros; past the end nothing is written.
inline void Free(FileSnapshot& e, const std::string& file, int index, size_t size) {
  // A negative index turns into a huge size_t here and so writes nothing either.
  if (size_t(index) < Records(e, file, size)) PutRecord(e, file, size_t(index), Zeros(size));
}

// Whole-file copy of an area's list file; a missing source gives an empty target.
inline void CopyFile(FileSnapshot& e, const std::string& from, const std::string& to) {
  auto it = e.find(from);
  e[to] = it == e.end() ? "" : it->second;
}

using Step = std::function<void(FileSnapshot&)>;
using Steps = std::vector<Step>;

// Order matters, because a step may read what an earlier one wrote.
inline void Apply(FileSnapshot& e, const Steps& steps) {
  for (const Step& step : steps) step(e);
}

// Joins two moves into one list, the steps of `b` running after those of `a`. `a` is a copy, so
// the caller's list stays as it was.
inline Steps operator+(Steps a, const Steps& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Areas count from 1, so area 5 is record 4. The source is freed and its lists erased only after
// all three copies, otherwise the target would receive zeros. The path number at 41 moves
// unchanged.
inline Steps AreaMoveSteps(int from, int to) {
  return {
      [=](FileSnapshot& e) { PutRecord(e, FilesEzy, size_t(to - 1), RecordOrFree(e, FilesEzy, from - 1, 128)); },
      [=](FileSnapshot& e) { CopyFile(e, HeaderFileOf(from), HeaderFileOf(to)); },
      [=](FileSnapshot& e) { CopyFile(e, TextFileOf(from), TextFileOf(to)); },
      [=](FileSnapshot& e) { Free(e, FilesEzy, from - 1, 128); },
      [=](FileSnapshot& e) { e.erase(HeaderFileOf(from)); },
      [=](FileSnapshot& e) { e.erase(TextFileOf(from)); },
  };
}

// Changes path number `from` to `to` in the area records and in the word at 20 of each file
// header. A free area's own record is still renumbered, since the test for it comes after that
// write.
inline void RenumberPaths(FileSnapshot& e, int from, int to) {
  const size_t areas = Records(e, FilesEzy, 128);
  for (size_t i = 0; i < areas; ++i) {
    std::string area = RecordOf(e, FilesEzy, i, 128);
    if (WordAt(area, 41) == from) PutRecord(e, FilesEzy, i, WithWord(area, 41, uint16_t(to)));
    if (area[0] == 0) continue;  // a free area's list is left alone
    const std::string list = HeaderFileOf(int(i + 1));
    for (size_t j = 0; j < Records(e, list, 128); ++j) {
      std::string h = RecordOf(e, list, j, 128);
      if (WordAt(h, 20) == from) PutRecord(e, list, j, WithWord(h, 20, uint16_t(to)));
    }
  }
}

// The target record gets its new own number at 133: path 3 moved to 9 becomes record 8 holding 9.
// Record 2 is freed last, when nothing refers to number 3 any more.
inline Steps PathMoveSteps(int from, int to) {
  return {
      [=](FileSnapshot& e) {
        PutRecord(e, FilePathEzy, size_t(to - 1),
                  WithWord(RecordOrFree(e, FilePathEzy, from - 1, 256), 133, uint16_t(to)));
      },
      [=](FileSnapshot& e) { RenumberPaths(e, from, to); },
      [=](FileSnapshot& e) { Free(e, FilePathEzy, from - 1, 256); },
  };
}

// Area and path share the number `from` and both take `to`. Unlike PathMoveSteps, only this area's
// list is renumbered; other areas that use path `from` keep that number.
inline Steps AreaWithPathMoveSteps(int from, int to) {
  return {
      [=](FileSnapshot& e) {
        PutRecord(e, FilesEzy, size_t(to - 1), WithWord(RecordOrFree(e, FilesEzy, from - 1, 128), 41, uint16_t(to)));
      },
      [=](FileSnapshot& e) {
        PutRecord(e, FilePathEzy, size_t(to - 1),
                  WithWord(RecordOrFree(e, FilePathEzy, from - 1, 256), 133, uint16_t(to)));
      },
      [=](FileSnapshot& e) {
        // The list is rebuilt from whole records, so a half header at its end is not carried over,
        // and a missing list gives an empty target.
        std::string headers;
        for (size_t j = 0; j < Records(e, HeaderFileOf(from), 128); ++j)
          headers += WithWord(RecordOf(e, HeaderFileOf(from), j, 128), 20, uint16_t(to));
        e[HeaderFileOf(to)] = headers;
      },
      [=](FileSnapshot& e) { CopyFile(e, TextFileOf(from), TextFileOf(to)); },
      [=](FileSnapshot& e) { Free(e, FilesEzy, from - 1, 128); },
      [=](FileSnapshot& e) { Free(e, FilePathEzy, from - 1, 256); },
      [=](FileSnapshot& e) { e.erase(HeaderFileOf(from)); },
      [=](FileSnapshot& e) { e.erase(TextFileOf(from)); },
  };
}

// Groups count from 0, so `from` and `to` are record indexes without the -1 used for areas and
// paths.
inline Steps GroupMoveSteps(int from, int to) {
  return {
      [=](FileSnapshot& e) { PutRecord(e, "FILEGRP.EZY", size_t(to), RecordOrFree(e, "FILEGRP.EZY", from, 48)); },
      [=](FileSnapshot& e) { Free(e, "FILEGRP.EZY", from, 48); },
      [=](FileSnapshot& e) {
        for (size_t i = 0; i < Records(e, FilesEzy, 128); ++i) {
          std::string area = RecordOf(e, FilesEzy, i, 128);
          // Bytes 34 to 37 each hold a group number and are compared separately, so an area naming
          // the group twice is changed in both places.
          for (size_t g = 34; g < 38; ++g)
            if (uint8_t(area[g]) == from) area[g] = char(to);
          PutRecord(e, FilesEzy, i, area);
        }
      },
  };
}

// File j of area a appended to area b's list with its text and one 0 byte.
inline Steps FileMoveSteps(int a, int j, int b) {
  // Reads the source header anew in each step; `j` counts from 0, the areas from 1.
  auto header = [=](const FileSnapshot& e) { return RecordOf(e, HeaderFileOf(a), size_t(j), 128); };
  // Shared by the first two steps: the text step stores where the moved text starts, the header
  // step writes it into the new record. Captured by value, each step would have its own copy.
  auto textEnd = std::make_shared<uint32_t>(0);
  return {
      [=](FileSnapshot& e) {
        const std::string h = header(e);
        // The offset is stored low byte first: bytes 10 02 00 00 (hex) give 0x210, or 528. The
        // uint8_t casts keep bytes from 0x80 up from becoming negative.
        const uint32_t offset =
            uint32_t(uint8_t(h[0]) | (uint8_t(h[1]) << 8) | (uint8_t(h[2]) << 16) | (uint32_t(uint8_t(h[3])) << 24));
        const uint16_t length = WordAt(h, 4);
        // Text that ends early is filled with zeros to the header's length. An offset beyond the
        // end of the text makes substr throw.
        std::string text = e[TextFileOf(a)].substr(offset, length);
        text.resize(length, '\0');
        std::string& target = e[TextFileOf(b)];
        *textEnd = uint32_t(target.size());
        target += text + std::string(1, '\0');
      },
      [=](FileSnapshot& e) {
        std::string moved = header(e);
        // Only the offset changes, written low byte first; the length at 4 and all other fields go
        // along as they are.
        for (int k = 0; k < 4; ++k) moved[size_t(k)] = char((*textEnd >> (8 * k)) & 0xFF);
        PutRecord(e, HeaderFileOf(b), Records(e, HeaderFileOf(b), 128), moved);
      },
      [=](FileSnapshot& e) {
        // The source record stays in its list with bit 0x20 of byte 6 set, and its text is not
        // removed.
        const std::string h = header(e);
        PutRecord(e, HeaderFileOf(a), size_t(j), WithByte(h, 6, uint8_t(h[6] | 0x20)));
      },
  };
}

// These wrappers run a whole move at once; the Steps functions serve where moves are joined or
// applied step by step.
inline void AreaMove(FileSnapshot& e, int from, int to) { Apply(e, AreaMoveSteps(from, to)); }
inline void PathMove(FileSnapshot& e, int from, int to) { Apply(e, PathMoveSteps(from, to)); }
inline void AreaWithPathMove(FileSnapshot& e, int from, int to) { Apply(e, AreaWithPathMoveSteps(from, to)); }
inline void GroupMove(FileSnapshot& e, int from, int to) { Apply(e, GroupMoveSteps(from, to)); }
inline void FileMove(FileSnapshot& e, int a, int j, int b) { Apply(e, FileMoveSteps(a, j, b)); }

}  // namespace move_model
