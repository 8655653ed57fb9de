// `vardo log` and `vardo undo` on a sample installation: the journal's
// operations with their states after a fix, its undo and an interrupted
// operation; the undo as U makes it, and its refusals (no terminal without
// --yes, read-only mode, an entry the journal will not undo), each leaving
// every file as it was. The question on a terminal is tested in
// tests/terminal/undo_command.sh.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "journal/journal_change_hook.h"
#include "journal/journal_format.h"
#include "journal/undo_journal.h"
#include "journal_run.h"
#include "move_model.h"
#include "startup/check_command.h"
#include "startup/global_state.h"
#include "startup/log_command.h"
#include "startup/undo_command.h"
#include "tools/file_base_fixes.h"

namespace {

using namespace transfer_test;
using JournalCommandTest = journal_run::JournalRunTest;

// Standard input from /dev/null while it lives: a test run from a terminal
// must not meet the question.
struct NoTerminal {
  int saved = dup(STDIN_FILENO);
  NoTerminal() {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, STDIN_FILENO);
    close(null);
  }
  ~NoTerminal() {
    dup2(saved, STDIN_FILENO);
    close(saved);
  }
};

// The log with each time of the ISO 8601 form replaced by "T" (a time of
// another form stays and fails the comparison).
std::string TimesChecked(const std::string& log) {
  static const std::string form = "0000-00-00T00:00:00+00:00";  // 0 a digit, + either sign
  const auto at = [&](size_t i) {
    for (size_t k = 0; k < form.size(); ++k) {
      const char c = log[i + k];
      const bool ok = form[k] == '0' ? c >= '0' && c <= '9' : form[k] == '+' ? c == '+' || c == '-' : c == form[k];
      if (!ok) return false;
    }
    return true;
  };
  std::string out;
  for (size_t i = 0; i < log.size();) {
    if (i + form.size() <= log.size() && at(i)) {
      out += 'T';
      i += form.size();
    } else {
      out += log[i++];
    }
  }
  return out;
}

