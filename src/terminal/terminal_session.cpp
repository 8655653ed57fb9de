// The terminal session: raw mode, bracketed paste and mouse reports, the
// ncursesw screen behind a counting relay, terminal input, resizes, suspend,
// and restoring the terminal on every way out (normal end, exit, fatal
// signals, hang-up).
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "terminal/curses_screen.h"
#include "terminal/headless_backend.h"
#include "terminal/keyboard.h"
#include "terminal/mouse_mode.h"
#include "terminal/terminal.h"
#include "terminal/video.h"

namespace {

constexpr char PasteOn[] = "\x1b[?2004h";
constexpr char PasteOff[] = "\x1b[?2004l";
// Button presses and releases (no motion: nothing is dragged), reported in
// the SGR form, which has room for any column and says which button let go.
constexpr char MouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char MouseOff[] = "\x1b[?1006l\x1b[?1000l";
constexpr int FatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTERM, SIGQUIT, SIGINT};
constexpr int DeferredSignals[] = {SIGWINCH, SIGTSTP, SIGCONT, SIGHUP};

// What the signal handlers may touch: plain data, set up before they are armed.
volatile sig_atomic_t RestoreArmed = 0;
volatile sig_atomic_t GotWinch = 0, GotTstp = 0, GotCont = 0, GotHup = 0;
int HandlerInFd = -1, HandlerOutFd = -1, HandlerWakeFd = -1;
struct termios HandlerTermios;
// Two copies, so a resize can build the next while a handler reads the current.
// The first `length` bytes restore the modes; the rest, up to `clearingLength`,
// clear a screen that no alternate screen takes away.
struct RestoreSequence {
  char bytes[512];
  size_t length = 0, clearingLength = 0;
};
RestoreSequence RestoreSeqs[2];
volatile sig_atomic_t RestoreSeqIndex = 0;

struct Session {
  bool active = false;
  int inFd = -1, outFd = -1;
  struct termios saved {
  }, raw{};
  int wake[2] = {-1, -1};   // self-pipe: signal handlers wake the input wait
  int relay[2] = {-1, -1};  // curses writes here; we pass it on and count it
  FILE* cursesOut = nullptr;
  FILE* cursesIn = nullptr;
  bool cursesStarted = false;
  bool mouse = false;  // mouse reports asked for (left alone when off)
  bool inputEnded = false;
  size_t bytes = 0;
  std::vector<uint8_t> frame = std::vector<uint8_t>(VideoBytes, 0);
  int curX = 1, curY = 1;
  bool cursorVisible = true;
  bool haveFrame = false;
  struct sigaction oldActions[64]{};
  // Terminals without an alternate screen (the Linux console) keep the
  // program's last screen; this clears it on the way out, as the program did.
  std::string clearOnExit;
};
Session S;
ScreenBackend* Active = nullptr;

void AsyncRestore(bool clearing) {
  if (!RestoreArmed) return;
  RestoreArmed = 0;
  const RestoreSequence& seq = RestoreSeqs[RestoreSeqIndex];
  const size_t length = clearing ? seq.clearingLength : seq.length;
  size_t off = 0;
  while (off < length) {
    ssize_t n = write(HandlerOutFd, seq.bytes + off, length - off);
    if (n <= 0 && errno != EINTR) break;
    if (n > 0) off += size_t(n);
  }
  tcsetattr(HandlerInFd, TCSANOW, &HandlerTermios);
}

void OnFatalSignal(int sig) {
  // Asked to end, the program leaves the screen as its own ways out do; a
  // crash leaves it standing, with whatever was printed about the crash.
  AsyncRestore(sig == SIGTERM || sig == SIGINT || sig == SIGQUIT);
  // SA_RESETHAND put the default action back; the signal is delivered again on return.
  raise(sig);
}

void OnDeferredSignal(int sig) {
  int saved = errno;
  if (sig == SIGWINCH) GotWinch = 1;
  if (sig == SIGTSTP) GotTstp = 1;
  if (sig == SIGCONT) GotCont = 1;
  if (sig == SIGHUP) GotHup = 1;
  if (HandlerWakeFd >= 0) {
    ssize_t ignored = write(HandlerWakeFd, "!", 1);
    (void)ignored;
  }
  errno = saved;
}

