// DOS error numbers from host errors, and the run-time error that ends the program.
#include "dos/dos_error.h"

#include <cerrno>
#include <utility>

namespace {

std::string LineFor(int code, const std::string& op, const std::string& name) {
  std::string line = "RuNTiMe eRRoR " + std::to_string(code);
  if (!op.empty()) line += " " + op;
  if (!name.empty()) line += " " + name;
  return line;
}

}  // namespace

RunTimeError::RunTimeError(int c, std::string op, std::string name)
    : std::runtime_error(LineFor(c, op, name)), code(c), operation(std::move(op)), dosName(std::move(name)) {}

void ThrowRunTimeError(int code, const std::string& operation, const std::string& dosName) {
  throw RunTimeError(code, operation, dosName);
}

void ThrowQuietExit(const std::string& line) {
  RunTimeError e(0, "", "");
  e.quietExit = true;
  e.message = line;
  throw e;  // NOLINT(misc-throw-by-value-catch-by-reference): a copy of the local, thrown by value
}

int DosErrorFromErrno(int err, DosOp op) {
  // A full disk is a write fault whatever the call was.
  if (err == ENOSPC || err == EDQUOT || err == EFBIG) return DosErr::WriteFault;
  if (op == DosOp::Read) return DosErr::ReadFault;
  if (op == DosOp::Write) return err == EBADF ? DosErr::AccessDenied : DosErr::WriteFault;
  switch (err) {
    case 0: return DosErr::None;
    case ENOENT: return DosErr::FileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return DosErr::PathNotFound;
    case EMFILE:
    case ENFILE: return DosErr::TooManyOpenFiles;
    case EBADF: return DosErr::FileNotOpen;
    default: return DosErr::AccessDenied;  // EACCES, EPERM, EISDIR, EROFS and the rest
  }
}

std::string RunTimeErrorLine(const RunTimeError& e) {
  if (e.quietExit) return e.message;
  return LineFor(e.code, e.operation, e.dosName);
}
