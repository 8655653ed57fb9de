// Start-up, discovery and the main menu, run in-process on the headless screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/dos_error.h"
#include "startup/exit_lines.h"
#include "dos/drives.h"
#include "terminal/key_script.h"
#include "terminal/keyboard.h"
#include "terminal/terminal.h"
#include "terminal/video.h"
#include "sample_writer.h"
#include "startup/discovery.h"
#include "startup/global_state.h"
#include "bbsdata/installation.h"
#include "startup/startup.h"
#include "terminal/mouse_mode.h"
#include "dos/read_only_mode.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

void WriteBytes(const fs::path& p, size_t size, uint8_t fill = 0) {
  MakeHostDirs(p.parent_path().string());
  WriteHostFile(p.string(), std::string(size, char(fill)));
}

// A run in a test leaves globals changed that the next run must not see.
TEST(GlobalState, ResetPutsBackWhatARunChanged) {
  MouseMode = false;
  RememberExitLine("CONFIG.EZY not found");
  ReadOnlyMode = true;
  ResetGlobalState();
  EXPECT_TRUE(MouseMode);
  EXPECT_TRUE(ExitLines().empty());
  EXPECT_FALSE(ReadOnlyMode);
}

class Startup : public ::testing::Test {
 protected:
  fs::path dir;
  void SetUp() override {
    dir = MakeTempDir();
    for (const char* v : {"EZY", "TASK", "PLOVER", "VARDO_DRIVE_D", "VARDO_DRIVE_Z"}) unsetenv(v);
    ResetGlobalState();
    ResetExitLines();
    UseHeadlessBackend();
  }
  void TearDown() override {
    for (const char* v : {"EZY", "TASK", "PLOVER", "VARDO_DRIVE_D", "VARDO_DRIVE_Z"}) unsetenv(v);
    ResetGlobalState();
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
    RemoveTree(dir.string());
  }
  void MinimalInstallation() {
    WriteBytes(dir / "CONFIG.EZY", 6144);
    WriteBytes(dir / "CONSTANT.EZY", 2688);
    setenv("EZY", dir.c_str(), 1);
  }
  // Runs the whole program on a key script; returns the exit code, or -1 when
  // the script ran out while the program still waited for a key.
  int Run(const std::string& keys, std::vector<std::string> args = {}) {
    PushKeys(keys);
    try {
      return RunVardo((dir / "vardo").string(), args);
    } catch (const KeyScriptExhausted&) {
      return -1;
    }
  }
};

TEST_F(Startup, TitleScreenCellForCell) {
  MinimalInstallation();
  ASSERT_EQ(Run(""), -1);
  // Menu box, shadow and pattern.
  EXPECT_EQ(Glyph(2, 3), 0xDA);
  EXPECT_EQ(Glyph(19, 3), 0xC2);
  EXPECT_EQ(Glyph(77, 3), 0xBF);
  EXPECT_EQ(Attr(2, 3), 0x08);
  EXPECT_EQ(Glyph(19, 8), 0xC1);
  EXPECT_EQ(Glyph(78, 4), 0xB2);
  EXPECT_EQ(Attr(78, 4), 0x70);
  EXPECT_EQ(Glyph(4, 9), 0xB2);
  EXPECT_EQ(Glyph(3, 9), 0xB0);
  EXPECT_EQ(Glyph(80, 5), 0xB0);
  EXPECT_EQ(Row(2), std::string(80, char(0xB0)));
  EXPECT_EQ(Attr(1, 24), 0x70);
  // Pane frames.
  EXPECT_EQ(Glyph(1, 11), 0xDA);
  EXPECT_EQ(Glyph(40, 11), 0xDC);
  EXPECT_EQ(Glyph(41, 11), 0xDC);
  EXPECT_EQ(Glyph(80, 11), 0xBF);
  EXPECT_EQ(Glyph(40, 15), 0xDE);
  EXPECT_EQ(Glyph(41, 15), 0xDD);
  EXPECT_EQ(Attr(42, 15), 0x0F);
  EXPECT_EQ(Glyph(40, 22), 0xDF);
  EXPECT_EQ(Glyph(80, 22), 0xD9);
  EXPECT_EQ(Glyph(3, 23), 0xB2);
  EXPECT_EQ(Glyph(2, 23), 0xB0);
  // Title line names the program.
  EXPECT_NE(Row(1).find("VARDO"), std::string::npos);
  // Key legend text and colours.
  EXPECT_EQ(Row(25),
            "F1 HELP F5 COPY F6 MOVE F8 DEL F10 QUIT\xB3"
            "E EDiT\xB3USE CURSOR/TAB/POS/END/SPACE/PAGE");
  EXPECT_EQ(Attr(1, 25), 0x70);   // "F1 "
  EXPECT_EQ(Attr(4, 25), 0x78);   // "HELP"
  EXPECT_EQ(Attr(40, 25), 0x70);  // the bar before E
  EXPECT_EQ(Attr(43, 25), 0x78);  // "EDiT"
  EXPECT_EQ(Attr(47, 25), 0x70);  // the bar before USE
  EXPECT_EQ(Attr(48, 25), 0x78);  // "USE "
  EXPECT_EQ(Attr(52, 25), 0x70);  // "CURSOR"
  EXPECT_EQ(Attr(58, 25), 0x78);  // "/"
  // Menu items, the first highlighted; status lines in dark grey.
  EXPECT_EQ(Row(4, 3, 18), "  FILE-MANAGER  ");
  EXPECT_EQ(Attr(3, 4), 0x70);
  EXPECT_EQ(Row(5, 3, 18), "MESSAGE-MANAGER ");
  EXPECT_EQ(Attr(3, 5), 0x07);
  EXPECT_EQ(Row(4, 20, 54), "\xFE extended.version v0.07 on Node #1");
  EXPECT_EQ(Attr(20, 4), 0x08);
  EXPECT_EQ(Row(5, 20, 61), "\xFE Plover not found ([PV support] disabled)");
  EXPECT_EQ(Row(6, 20, 40), "\xFE EZYGAMMA not found ");
  EXPECT_EQ(Row(7, 20, 35), "\xFE OS/2 not found");
  EXPECT_FALSE(Crt.cursorVisible);
}

