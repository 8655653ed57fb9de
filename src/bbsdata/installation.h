// The installation state: found at start-up, read-only afterwards.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include "dos/short_string.h"

constexpr size_t ConfigRecordSize = 6144;
constexpr size_t ConstantRecordSize = 1609;

extern ShortString SystemPath;  // absolute, upper case, ends with "\"
extern uint8_t NodeNumber;
extern std::array<uint8_t, ConfigRecordSize> ConfigRecord;
extern std::array<uint8_t, ConstantRecordSize> ConstantRecord;
extern bool PloverPresent;
extern bool EzyGammaPresent;
extern ShortString ProgramDir;  // with trailing "\", at most 79 characters

// The command line (without the program name), as the DOS program saw it.
extern std::vector<std::string> CommandLine;

// Fields of the two records the program uses directly.
ShortString MessageBasePath();
ShortString FileBasePath();
ShortString UserBasePath();
uint16_t MessageAreaCount();
uint16_t FileAreaCount();

void ResetInstallationState();
