// A failure point in the file layer, for tests only: the Nth operation of a
// kind fails with a chosen DOS error (or, for reads and writes, transfers
// nothing and reports a short count, as a full disk does), or the process
// ends at the Nth write as if the power went. Off unless a test arms it;
// when off, each hook in the file layer costs one test of a flag.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// Rename: a file to be deleted that the watcher of file changes takes away
// instead (moved, or failing that copied).
enum class FileOp : uint8_t { Open, Create, Read, Write, Truncate, Delete, Rename, Search };
constexpr size_t FileOpKinds = 8;

struct FileFault {
  FileOp op = FileOp::Write;
  uint64_t nth = 1;         // 1 = the first operation of that kind after arming
  int dosError = 101;       // the error the operation fails with
  bool shortCount = false;  // reads and writes: transfer nothing, return a short count, no error
  bool fromThenOn = false;  // every operation of the kind from the nth on fails, not the nth alone
};

// What a hook tells the operation to do.
constexpr int FaultNone = 0;
constexpr int FaultShortCount = -1;

namespace fault_detail {
extern bool hooksOn;
int Hit(FileOp op, const std::string& dosName);
}  // namespace fault_detail

// Called by the file layer before each operation on the DOS name it works on
// (the pattern, for a search): FaultNone to go on, FaultShortCount, or the
// DOS error number to fail with.
inline int FileOpFault(FileOp op, const std::string& dosName) {
  return fault_detail::hooksOn ? fault_detail::Hit(op, dosName) : FaultNone;
}

// Arms one fault (replacing an armed one); counting starts with it.
void ArmFileFault(const FileFault& fault);
// Ends the process with _exit(exitCode), without any clean-up, instead of
// performing the nth write from now (for crash tests in a child process).
void ArmCrashAtWrite(uint64_t nth, int exitCode);
// Counts every file operation from now on, without failing any, so a test
// can learn how many writes (or opens, ...) one run makes.
void CountFileOps();
// Operations of a kind since the last CountFileOps, ArmFileFault or ArmCrashAtWrite.
uint64_t FileOpCount(FileOp op);
// Whether the armed fault has struck since it was armed, and the DOS name
// of the operation it struck, so a test can expect the error to name it.
bool FileFaultStruck();
const std::string& FileFaultName();
// Off: nothing armed, nothing counted.
void ResetFaultInjection();