TEST_F(Startup, MenuMovesWithoutWrapping) {
  MinimalInstallation();
  struct Case {
    std::string keys;
    int selected;
  };
  const Case cases[] = {
      {"", 0},
      {std::string("\0H", 2), 0},               // Up on the first item
      {std::string("\0P", 2), 1},               // Down
      {"p", 1},                                 // p like Down
      {std::string("\0P\0P\0P\0P\0P", 10), 3},  // Down on the last item
      {std::string("\0P\0Ph", 5), 1},           // h like Up
      {std::string("\0P\r", 3), 1},             // MESSAGE-MANAGER without file groups returns at once
  };
  for (const Case& c : cases) {
    ResetGlobalState();
    ASSERT_EQ(Run(c.keys), -1);
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(Attr(3, 4 + i), i == c.selected ? 0x70 : 0x07) << "keys " << c.keys.size() << " item " << i;
  }
}

TEST_F(Startup, EnterRepaintsTheTitleScreen) {
  MinimalInstallation();
  // Into the tools and straight back out.
  ASSERT_EQ(Run(std::string("\0P\0P\0P\r\x1b", 8)), -1);
  EXPECT_EQ(Row(7, 3, 18), "  FIXING-TOOLS  ");
  EXPECT_EQ(Attr(3, 7), 0x70);
  EXPECT_EQ(Row(4, 20, 54), "\xFE extended.version v0.07 on Node #1");
  EXPECT_EQ(Attr(20, 11), 0x08);
}

TEST_F(Startup, LeavingEndsWithCodeZeroAndAPlainScreen) {
  MinimalInstallation();
  const std::string ways[] = {"\x1b", std::string("\0D", 2), "d", "D", std::string("\0P\0P\x1b", 5)};
  for (const std::string& keys : ways) {
    ResetGlobalState();
    EXPECT_EQ(Run(keys), 0);
    EXPECT_TRUE(Crt.cursorVisible);
    EXPECT_NE(Row(1).find("v0.07"), std::string::npos);  // the closing line
    EXPECT_EQ(Attr(1, 10), 0x07);
    EXPECT_EQ(Glyph(1, 10), ' ');
  }
  EXPECT_NE(std::string(ClosingLine).find("v0.07"), std::string::npos);
}

TEST_F(Startup, StatusLinesFollowTheInstallation) {
  WriteSampleInstallation(dir.string(), SampleOptions{});
  setenv("EZY", dir.c_str(), 1);
  setenv("PLOVER", "1", 1);
  setenv("TASK", "7", 1);
  ASSERT_EQ(Run(""), -1);
  EXPECT_EQ(Row(4, 20, 54), "\xFE extended.version v0.07 on Node #7");
  EXPECT_EQ(Row(5, 20, 33), "\xFE Plover found");
  EXPECT_EQ(Row(6, 20, 52), "\xFE EZYGAMMA detected [filegrp.ezy]");
  EXPECT_TRUE(PloverPresent);
  EXPECT_TRUE(EzyGammaPresent);
  EXPECT_GT(FileAreaCount(), 100);
  EXPECT_FALSE(FileBasePath().empty());
}

TEST_F(Startup, EmptyPloverMeansAbsent) {
  MinimalInstallation();
  setenv("PLOVER", "", 1);
  ASSERT_EQ(Run(""), -1);
  EXPECT_FALSE(PloverPresent);
}

