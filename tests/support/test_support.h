// Small helpers the tests share: temporary directories and host files, a
// temporary drive C:, readers of the screen and of command output.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "terminal/video.h"

// Where the tests keep their temporary files: $VARDO_TEST_TMPDIR, else /tmp.
std::string TempRoot();
// A new empty directory there; the caller removes it with RemoveTree.
std::string MakeTempDir();
// Removes a directory tree (or a file); missing paths are fine.
void RemoveTree(const std::string& hostPath);
// Writes `bytes` to a host file, creating or emptying it.
void WriteHostFile(const std::string& hostPath, const std::string& bytes);
// The whole content of a host file ("" when it cannot be read).
std::string ReadHostFile(const std::string& hostPath);
// Creates a directory and any missing directories above it.
void MakeHostDirs(const std::string& hostPath);
// Copies a directory tree of directories and regular files to `to` (which
// must not exist), with their modes; the holes of sparse files stay holes.
void CopyTree(const std::string& from, const std::string& to);
// The XDG_STATE_HOME every test process gets (its journals live there).
std::string TestStateHome();

// A fixture whose drive C: (VARDO_DRIVE_C) is a new temporary directory,
// `root`, for each test; afterwards the drive is unmapped and the directory
// removed. Host(rel) names a file in it.
class DriveCTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Host(const std::string& rel) const { return root + "/" + rel; }
  std::string root;
};

// What video memory shows: `length` characters from column x of row y; the
// characters of row y from x1 to x2; one cell's character and attribute;
// whether every cell of a run has the attribute.
std::string Text(int x, int y, int length);
std::string Row(int y, int x1 = 1, int x2 = ScreenCols);
uint8_t Glyph(int x, int y);
uint8_t Attr(int x, int y);
bool RunHasAttr(int x, int y, int length, uint8_t attr);

// A command's output: its lines (without their line feeds), and one line's
// tab-separated fields.
std::vector<std::string> Lines(const std::string& text);
std::vector<std::string> Fields(const std::string& line);

// The directory of the test program, where the build put the program's
// field-description files.
std::string BuildDir();
// Start-up as the program does it on the installation in `dir` (EZY), up to
// the moment the main menu calls a manager: every global reset, PLOVER set or
// unset, discovery, the program taken to lie in `programDir`, the title
// screen shown and the status area cleared.
void StartProgramOn(const std::string& dir, bool plover, const std::string& programDir);

// Keys in steps: the first are pushed at once, each later step runs when the
// program has used up the keys before (it looks at the screen or changes the
// files "while the operator reads") and gives the next keys; a step with no
// keys hands straight on to the next.
void ScriptKeys(const std::string& first, std::vector<std::function<std::string()>> steps);

// The whole program on the installation in `dir` (EZY) with the headless
// screen, on keys in steps as ScriptKeys takes them: its exit code, or -1
// when it still waited for a key after the last one.
int RunProgramOn(const std::string& dir, const std::string& keys, std::vector<std::function<std::string()>> steps = {});

// A command (`vardo check`, `find`, `duplicates`) run in this process on the
// installation in `dir`: its exit status, standard output and error. With
// `out` given, the standard output goes there (a full disk, a closed pipe)
// and is not read back; the caller closes it.
struct CommandOutcome {
  int status;
  std::string out, err;
};
using CommandEntry = int (*)(const std::vector<std::string>& args, std::FILE* out, std::FILE* err);
CommandOutcome RunCommandOn(const std::string& dir, CommandEntry run, const std::vector<std::string>& args,
                            std::FILE* out = nullptr);
