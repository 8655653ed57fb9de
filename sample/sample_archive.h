// Archives for the sample installation and the tests: a few named members
// packed in memory through the archive library's writer.
#pragma once
#include <string>
#include <vector>

struct SampleArchiveMember {
  std::string name;
  std::string bytes;
};

enum class SampleArchiveFormat { Zip, SevenZip };

// The archive's bytes; with a passphrase (ZIP only) its members are
// encrypted. Throws SampleError when the library refuses.
std::string SampleArchive(const std::vector<SampleArchiveMember>& members,
                          SampleArchiveFormat format = SampleArchiveFormat::Zip, const std::string& passphrase = "");
