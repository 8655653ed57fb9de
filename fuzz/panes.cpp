// The panes and managers over arbitrary data files: a small sample
// installation in a temporary directory whose files the input replaces,
// patches, cuts, extends or deletes, also between keys while a manager runs,
// as the BBS nodes do. Panes of every kind are opened and listed directly,
// and the three managers (and, when the input allows writing keys, the tools
// menu) are driven with keys. Promises checked: no sanitizer report, no
// exception other than the program's own run-time error, no hang, every
// manager can be left with Esc and F10; and with navigation keys only,
// no data file is changed, created or removed.
#include <dirent.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "managers/managers.h"
#include "tools/tools.h"
#include "panes/pane.h"
#include "panes/pane_open.h"
#include "panes/page_listing.h"
#include "panes/entry_details.h"
#include "dos/dos_error.h"
#include "terminal/key_script.h"
#include "terminal/headless_backend.h"
#include "terminal/keyboard.h"
#include "terminal/terminal.h"
#include "terminal/video.h"
#include "sample_writer.h"
#include "screen/screen_ops.h"
#include "startup/discovery.h"
#include "startup/global_state.h"
#include "startup/startup.h"
#include "panes/cursor_bar.h"

namespace {

namespace fs = std::filesystem;

std::string Root;                             // the installation
std::string StateHome;                        // its journal (XDG_STATE_HOME)
std::map<std::string, std::string> Pristine;  // relative path -> bytes, as written
std::vector<std::string> DataFiles;           // what the input may change, in a fixed order

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteAll(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
}

std::map<std::string, std::string> Snapshot() {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(Root)) {
    if (e.is_directory()) continue;
    files[fs::relative(e.path(), Root).string()] = e.is_regular_file() ? ReadAll(e.path().string()) : "<not a file>";
  }
  return files;
}

// Puts the installation back as it was written.
void Restore(const std::map<std::string, std::string>& now) {
  for (const auto& [name, bytes] : now)
    if (!Pristine.count(name)) fs::remove_all(Root + "/" + name);
  for (const auto& [name, bytes] : Pristine) {
    auto it = now.find(name);
    if (it == now.end() || it->second != bytes) {
      std::error_code ec;
      if (fs::is_directory(Root + "/" + name, ec)) fs::remove_all(Root + "/" + name);
      WriteAll(Root + "/" + name, bytes);
    }
  }
}

// Key bytes that only look and move: Tab, Esc, Space (the other view; the
// kind pop-up), F1, F2, F10, Home, Up, PgUp, Left, Right, End, Down, PgDn,
// and Enter except where it edits.
constexpr uint8_t LookingKeys[] = {0x09, 0x1B, 0x20, 0x3B, 0x3C, 0x44, 0x47, 0x48,
                                   0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x0D};
constexpr size_t LookingKeysWithoutEnter = std::size(LookingKeys) - 1;

struct Script {
  const uint8_t* data = nullptr;
  size_t size = 0, at = 0;
  bool writing = false;                         // every key byte allowed
  int manager = -1;                             // the one running
  int leaveKeys = 0;                            // Esc and F10 given after the script ran out
  std::map<std::string, std::string> expected;  // what the files must hold when nothing writes

  bool More() const { return at < size; }
  uint8_t Next() { return at < size ? data[at++] : 0; }
};
Script S;

void ApplyFileChange(uint8_t op) {
  const std::string& name = DataFiles[S.Next() % DataFiles.size()];
  std::string path = Root + "/" + name;
  auto current = S.expected.find(name);
  std::string bytes = current == S.expected.end() ? std::string() : current->second;
  bool exists = current != S.expected.end();
  switch (op) {
    case 0: {  // replace
      size_t n = S.Next() | (S.Next() << 8);
      n = std::min(n, S.size - S.at);
      bytes.assign(reinterpret_cast<const char*>(S.data + S.at), n);
      S.at += n;
      break;
    }
    case 1: {  // patch
      size_t offset = S.Next() | (S.Next() << 8);
      size_t n = std::min<size_t>(S.Next(), S.size - S.at);
      if (bytes.size() < offset + n) bytes.resize(offset + n, '\0');
      std::memcpy(&bytes[offset], S.data + S.at, n);
      S.at += n;
      break;
    }
    case 2: {  // cut or extend with zeros
      size_t n = S.Next() | (S.Next() << 8) | (size_t(S.Next() & 0x0F) << 16);
      bytes.resize(n, '\0');
      break;
    }
    default:  // delete
      if (exists) std::remove(path.c_str());
      S.expected.erase(name);
      return;
  }
  // In place, as the BBS writes: an open handle sees the new bytes.
  FILE* f = std::fopen(path.c_str(), exists ? "r+b" : "wb");
  if (!f) return;
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fflush(f);
  int cut = ftruncate(fileno(f), off_t(bytes.size()));
  (void)cut;
  std::fclose(f);
  S.expected[name] = bytes;
}

