// DOS error numbers and the one way an unhandled file error leaves the program.
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

namespace DosErr {
constexpr int None = 0;
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int TooManyOpenFiles = 4;
constexpr int AccessDenied = 5;
constexpr int NoMoreFiles = 18;  // a directory search has no further match
constexpr int ReadFault = 100;   // short read or read failure
constexpr int WriteFault = 101;  // short write, disk full, write failure
constexpr int FileNotOpen = 103;
}  // namespace DosErr

// Thrown for every file error that the program does not handle itself.
// main() catches it, restores the terminal, prints
// "RuNTiMe eRRoR <code> <operation> <dos file name>" and exits with the code.
// The two quiet exits with code 0 travel the same way (quietExit set).
struct RunTimeError : std::runtime_error {
  int code;
  std::string operation;   // what failed: "opening", "reading", "writing", ...
  std::string dosName;     // the DOS file name it failed on
  bool quietExit = false;  // exit code 0 after a message of the program's own
  std::string message;     // for quiet exits: the line to print
  RunTimeError(int c, std::string op, std::string name);
};

[[noreturn]] void ThrowRunTimeError(int code, const std::string& operation, const std::string& dosName);
// Ends the program with exit code 0 after printing `line` (missing .DAT file, MODEM file).
[[noreturn]] void ThrowQuietExit(const std::string& line);

// Maps an errno value from a host call to the DOS number for the operation kind.
enum class DosOp { Open, Read, Write, Other };
int DosErrorFromErrno(int err, DosOp op);

// The text main() prints for an error.
std::string RunTimeErrorLine(const RunTimeError& e);
