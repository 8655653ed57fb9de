// Small helpers the tests share: temporary directories and host files.
#include "test_support.h"

#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/key_script.h"
#include "screen/screen_ops.h"
#include "startup/discovery.h"
#include "startup/global_state.h"
#include "startup/startup.h"
#include "platform/video.h"

std::string MakeTempDir() {
  char templ[] = "/tmp/vardo-test-XXXXXX";
  if (!mkdtemp(templ)) throw std::runtime_error("mkdtemp failed");
  return templ;
}

void RemoveTree(const std::string& hostPath) {
  std::error_code ec;
  std::filesystem::remove_all(hostPath, ec);
}

void WriteHostFile(const std::string& hostPath, const std::string& bytes) {
  std::ofstream out(hostPath, std::ios::binary | std::ios::trunc);
  if (!out) throw std::runtime_error("cannot write " + hostPath);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ReadHostFile(const std::string& hostPath) {
  std::ifstream in(hostPath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void MakeHostDirs(const std::string& hostPath) {
  std::error_code ec;
  std::filesystem::create_directories(hostPath, ec);
}

namespace {
// The operations under test journal their changes; the journal of a test run
// goes to a directory of its own, never into the user's state directory.
struct PrivateJournalRoot {
  std::string dir;
  pid_t owner = getpid();
  PrivateJournalRoot() {
    // Named, not made: the journal creates it, so runs that journal nothing leave nothing.
    dir = "/tmp/vardo-state-" + std::to_string(getpid()) + "-" + std::to_string(time(nullptr));
    setenv("XDG_STATE_HOME", dir.c_str(), 1);
  }
  ~PrivateJournalRoot() {
    // Forked children that exit normally must not take it from their parent.
    if (!dir.empty() && getpid() == owner) RemoveTree(dir);
  }
} privateJournalRoot;
}  // namespace

std::string TestStateHome() { return privateJournalRoot.dir; }

std::string BuildDir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  std::string exe = n > 0 ? std::string(buf, size_t(n)) : std::string("./x");
  return exe.substr(0, exe.rfind('/'));
}

void StartProgramOn(const std::string& dir, bool plover, const std::string& programDir) {
  ResetGlobalState();
  setenv("EZY", dir.c_str(), 1);
  if (plover)
    setenv("PLOVER", "1", 1);
  else
    unsetenv("PLOVER");
  DiscoverInstallation();
  DetectEnvironment(programDir + "/vardo");
  ShowScreenImage(TitleScreen);
  TextColor(7);
  TextBackground(0);
  ClearStatusArea();
}

void ScriptKeys(const std::string& first, std::vector<std::function<std::string()>> steps) {
  struct Chain {
    static void From(std::shared_ptr<std::vector<std::function<std::string()>>> s, size_t i) {
      if (i >= s->size()) return;
      OnKeyScriptDry([s, i] {
        size_t next = i;
        std::string keys;
        while (keys.empty() && next < s->size()) keys = (*s)[next++]();
        From(s, next);
        PushKeys(keys);
      });
    }
  };
  Chain::From(std::make_shared<std::vector<std::function<std::string()>>>(std::move(steps)), 0);
  PushKeys(first);
}