TEST_F(Startup, NodeRules) {
  const std::pair<const char*, int> taskCases[] = {
      {"5", 5}, {"0", 1}, {"abc", 1}, {"256", 1}, {"251", 250}, {"255", 250}, {"300", 44}, {"-1", 250}, {"", 1},
  };
  MinimalInstallation();
  for (const auto& [task, node] : taskCases) {
    ResetGlobalState();
    setenv("TASK", task, 1);
    DiscoverInstallation();
    EXPECT_EQ(NodeNumber, node) << "TASK=" << task;
  }
  ResetGlobalState();
  setenv("TASK", "3", 1);
  CommandLine = {"-N12"};
  DiscoverInstallation();
  EXPECT_EQ(NodeNumber, 12);
  CommandLine = {"/N12"};  // not seen by discovery
  DiscoverInstallation();
  EXPECT_EQ(NodeNumber, 3);

  const std::pair<const char*, int> paramCases[] = {
      {"/N7", 7}, {"-n7", 7}, {"-N7", 7}, {"/N", 0}, {"/Nx", 0}, {"/N300", 44}, {"/X5", 3}, {"N5", 3},
  };
  for (const auto& [param, node] : paramCases) {
    NodeNumber = 3;
    CommandLine = {param};
    ParseCommandLine();
    EXPECT_EQ(NodeNumber, node) << param;
  }
}

TEST_F(Startup, SystemPathFromEzy) {
  fs::create_directories(dir / "bbs");
  setenv("VARDO_DRIVE_D", dir.c_str(), 1);
  ResetDriveMappings();
  for (const char* ezy : {"d:\\bbs", "D:\\BBS\\", "d:/bbs/", "D:\\BBS\\.\\X\\.."}) {
    setenv("EZY", ezy, 1);
    DiscoverInstallation();
    EXPECT_EQ(SystemPath, "D:\\BBS\\") << ezy;
  }
  // Unset: the current directory. A relative path is taken against it; the
  // host spells them in lower case, the system path is upper case all through.
  fs::create_directories(dir / "bbs" / "node" / "sub");
  fs::path old = fs::current_path();
  fs::current_path(dir / "bbs");
  const std::pair<const char*, const char*> relative[] = {
      {nullptr, "D:\\BBS\\"}, {"node", "D:\\BBS\\NODE\\"}, {"node/sub/..", "D:\\BBS\\NODE\\"}};
  for (const auto& [ezy, expected] : relative) {
    if (ezy)
      setenv("EZY", ezy, 1);
    else
      unsetenv("EZY");
    DiscoverInstallation();
    EXPECT_EQ(SystemPath, expected) << (ezy ? ezy : "(unset)");
  }
  // A host path on drive D:.
  setenv("EZY", (dir / "bbs" / "node").c_str(), 1);
  DiscoverInstallation();
  fs::current_path(old);
  EXPECT_EQ(SystemPath, "D:\\BBS\\NODE\\");
}

// A host path that no drive holds is an unusable system directory, reported
// as one; the current directory never stands in for it.
TEST_F(Startup, HostPathOnNoDriveIsAnInvalidSystemPath) {
  fs::create_directories(dir / "d" / "cur");
  fs::create_directories(dir / "z");
  setenv("VARDO_DRIVE_D", (dir / "d").c_str(), 1);
  setenv("VARDO_DRIVE_Z", (dir / "z").c_str(), 1);
  ResetDriveMappings();
  fs::path outside = dir / "outside";
  WriteBytes(outside / "CONFIG.EZY", 6144, 5);
  WriteBytes(outside / "CONSTANT.EZY", 1609, 5);
  setenv("EZY", outside.c_str(), 1);
  fs::path old = fs::current_path();
  fs::current_path(dir / "d" / "cur");
  const std::vector<std::string> invalid = {"\xFE System Path Invalid.", "\xFE Please Change EZY Environment Variable.",
                                            "\xFE CONFIG.EZY not found", "\xFE Use CONFIG.EXE to Create it",
                                            "\xFE Won't use EZYCOM"};
  ResetExitLines();
  DiscoverInstallation();
  EXPECT_EQ(ExitLines(), invalid);
  EXPECT_EQ(SystemPath.rfind("D:\\CUR", 0), std::string::npos) << SystemPath;
  // A complete installation in the current directory is not read either:
  // its CONFIG.EZY counts (as always), CONSTANT.EZY only from the system path.
  WriteBytes(dir / "d" / "cur" / "CONFIG.EZY", 6144, 7);
  WriteBytes(dir / "d" / "cur" / "CONSTANT.EZY", 1609, 7);
  ResetExitLines();
  DiscoverInstallation();
  fs::current_path(old);
  EXPECT_EQ(ExitLines().front(), "\xFE CONSTANT.EZY not found");
  EXPECT_EQ(ConfigRecord[0], 0);
  EXPECT_EQ(ConstantRecord[0], 0);
}