void InstallHandler(int sig, void (*fn)(int), int flags) {
  struct sigaction sa {};
  sa.sa_handler = fn;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  sigaction(sig, &sa, nullptr);
}

void InstallHandlers() {
  for (int sig : FatalSignals) {
    sigaction(sig, nullptr, &S.oldActions[sig]);
    InstallHandler(sig, OnFatalSignal, SA_RESETHAND);
  }
  for (int sig : DeferredSignals) {
    sigaction(sig, nullptr, &S.oldActions[sig]);
    InstallHandler(sig, OnDeferredSignal, SA_RESTART);
  }
}

void RestoreHandlers() {
  for (int sig : FatalSignals) sigaction(sig, &S.oldActions[sig], nullptr);
  for (int sig : DeferredSignals) sigaction(sig, &S.oldActions[sig], nullptr);
}

void WriteTty(const char* p, size_t n) {
  while (n > 0) {
    ssize_t w = write(S.outFd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) {
        struct pollfd pf {
          S.outFd, POLLOUT, 0
        };
        poll(&pf, 1, 100);
        continue;
      }
      return;  // the terminal is gone: nothing left to show it
    }
    S.bytes += size_t(w);
    p += w;
    n -= size_t(w);
  }
}

// Passes what curses wrote on to the terminal.
void Drain() {
  if (S.cursesOut) fflush(S.cursesOut);
  if (S.relay[0] < 0) return;
  char buf[16384];
  for (;;) {
    ssize_t n = read(S.relay[0], buf, sizeof buf);
    if (n > 0) {
      WriteTty(buf, size_t(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    break;
  }
}

// The input modes the program switches on, and their switching off.
std::string InputModesOn() { return std::string(PasteOn) + (S.mouse ? MouseOn : ""); }
std::string InputModesOff() { return std::string(PasteOff) + (S.mouse ? MouseOff : ""); }

void ReadSize(int& rows, int& cols) {
  struct winsize ws {};
  rows = cols = 0;
  if (ioctl(S.outFd, TIOCGWINSZ, &ws) == 0) {
    rows = ws.ws_row;
    cols = ws.ws_col;
  }
}

// Everything the session changed, put back to the terminal's defaults: paste
// and mouse modes off, the whole screen as scroll region (before leaving the
// alternate screen, as that homes the cursor), attributes, character set,
// cursor, keypad, main screen.
std::string RestoreSequenceFor(int rows) {
  return InputModesOff() + CursesScrollRegionReset(rows) + CursesCapability("sgr0") + CursesCapability("rmacs") +
         CursesCapability("cnorm") + CursesCapability("rmkx") + CursesCapability("rmcup");
}

// What a fatal signal's handler sends; kept for the terminal's current size.
void ArmRestoreSequence(int rows) {
  const std::string seq = RestoreSequenceFor(rows);
  const std::string clearing = seq + S.clearOnExit;
  int next = 1 - RestoreSeqIndex;
  RestoreSequence& r = RestoreSeqs[next];
  r.clearingLength = std::min(clearing.size(), sizeof r.bytes);
  r.length = std::min(seq.size(), r.clearingLength);
  std::memcpy(r.bytes, clearing.data(), r.clearingLength);
  RestoreSeqIndex = next;
}

void ApplySize() {
  int rows, cols;
  ReadSize(rows, cols);
  CursesResize(rows, cols);
  ArmRestoreSequence(rows);
}

void Show() {
  if (!S.haveFrame) return;
  const std::string& bytes = CursesPresent(S.frame.data(), S.curX, S.curY, S.cursorVisible);
  if (CursesTakeWrote()) Drain();
  WriteTty(bytes.data(), bytes.size());
}

void Suspend() {
  Drain();
  int rows, cols;
  ReadSize(rows, cols);
  std::string modes = InputModesOff() + CursesScrollRegionReset(rows);
  WriteTty(modes.data(), modes.size());
  CursesLeave();
  Drain();
  tcsetattr(S.inFd, TCSADRAIN, &S.saved);
  RestoreArmed = 0;
  InstallHandler(SIGTSTP, SIG_DFL, 0);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(SIGTSTP);
  // Continued.
  InstallHandler(SIGTSTP, OnDeferredSignal, SA_RESTART);
  tcsetattr(S.inFd, TCSADRAIN, &S.raw);
  RestoreArmed = 1;
  modes = InputModesOn();
  WriteTty(modes.data(), modes.size());
  ApplySize();
}

// Acts on the signals the handlers noted. Returns true when the screen must
// be drawn again. The wake pipe is emptied when a handler ran or the wait saw
// it readable; otherwise there is nothing in it, and no call is spent on it.
bool HandleSignals(bool wakeReadable = false) {
  if (!wakeReadable && !GotTstp && !GotCont && !GotWinch && !GotHup) return false;
  char buf[64];
  while (read(S.wake[0], buf, sizeof buf) > 0) {
  }
  bool redraw = false;
  if (GotTstp) {
    GotTstp = 0;
    Suspend();
    redraw = true;
  }
  if (GotCont) {
    GotCont = 0;
    // Whoever stopped us may have changed the terminal's modes.
    tcsetattr(S.inFd, TCSADRAIN, &S.raw);
    ApplySize();
    CursesForceFull();
    redraw = true;
  }
  if (GotWinch) {
    GotWinch = 0;
    ApplySize();
    redraw = true;
  }
  return redraw;
}

struct TerminalBackend final : ScreenBackend {
  void Present(const uint8_t* video, int curX, int curY, bool cursorVisible) override {
    HandleSignals();
    S.frame.assign(video, video + VideoBytes);
    S.curX = curX;
    S.curY = curY;
    S.cursorVisible = cursorVisible;
    S.haveFrame = true;
    Show();
  }

  bool ReadInput(std::string& bytes, int timeoutMs) override {
    if (HandleSignals()) Show();
    if (S.inputEnded) return false;
    struct pollfd fds[2] = {{S.inFd, POLLIN, 0}, {S.wake[0], POLLIN, 0}};
    int r = poll(fds, 2, timeoutMs);
    if (r < 0) {
      if (HandleSignals()) Show();
      return true;
    }
    if (r == 0) return false;
    if (fds[1].revents && HandleSignals(true)) Show();
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buf[4096];
      ssize_t n = read(S.inFd, buf, sizeof buf);
      if (n > 0) {
        // While the notice hides the screen, keys would act unseen ("B"
        // erases in a manager): they are dropped until the program shows again.
        if (!CursesTooSmall()) bytes.append(buf, size_t(n));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        S.inputEnded = true;
      }
    }
    return true;
  }
};

TerminalBackend TheTerminalBackend;

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

void Teardown() {
  RestoreArmed = 0;
  if (S.cursesStarted) {
    Drain();
    int rows, cols;
    ReadSize(rows, cols);
    std::string modes = InputModesOff() + CursesScrollRegionReset(rows);
    WriteTty(modes.data(), modes.size());
    CursesStop();
    Drain();
    if (!S.clearOnExit.empty()) WriteTty(S.clearOnExit.data(), S.clearOnExit.size());
    S.cursesStarted = false;
  }
  if (S.cursesOut) {
    fclose(S.cursesOut);  // closes the relay's write end
    S.relay[1] = -1;
  }
  CloseFd(S.relay[1]);
  S.cursesOut = nullptr;
  if (S.cursesIn) fclose(S.cursesIn);
  S.cursesIn = nullptr;
  CloseFd(S.relay[0]);
  tcsetattr(S.inFd, TCSADRAIN, &S.saved);
  RestoreHandlers();
  HandlerWakeFd = -1;
  CloseFd(S.wake[0]);
  CloseFd(S.wake[1]);
  Active = &TheHeadlessBackend();
}

// Says why the session did not start, to a caller that asked (`error` not null).
bool Refuse(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

bool Fail(std::string* error, const std::string& why) {
  Teardown();
  return Refuse(error, why);
}

void EndAtExit() { EndTerminalSession(); }

}  // namespace

ScreenBackend& Backend() {
  if (!Active) Active = &TheHeadlessBackend();
  return *Active;
}

void UseHeadlessBackend() {
  Active = &TheHeadlessBackend();
  ResetHeadlessBackend();
}

bool StartTerminalSession(std::string* error) { return StartTerminalSessionOn(STDIN_FILENO, STDOUT_FILENO, error); }

bool StartTerminalSessionOn(int inFd, int outFd, std::string* error) {
  if (S.active) return true;
  if (!isatty(inFd) || !isatty(outFd)) return Refuse(error, "input and output must be a terminal");
  if (tcgetattr(inFd, &S.saved) != 0)
    return Refuse(error, std::string("cannot read the terminal's settings: ") + std::strerror(errno));
  S.inFd = inFd;
  S.outFd = outFd;
  S.inputEnded = false;
  S.haveFrame = false;
  S.bytes = 0;
  S.mouse = MouseMode;
  GotWinch = 0;
  GotTstp = 0;
  GotCont = 0;
  GotHup = 0;

  if (pipe2(S.wake, O_CLOEXEC | O_NONBLOCK) != 0 || pipe2(S.relay, O_CLOEXEC) != 0) {
    const std::string why = std::string("cannot make a pipe: ") + std::strerror(errno);
    CloseFd(S.wake[0]);
    CloseFd(S.wake[1]);
    return Refuse(error, why);
  }
  fcntl(S.relay[0], F_SETFL, O_NONBLOCK);
  // A whole repaint must fit, or curses would block writing before we drain.
  fcntl(S.relay[0], F_SETPIPE_SZ, 1 << 20);
  HandlerInFd = inFd;
  HandlerOutFd = outFd;
  HandlerTermios = S.saved;
  HandlerWakeFd = S.wake[1];
  // Ours go in first, so curses leaves the signals alone.
  InstallHandlers();

  S.raw = S.saved;
  S.raw.c_iflag &= ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // The suspend key keeps its signal, so Ctrl-Z stops the job as in any
  // program; Ctrl-C and Ctrl-\ come in as bytes (3 and 28), as DOS had them.
  S.raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | IEXTEN);
  S.raw.c_cc[VINTR] = _POSIX_VDISABLE;
  S.raw.c_cc[VQUIT] = _POSIX_VDISABLE;
  S.raw.c_oflag |= OPOST | ONLCR;  // what curses expects of a terminal in nl mode
  S.raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
  S.raw.c_cflag |= CS8;
  S.raw.c_cc[VMIN] = 1;
  S.raw.c_cc[VTIME] = 0;
  if (tcsetattr(inFd, TCSADRAIN, &S.raw) != 0)
    return Fail(error, std::string("cannot set the terminal's mode: ") + std::strerror(errno));

  S.cursesOut = fdopen(S.relay[1], "w");
  S.cursesIn = std::fopen("/dev/null", "r");
  if (!S.cursesOut || !S.cursesIn) return Fail(error, "cannot open the screen's streams");
  int rows, cols;
  ReadSize(rows, cols);
  std::string why;
  if (!CursesStart(S.cursesOut, S.cursesIn, rows, cols, why)) return Fail(error, why);
  S.cursesStarted = true;

  S.clearOnExit = CursesCapability("rmcup").empty() ? CursesCapability("clear") : "";
  ArmRestoreSequence(rows);
  RestoreArmed = 1;

  Drain();
  std::string modes = InputModesOn();
  WriteTty(modes.data(), modes.size());
  ConfigureKeyboard(std::getenv("TERM"), std::getenv("ESCDELAY"));
  Active = &TheTerminalBackend;
  S.active = true;
  static bool atExitRegistered = false;
  if (!atExitRegistered) {
    std::atexit(EndAtExit);
    atExitRegistered = true;
  }
  return true;
}

void EndTerminalSession() {
  if (!S.active) return;
  S.active = false;
  Teardown();
}

bool TerminalSessionActive() { return S.active; }

size_t TerminalBytesWritten() { return S.bytes; }

void ForceFullRepaint() { CursesForceFull(); }

bool TerminalHangupPending() { return S.active && (GotHup || S.inputEnded); }