// The next key for the running manager, file changes before it applied.
// Returns false when the script is used up.
bool NextKey(uint8_t& key) {
  while (S.More()) {
    uint8_t op = S.Next();
    if ((op & 7) < 4) {
      ApplyFileChange(op & 7);
      continue;
    }
    if ((op & 7) == 6) {  // a paste, for a line editor if one waits
      size_t n = std::min<size_t>(S.Next() % 80, S.size - S.at);
      PushPaste(std::string(reinterpret_cast<const char*>(S.data + S.at), n));
      S.at += n;
    }
    uint8_t b = S.Next();
    if (S.writing) {
      key = b;
    } else {
      // Enter edits in the protocol, user and application manager.
      size_t n = S.manager == 2 ? LookingKeysWithoutEnter : std::size(LookingKeys);
      key = LookingKeys[b % n];
    }
    return true;
  }
  return false;
}

struct ManagerWouldNotEnd {};

// Stands in for the headless screen: each time the program waits for a key,
// the script gives the next one.
struct ScriptedBackend final : ScreenBackend {
  void Present(const uint8_t*, int, int, bool) override {
    if (KeyPressed() || S.manager < 0) return;
    uint8_t key;
    if (NextKey(key)) {
      PushKeys(std::string(1, char(key)));
      return;
    }
    // The script ran out: Esc and F10 must bring the manager back. A pop-up
    // list needs the Esc; message boxes (a few after one Esc at most) take a
    // key each; so each Esc is followed by one F10 more than the one before.
    static const std::string Leave = [] {
      std::string keys;
      for (int run = 1; run <= 10; ++run) keys += "\x1b" + std::string(size_t(run), '\x44');
      return keys;
    }();
    if (size_t(S.leaveKeys) >= Leave.size()) throw ManagerWouldNotEnd{};
    PushKeys(std::string(1, Leave[size_t(S.leaveKeys++)]));
  }
  bool ReadInput(std::string&, int) override { return false; }
  bool IsHeadless() const override { return true; }
};

}  // namespace

// The fuzzer's own screen takes the place of the headless one for this target.
ScreenBackend& TheHeadlessBackend() {
  static ScriptedBackend backend;
  return backend;
}
void ResetHeadlessBackend() {}
const std::vector<uint8_t>& HeadlessLastFrame() {
  static std::vector<uint8_t> frame(VideoBytes, 0);
  return frame;
}
int HeadlessPresentCount() { return 0; }

