// The installation state and the configuration fields the program reads.
#include "bbsdata/installation.h"

// Holds the process-wide installation state as globals and decodes fields from the two raw record
// images. The accessors parse the bytes anew on each call, so they follow whatever the arrays hold
// at that moment. While the arrays are zeroed, the paths come back empty and the area counts are
// 0.
ShortString SystemPath;
uint8_t NodeNumber = 1;
std::array<uint8_t, ConfigRecordSize> ConfigRecord{};
std::array<uint8_t, ConstantRecordSize> ConstantRecord{};
bool PloverPresent = false;
bool EzyGammaPresent = false;
ShortString ProgramDir;
std::vector<std::string> CommandLine;

namespace {
// A field takes capacity + 1 bytes: 60 characters at 452 end at 512, just before the field at 513.
ShortString ConfigString(size_t offset, size_t capacity) {
  size_t n = ConfigRecord[offset];
  if (n > capacity) n = capacity;  // never trust a length byte beyond its field
  return ShortString(reinterpret_cast<const char*>(&ConfigRecord[offset + 1]), n);
}
// Low byte first whatever the host's byte order: bytes 44, 1 give 300.
uint16_t ConstantWord(size_t offset) { return uint16_t(ConstantRecord[offset] | (ConstantRecord[offset + 1] << 8)); }
}  // namespace

ShortString MessageBasePath() { return ConfigString(452, 60); }
ShortString FileBasePath() { return ConfigString(513, 60); }
ShortString UserBasePath() { return ConfigString(757, 60); }
uint16_t MessageAreaCount() { return ConstantWord(159); }
uint16_t FileAreaCount() { return ConstantWord(161); }

void ResetInstallationState() {
  SystemPath.clear();
  NodeNumber = 1;
  ConfigRecord.fill(0);
  ConstantRecord.fill(0);
  PloverPresent = false;
  EzyGammaPresent = false;
  ProgramDir.clear();
  CommandLine.clear();
}
