// What the fuzz targets share: the way a broken promise is reported (libFuzzer
// keeps the input that caused the abort) and readable dumps of byte strings.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Prints what was expected and the detail, then aborts.
[[noreturn]] void FuzzFailure(const char* file, int line, const char* condition, const std::string& detail);

// Bytes as C-style escapes ("\x1b[A"), for the report of a failure.
std::string Escaped(std::string_view bytes);

#define FUZZ_CHECK(condition, detail)                                        \
  do {                                                                       \
    if (!(condition)) FuzzFailure(__FILE__, __LINE__, #condition, (detail)); \
  } while (0)
