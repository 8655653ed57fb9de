// Names of the per-area files and the whole-file helpers.
#pragma once
#include <cstdint>
#include "dos/short_string.h"

ShortString FileListFileName(uint16_t n, uint8_t part);       // part 1 header, else text
ShortString MessageHeaderFileName(uint16_t n, uint8_t part);  // part 1 header, else text
