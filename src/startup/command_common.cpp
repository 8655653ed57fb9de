// The commands' common parts: discovery, messages, progress.
#include "startup/command_common.h"
#include "startup/exit_lines.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "bbsdata/installation.h"
#include "journal/undo_journal.h"
#include "terminal/cp437.h"
#include "terminal/terminal.h"
#include "startup/discovery.h"

void Complain(std::FILE* err, const char* command, const std::string& text) {
  std::fprintf(err, "vardo%s%s: %s\n", *command ? " " : "", command, Cp437ToUtf8(text).c_str());
}

bool ParseWaitSeconds(const std::string& text, double& seconds) {
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (!end || *end != '\0' || !std::isfinite(value) || value < 0) return false;
  seconds = value;
  return true;
}

void WaitForLockOnStderr(std::FILE* err, const char* command, double seconds) {
  const std::string name = command;
  auto since = std::make_shared<std::chrono::steady_clock::time_point>();
  SetInstallationLockWait([err, name, seconds, since](const std::string& why, bool first) {
    if (why.empty()) return true;
    if (first) {
      *since = std::chrono::steady_clock::now();
      Complain(err, name.c_str(), why);
    }
    return seconds < 0 || std::chrono::duration<double>(std::chrono::steady_clock::now() - *since).count() < seconds;
  });
}

bool IsNodeArgument(const std::string& a) {
  // Only the first two characters count, so "-N", "-n5" and "/N12" all pass; the number itself is
  // judged later by discovery.
  return a.size() >= 2 && (a[0] == '-' || a[0] == '/') && (a[1] == 'N' || a[1] == 'n');
}

namespace {

// -N<node> (or /N<node>) with a node number the BBS can have. The program
// clamps whatever it is given, as its DOS forerunner did; a job that names a
// node names it on purpose, and a slip must not read another node's CONFIG.
bool NodeNumberValid(const std::string& a) {
  std::string digits = a.substr(2);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
  return !digits.empty() && digits.size() <= 3 && std::stoi(digits) <= 250;
}

}  // namespace

bool DiscoverForCommand(const char* command, const std::vector<std::string>& passOn, std::FILE* err) {
  for (const std::string& a : passOn)
    if (IsNodeArgument(a) && !NodeNumberValid(a)) {
      Complain(err, command, a + ": not a node number (1 to 250)");
      return false;
    }
  CommandLine = passOn;
  const size_t linesBefore = ExitLines().size();
  // A nightly job that waits for a node's lock says so in its log.
  SetLockedFileNotice([&](const std::string& text) {
    Complain(err, command, text);
    std::fflush(err);
  });
  struct Restore {
    ~Restore() { SetLockedFileNotice(nullptr); }
  } restore;
  DiscoverInstallation();
  // Discovery tells of an installation it could not find in its lines.
  if (ExitLines().size() == linesBefore) return true;
  for (size_t i = linesBefore; i < ExitLines().size(); ++i) Complain(err, command, ExitLines()[i]);
  Complain(err, command, "no installation to look at in " + SystemPath);
  return false;
}

ProgressLine::ProgressLine(std::FILE* e, const char* c) : err(e), command(c), shown(isatty(fileno(e)) == 1) {}

void ProgressLine::operator()(const std::string& text) {
  if (!shown) return;
  const auto now = std::chrono::steady_clock::now();
  // A text that comes too early is dropped, not kept for later, so the line may lag behind the
  // last call.
  if (now - last < std::chrono::milliseconds(50)) return;
  last = now;
  std::fprintf(err, "\rvardo %s: %s ", command.c_str(), text.c_str());
  std::fflush(err);
  wiped = false;
}

void ProgressLine::Wipe() {
  if (!shown || wiped) return;
  std::fprintf(err, "\r%70s\r", "");
  std::fflush(err);
  wiped = true;
}