// The check marking the missing files offline in a child, killed just before
// its tenth change: the journal holds an interrupted operation.
bool InterruptedFix(const std::string& dir) {
  const pid_t pid = fork();
  if (pid == 0) {
    static int left = 10;
    ResetGlobalState();
    setenv("EZY", dir.c_str(), 1);
    JournalChangeHook = [] {
      if (--left == 0) raise(SIGKILL);
    };
    std::FILE* null = std::fopen("/dev/null", "w");
    RunCheckCommand({"--mark-offline"}, null, null);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

size_t MissingCount(const std::string& findings) {
  size_t count = 0;
  for (size_t at = 0; (at = findings.find("MISSING\t", at)) != std::string::npos; ++at)
    if (at == 0 || findings[at - 1] == '\n') ++count;
  return count;
}
// The title of the check's fix for the MISSING findings of `findings`.
std::string MarkOfflineTitle(const std::string& findings) {
  return "CHECK: " + FixTitle(CheckFix::MarkOffline, MissingCount(findings));
}

TEST_F(JournalCommandTest, TheLogShowsAFixItsUndoAndAnInterruptedOperationAndUndoRollsThemBack) {
  FreshInstall();
  CommandOutcome log = RunCommandOn(dir, RunLogCommand, {});
  EXPECT_EQ(log.status, 0);
  EXPECT_EQ(log.out, "");
  EXPECT_EQ(log.err, "vardo log: the journal is empty (" + JournalDirectory() + ")\n");

  const CommandOutcome check = RunCommandOn(dir, RunCheckCommand, {"--mark-offline"});
  ASSERT_EQ(check.status, 1);
  const std::string title = MarkOfflineTitle(check.out), count = std::to_string(MissingCount(check.out));
  const CommandOutcome undo = RunCommandOn(dir, RunUndoCommand, {"--yes"});
  EXPECT_EQ(undo.status, 0);
  EXPECT_EQ(undo.err, "vardo undo: undone: " + title + "\n");
  EXPECT_EQ(undo.out, "");
  ExpectFiles(before);
  ASSERT_TRUE(InterruptedFix(dir));

  log = RunCommandOn(dir, RunLogCommand, {"--json"});
  EXPECT_EQ(log.status, 0);
  EXPECT_EQ(log.err, "");
  EXPECT_EQ(TimesChecked(log.out), "{\"number\":3,\"time\":\"T\",\"title\":\"" + title + "\",\"changes\":" + count +
                                       ",\"state\":\"interrupted\"}\n"
                                       "{\"number\":2,\"time\":\"T\",\"title\":\"undo " +
                                       title + "\",\"changes\":" + count +
                                       ",\"state\":\"done\"}\n"
                                       "{\"number\":1,\"time\":\"T\",\"title\":\"" +
                                       title + "\",\"changes\":" + count + ",\"state\":\"undone\"}\n");
  log = RunCommandOn(dir, RunLogCommand, {});
  EXPECT_EQ(TimesChecked(log.out), "3\tT\t" + title + "\t" + count + "\tinterrupted\n" + "2\tT\tundo " + title + "\t" +
                                       count + "\tdone\n" + "1\tT\t" + title + "\t" + count + "\tundone\n");

  // The interrupted fix is the newest operation not yet undone: rolled back.
  EXPECT_EQ(RunCommandOn(dir, RunUndoCommand, {"--yes"}).status, 0);
  ExpectFiles(before);
  const CommandOutcome nothing = RunCommandOn(dir, RunUndoCommand, {"--yes"});
  EXPECT_EQ(nothing.status, 1);
  EXPECT_EQ(nothing.err, "vardo undo: nothing to undo\n");
}

TEST_F(JournalCommandTest, UndoRefusesWithoutATerminalInReadOnlyModeAndAForeignEntry) {
  FreshInstall();
  const CommandOutcome check = RunCommandOn(dir, RunCheckCommand, {"--mark-offline"});
  ASSERT_EQ(check.status, 1);
  const std::string title = MarkOfflineTitle(check.out);
  const FileSnapshot fixed = TakeSnapshot(dir);
  {
    const NoTerminal noTerminal;
    const CommandOutcome asked = RunCommandOn(dir, RunUndoCommand, {});
    EXPECT_EQ(asked.status, 2);
    EXPECT_EQ(asked.err, "vardo undo: not undone: " + title + " (no terminal to ask; --yes undoes it)\n");
  }
  // Read-only mode as the program reads it, from its own command line.
  const std::string run = "EZY='" + dir + "' '" + BuildDir() + "/vardo' undo --read-only --yes 2>'" + dir + "/err'";
  const int status = std::system(run.c_str());
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
  EXPECT_EQ(ReadHostFile(dir + "/err"), "vardo undo: read-only mode\n");
  RemoveTree(dir + "/err");
  EXPECT_EQ(SnapshotDifference(fixed, TakeSnapshot(dir)), "");

  // Another VARDO writing (the test holds the installation's lock): the undo
  // waits as long as --wait says, then gives up; the log does not wait.
  {
    SetJournalInstallation(dir);
    const int lock = open((JournalDirectory() + "/lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(lock, 0);
    ASSERT_EQ(flock(lock, LOCK_EX), 0);
    const CommandOutcome waited = RunCommandOn(dir, RunUndoCommand, {"--yes", "--wait", "0.2"});
    EXPECT_EQ(waited.status, 2);
    EXPECT_EQ(waited.err.rfind("vardo undo: waiting for another VARDO", 0), 0) << waited.err;
    EXPECT_NE(waited.err.find("\nvardo undo: nothing changed: "), std::string::npos) << waited.err;
    EXPECT_EQ(RunCommandOn(dir, RunLogCommand, {}).status, 0);
    EXPECT_EQ(RunCommandOn(dir, RunUndoCommand, {"--wait", "soon"}).status, 2);
    close(lock);
  }
  EXPECT_EQ(SnapshotDifference(fixed, TakeSnapshot(dir)), "");

  // A newer entry made for another installation is named, not undone.
  SetJournalInstallation(dir);
  Journal::Record begin, file, write;
  begin.title() = "MOVE AREA #1 to AREA #2";
  begin.installation() = "/srv/another-bbs";
  file.type = Journal::File;
  file.host() = Host(move_model::FilesEzy);
  file.dosName() = SampleDosDirectory(dir) + move_model::FilesEzy;
  write.type = Journal::Write;
  write.oldSize = 128;
  write.before = std::string(128, 'x');
  write.after = Rec(move_model::FilesEzy, 0, 128);
  std::string bytes(Journal::Magic, sizeof Journal::Magic);
  bytes += Journal::EncodeCount(1);
  for (const Journal::Record* r : {&begin, &file, &write}) Journal::Encode(*r, bytes);
  WriteHostFile(JournalDirectory() + "/" + Journal::EntryName(7, "ok"), bytes);
  const std::string reason = "journal entry 7 (MOVE AREA #1 to AREA #2) refused: it belongs to another installation";
  const CommandOutcome refused = RunCommandOn(dir, RunUndoCommand, {"--yes"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_EQ(refused.err, "vardo undo: " + reason + "\n");
  EXPECT_EQ(SnapshotDifference(fixed, TakeSnapshot(dir)), "");
  const std::string log = TimesChecked(RunCommandOn(dir, RunLogCommand, {"--json"}).out);
  EXPECT_EQ(log.substr(0, log.find('\n') + 1),
            "{\"number\":7,\"time\":\"T\",\"title\":\"MOVE AREA #1 to AREA #2\",\"changes\":1,\"state\":\"refused\","
            "\"reason\":\"" +
                reason + "\"}\n");
}

TEST(IsoLocalTime, IsLocalTimeWithTheOffsetOfItsZone) {
  const char* saved = std::getenv("TZ");
  const std::string old = saved ? saved : "";
  for (const auto& [zone, expected] :
       {std::pair{"UTC0", "1970-01-02T10:17:36+00:00"}, std::pair{"IST-5:30", "1970-01-02T15:47:36+05:30"},
        std::pair{"EST5", "1970-01-02T05:17:36-05:00"}}) {
    setenv("TZ", zone, 1);
    tzset();
    EXPECT_EQ(IsoLocalTime(123456), expected) << zone;
  }
  if (saved)
    setenv("TZ", old.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
}

}  // namespace