TEST_F(Startup, NodeSpecificConfigAndLocalConfig) {
  MinimalInstallation();
  WriteBytes(dir / "CONFIG.3", 6144, 3);
  setenv("TASK", "3", 1);
  DiscoverInstallation();
  EXPECT_EQ(ConfigRecord[100], 3);
  setenv("TASK", "4", 1);
  DiscoverInstallation();
  EXPECT_EQ(ConfigRecord[100], 0);

  // A CONFIG.EZY in the current directory wins over the system path's;
  // CONSTANT.EZY always comes from the system path.
  fs::path here = dir / "here";
  WriteBytes(here / "CONFIG.EZY", 6144, 9);
  WriteBytes(here / "CONSTANT.EZY", 1609, 9);
  fs::path old = fs::current_path();
  fs::current_path(here);
  DiscoverInstallation();
  fs::current_path(old);
  EXPECT_EQ(ConfigRecord[100], 9);
  EXPECT_EQ(ConstantRecord[100], 0);
}

TEST_F(Startup, MissingFilesAreReportedAndStartUpGoesOn) {
  struct Case {
    bool makeDir, makeConfig;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {false,
       false,
       {"\xFE System Path Invalid.", "\xFE Please Change EZY Environment Variable.", "\xFE CONFIG.EZY not found",
        "\xFE Use CONFIG.EXE to Create it", "\xFE Won't use EZYCOM"}},
      {true, false, {"\xFE CONFIG.EZY not found", "\xFE Use CONFIG.EXE to Create it", "\xFE Won't use EZYCOM"}},
      {true, true, {"\xFE CONSTANT.EZY not found", "\xFE Use CONFIG.EXE to Create it", "\xFE Won't use EZYCOM"}},
  };
  for (const Case& c : cases) {
    ResetGlobalState();
    ResetExitLines();
    fs::path sys = dir / (c.makeDir ? "sys" : "nowhere");
    if (c.makeDir) fs::create_directories(sys);
    if (c.makeConfig) WriteBytes(sys / "CONFIG.EZY", 6144, 1);
    setenv("EZY", sys.c_str(), 1);
    ASSERT_EQ(Run("\x1b"), 0);
    EXPECT_EQ(ExitLines(), c.lines);
    EXPECT_EQ(ConfigRecord[0], 0);
    fs::remove_all(sys);
  }
}

TEST_F(Startup, ShortConstantFileIsReadError100) {
  MinimalInstallation();
  WriteBytes(dir / "CONSTANT.EZY", 100);
  try {
    Run("\x1b");
    FAIL() << "no run-time error";
  } catch (const RunTimeError& e) {
    EXPECT_EQ(e.code, 100);
    EXPECT_NE(RunTimeErrorLine(e).find("RuNTiMe eRRoR 100"), std::string::npos);
    EXPECT_NE(RunTimeErrorLine(e).find("CONSTANT.EZY"), std::string::npos);
  }
}

TEST_F(Startup, UnreadableConfigIsAnErrorAtOnce) {
  MinimalInstallation();
  fs::permissions(dir / "CONFIG.EZY", fs::perms::none);
  // Root reads any file, so the discovery runs in a child without root's
  // rights; a wait that never ends would be cut short by the alarm.
  fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    alarm(20);
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(90);
    try {
      DiscoverInstallation();
    } catch (const RunTimeError& e) {
      _exit(e.code);
    }
    _exit(91);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the discovery did not end (signal " << WTERMSIG(status) << ")";
  EXPECT_EQ(WEXITSTATUS(status), 5);
}

TEST_F(Startup, LockedConfigIsWaitedFor) {
  MinimalInstallation();
  WriteBytes(dir / "CONFIG.EZY", 6144, 4);
  int ready[2], released[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe2(released, O_NONBLOCK), 0);
  pid_t child = fork();
  if (child == 0) {
    int fd = open((dir / "CONFIG.EZY").c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    fcntl(fd, F_SETLK, &lock);  // a classic lock, as another program would take it
    (void)!write(ready[1], "x", 1);
    usleep(1200 * 1000);
    // Told before the lock goes, so the reader can tell whether it waited.
    (void)!write(released[1], "r", 1);
    lock.l_type = F_UNLCK;
    fcntl(fd, F_SETLK, &lock);
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  DiscoverInstallation();  // returns only once the child let go
  EXPECT_EQ(read(released[0], &c, 1), 1) << "read before the lock was released";
  int status = 0;
  EXPECT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(ConfigRecord[0], 4);
  EXPECT_NE(Row(1).find("CONFIG.EZY is locked"), std::string::npos) << Row(1);
  for (int fd : {ready[0], ready[1], released[0], released[1]}) close(fd);
}

}  // namespace
