// The test-only failure point of the file layer: counters per operation kind
// and at most one armed fault and one armed crash.
#include "dos/fault_injection.h"

#include <unistd.h>

#include <array>

namespace fault_detail {
bool hooksOn = false;
}

namespace {

std::array<uint64_t, FileOpKinds> counts{};
bool faultArmed = false;
FileFault fault;
bool crashArmed = false;
uint64_t crashAt = 0;
int crashCode = 0;
bool struck = false;
std::string struckName;

size_t Index(FileOp op) { return size_t(op); }

}  // namespace

int fault_detail::Hit(FileOp op, const std::string& dosName) {
  const uint64_t n = ++counts[Index(op)];
  if (crashArmed && op == FileOp::Write && n == crashAt) _exit(crashCode);
  if (!faultArmed || op != fault.op || n < fault.nth || (n > fault.nth && !fault.fromThenOn)) return FaultNone;
  // One failure, unless asked for more: a later retry of the same kind goes through.
  if (!fault.fromThenOn) faultArmed = false;
  struck = true;
  struckName = dosName;
  if (fault.shortCount && (op == FileOp::Read || op == FileOp::Write)) return FaultShortCount;
  return fault.dosError;
}

void ArmFileFault(const FileFault& f) {
  counts.fill(0);
  fault = f;
  faultArmed = true;
  struck = false;
  struckName.clear();
  fault_detail::hooksOn = true;
}

void ArmCrashAtWrite(uint64_t nth, int exitCode) {
  counts.fill(0);
  crashArmed = true;
  crashAt = nth;
  crashCode = exitCode;
  fault_detail::hooksOn = true;
}

void CountFileOps() {
  counts.fill(0);
  fault_detail::hooksOn = true;
}

uint64_t FileOpCount(FileOp op) { return counts[Index(op)]; }

bool FileFaultStruck() { return struck; }

const std::string& FileFaultName() { return struckName; }

void ResetFaultInjection() {
  counts.fill(0);
  faultArmed = false;
  fault = FileFault{};
  crashArmed = false;
  crashAt = 0;
  crashCode = 0;
  struck = false;
  struckName.clear();
  fault_detail::hooksOn = false;
}
