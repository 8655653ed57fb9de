// Text, number, bit, conversion, file and date helpers shared by every screen.
#pragma once
#include <cstdint>
#include "dos/short_string.h"

ShortString PadRight(const ShortString& s, uint8_t w);
ShortString PadLeft(const ShortString& s, uint8_t w);
ShortString TrimRight(const ShortString& s);
ShortString WithBackslash(const ShortString& s);
ShortString UpperCase(const ShortString& s);
ShortString LowerCase(const ShortString& s);

ShortString NumberText(int32_t v);
ShortString ZeroFillMin(int32_t v, uint8_t w);
ShortString ZeroFillExact(int32_t v, uint8_t w);
ShortString GroupedNumber(int32_t v);
int32_t TextToNumber(const ShortString& s);
// As TextToNumber, also telling whether s was a complete number.
int32_t TextToNumber(const ShortString& s, bool& valid);
int32_t MinLong(int32_t a, int32_t b);
int32_t MaxLong(int32_t a, int32_t b);

uint8_t TestBit(uint8_t n, uint16_t value);
void SetBit(uint8_t n, bool on, uint8_t& b);

char* ToZeroTerminated(char* dst, const ShortString& s);
// Reads at most `limit` bytes (never past a field's end), stopping at the first 0.
ShortString FromZeroTerminated(const char* p, size_t limit = ShortStringMax);

// Directory search with mask 3Fh: the search's DOS code (0 found, 2 not
// found, 3 directory part missing, or the error that stopped it).
int SearchFile(const ShortString& path);
bool FileExists(const ShortString& path);  // SearchFile(path) == 0

bool UnpackDate(uint16_t d, uint16_t& year, uint16_t& month, uint16_t& day);
