// Duplicates by name: the entries of the whole file base whose file names are
// equal without regard to letter case and that stand in more than one place
// (two areas, or twice in one area), gathered in one pass over the base.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <type_traits>
#include <vector>

#include "bbsdata/records.h"
#include "tools/found_file.h"

class NameDuplicates {
 public:
  // A name hash in place of the program's own: tests give one that makes names collide.
  using NameHash = uint32_t (*)(std::string_view name);
  explicit NameDuplicates(NameHash hash = nullptr);

  // Entries come in file-base order. Deleted entries and entries without a
  // name are left out.
  void Add(const FileHeaderRecord& header, uint16_t area, uint32_t index);
  // Forms the groups; no Add after it. Equal hashes are confirmed by the names.
  void Finish();

  size_t GroupCount() const { return groupStarts_.size(); }
  size_t FileCount() const { return members_.size(); }
  // The groups in file-base order of their first entries, each group's
  // entries next to each other in file-base order: visit(file, group number
  // from 1, the group's size, whether it is the group's first entry). A
  // visit that returns false ends the walk (a list that keeps the first few).
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    for (size_t g = 0; g < groupStarts_.size(); ++g) {
      const size_t at = groupStarts_[g];
      const size_t end = g + 1 < groupStarts_.size() ? groupStarts_[g + 1] : members_.size();
      for (size_t i = at; i < end; ++i) {
        // The entries of a group lie all over the base: fetch ahead.
        if (i + 16 < members_.size()) __builtin_prefetch(&File(members_[i + 16]));
        if constexpr (std::is_same_v<decltype(visit(File(0), 0u, 0u, true)), bool>) {
          if (!visit(File(members_[i]), uint32_t(g + 1), uint32_t(end - at), i == at)) return;
        } else {
          visit(File(members_[i]), uint32_t(g + 1), uint32_t(end - at), i == at);
        }
      }
    }
  }

 private:
  static constexpr unsigned ChunkBits = 16;  // 64K entries, 1.8 MB a chunk: no doubling of a huge array
  const FoundFile& File(uint32_t ordinal) const {
    return chunks_[ordinal >> ChunkBits][ordinal & ((1u << ChunkBits) - 1)];
  }

  NameHash hash_;
  std::vector<std::unique_ptr<FoundFile[]>> chunks_;
  std::vector<uint32_t> hashes_;  // of each entry's name, taken while it is at hand
  uint32_t count_ = 0;
  // After Finish: the entries of the groups, group after group, and where each group starts.
  std::vector<uint32_t> members_;
  std::vector<uint32_t> groupStarts_;
};
