// The date a file was last written, as DOS gives it: the 16-bit packed date
// of the file lists (the form UnpackDate reads).
#pragma once
#include <cstdint>
#include <string>

// 0 and the packed local date of the file's last change (FFFFh, no date,
// for one outside 1980 to 2107), or the DOS error of a file that cannot be
// reached (2, 3, 5).
int FileWriteDate(const std::string& dosName, uint16_t& packed);
