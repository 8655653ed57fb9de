// Names of the per-area file lists and message headers.
#include "bbsdata/file_names.h"

#include "dos/text_helpers.h"
#include "bbsdata/installation.h"

namespace {

// The area number picks the directory in hundreds: AREA1 holds 1..100.
// Computed in 16 bits as the stored area numbers are words, so area 0
// wraps to AREA656 rather than dividing a negative number.
ShortString AreaFileName(const ShortString& base, const char* kindPrefix, uint16_t n, uint8_t part) {
  const char letter = part == 1 ? 'H' : 'T';
  const uint16_t k = uint16_t(uint16_t(n - 1) / 100 + 1);
  ShortString name = base;
  name += "AREA";
  name += NumberText(k);
  name += kindPrefix;
  name += letter;
  name += ZeroFillMin(n, 5);
  name += ".BBS";
  return Capped(name);
}

}  // namespace

ShortString FileListFileName(uint16_t n, uint8_t part) { return AreaFileName(FileBasePath(), "\\FL", n, part); }

ShortString MessageHeaderFileName(uint16_t n, uint8_t part) { return AreaFileName(MessageBasePath(), "\\M", n, part); }