namespace {

// The screen as text, for the report of a failure.
std::string ScreenText() {
  std::string text;
  for (int y = 0; y < ScreenRows; ++y) {
    std::string row;
    for (int x = 0; x < ScreenCols; ++x) {
      uint8_t c = VideoMemory[(y * ScreenCols + x) * 2];
      row += c >= 0x20 && c < 0x7F ? char(c) : c == 0 ? ' ' : '.';
    }
    text += "|" + row + "|\n";
  }
  return text;
}

constexpr uint8_t DirectKinds[] = {FileGroups,  FileAreas, FilePaths, FileList,   MessageGroups, MessageAreas,
                                   MessageList, Users,     Protocols, AddOnAppl,  AddOnOne,      AddOnKick,
                                   Limits,      Callers,   None,      ConfigEdit, ConstantEdit,  ModemEdit};

void StartProgram(bool plover) {
  ResetGlobalState();
  setenv("EZY", Root.c_str(), 1);
  if (plover)
    setenv("PLOVER", "1", 1);
  else
    unsetenv("PLOVER");
  TextAttr(0x07);
  DiscoverInstallation();
  DetectEnvironment(fs::read_symlink("/proc/self/exe").string());
  ParseCommandLine();
  ShowScreenImage(TitleScreen);
  ShowStatusLines();
}

void RunManager(int which) {
  S.manager = which;
  S.leaveKeys = 0;
  switch (which) {
    case 0: FileManager(); break;
    case 1: MessageManager(); break;
    case 2: ProtUserApplManager(); break;
    default: ToolsMenu(); break;
  }
  S.manager = -1;
  ShowScreenImage(TitleScreen);
  ShowStatusLines();
}

// Outside the managers: file changes, a manager run, or a pane opened and
// listed directly on any kind.
void RunScript() {
  bool started = false;
  while (S.More()) {
    uint8_t op = S.Next();
    if ((op & 7) < 4) {
      ApplyFileChange(op & 7);
      continue;
    }
    if (!started) {
      StartProgram((S.data[0] & 1) != 0);
      started = true;
    }
    if ((op & 7) == 4) {
      RunManager(S.Next() % (S.writing ? 4 : 3));
    } else if ((op & 7) == 7) {
      Pane& pane = Panes[S.Next() & 1];
      uint8_t kind = DirectKinds[S.Next() % std::size(DirectKinds)];
      S.manager = 3;  // a failed open waits for a key
      ClosePane(pane);
      OpenPane(pane, kind);
      for (int steps = S.Next() % 16; steps > 0; --steps) CursorDown(pane);
      ListPage(pane);
      DrawPaneLines(pane);
      ShowEntryDetails(pane);
      S.manager = -1;
    }
  }
  if (!started) StartProgram((S.data[0] & 1) != 0);
  ClosePane(Panes[0]);
  ClosePane(Panes[1]);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  char templ[] = "/tmp/vardo-fuzz-XXXXXX";
  if (!mkdtemp(templ)) std::abort();
  Root = templ;
  SampleOptions o;
  o.fileAreas = 6;
  o.filesPerArea = 12;
  o.users = 12;
  o.messageAreas = 4;
  WriteSampleInstallation(Root, o);
  // The uploaded files themselves are never read, only looked for: small stand-ins do.
  for (const auto& e : fs::recursive_directory_iterator(Root + "/FILES"))
    if (e.is_regular_file()) fs::resize_file(e.path(), 16);
  Pristine = Snapshot();
  for (const auto& [name, bytes] : Pristine)
    if (name.rfind("FILES/", 0) != 0) DataFiles.push_back(name);
  // Names the program looks for that the sample leaves out.
  for (const char* extra : {"FILEBASE/AREA1/FLH00007.BBS", "FILEBASE/AREA1/FLT00007.BBS", "MSGBASE/AREA1/MH00005.BBS"})
    if (!Pristine.count(extra)) DataFiles.push_back(extra);
  // The journal of what the runs change stays beside the installation, not
  // in the home directory of whoever runs the fuzzer.
  char state[] = "/tmp/vardo-fuzz-state-XXXXXX";
  if (!mkdtemp(state)) std::abort();
  StateHome = state;
  setenv("XDG_STATE_HOME", state, 1);
  std::atexit([] {
    fs::remove_all(Root);
    fs::remove_all(StateHome);
  });
  UseHeadlessBackend();
  return 0;
}

// Input: a flags byte (bit 0 the add-on present, bit 1 every key byte
// allowed), then events, each an op byte whose low three bits say what:
// 0 replace a file (index, length, bytes), 1 patch one (index, offset,
// length, bytes), 2 cut or extend one (index, 20-bit size), 3 delete one
// (index), 4 run a manager (which), 5 a key (byte), 6 a paste (length,
// text) and a key, 7 a pane opened directly (pane, kind, steps down).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  S = Script{};
  S.data = data;
  S.size = size;
  S.at = 1;
  S.writing = (data[0] & 2) != 0;
  S.expected = Pristine;
  try {
    RunScript();
  } catch (const RunTimeError&) {
    // The program's own way out of a file error it does not handle.
  } catch (const ManagerWouldNotEnd&) {
    FuzzFailure(__FILE__, __LINE__, "Esc and F10 leave every manager",
                "manager " + std::to_string(S.manager) + " still shows\n" + ScreenText());
  } catch (const std::exception& e) {
    FuzzFailure(__FILE__, __LINE__, "only run-time errors leave the program", e.what());
  }
  S.manager = -1;
  ResetGlobalState();
  std::map<std::string, std::string> now = Snapshot();
  if (!S.writing) {
    for (const auto& [name, bytes] : now) {
      auto it = S.expected.find(name);
      FUZZ_CHECK(it != S.expected.end(), "navigation keys created " + name);
      FUZZ_CHECK(it->second == bytes, "navigation keys changed " + name);
    }
    for (const auto& [name, bytes] : S.expected) FUZZ_CHECK(now.count(name), "navigation keys removed " + name);
  }
  Restore(now);
  return 0;
}
