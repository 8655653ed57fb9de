// The CP437 output path on a pseudo-terminal: arbitrary video memory and
// cursor states presented through the terminal session to the terminals
// VARDO supports, in a UTF-8 locale and in the C locale. Promises checked:
// nothing reaches the terminal but glyphs and the terminal controls curses
// sends (no cell byte below 0x20, no 0x7F or ESC, no C1 control, no broken
// UTF-8; in the C locale no byte above 127 at all); every cell shows the
// glyph of its byte (in the C locale: printable ASCII as itself, a line or
// corner as a line drawn or an ASCII line, anything else as printable ASCII
// or a shade); the cursor is where the program put it; and the exit lines
// printed on the normal screen are glyphs only, in either locale.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "fuzz_check.h"
#include "terminal/cp437.h"
#include "terminal/glyph_set.h"
#include "terminal/terminal.h"
#include "terminal/video.h"
#include "terminal_emulator.h"

namespace {

constexpr const char* Terms[] = {"xterm-256color",        "screen-256color", "tmux-256color", "xterm",
                                 "rxvt-unicode-256color", "linux",           "vt220",         "screen"};
struct Size {
  int rows, cols;
};
constexpr Size Sizes[] = {{25, 80}, {40, 100}, {24, 80}, {30, 79}, {26, 81}, {25, 132}};

// Written by the fuzzer beside the session's output: where one present's bytes end.
constexpr char Marker[] = "\x1bP=vardo-fuzz-mark\x1b\\";

struct Pty {
  int master = -1, slave = -1;
  ~Pty() {
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
};

void SetSize(const Pty& pty, Size s) {
  struct winsize ws {};
  ws.ws_row = uint16_t(s.rows);
  ws.ws_col = uint16_t(s.cols);
  ioctl(pty.master, TIOCSWINSZ, &ws);
}

// The terminal's end of the pseudo-terminal. A pseudo-terminal holds only a
// few kilobytes, and the session (as any program) writes to it blocking, so a
// thread reads everything as it comes, as a terminal does: a present of any
// size, and the marker after it, are always taken in.
class TerminalSide {
 public:
  explicit TerminalSide(int master) : master_(master) {
    if (pipe2(stop_, O_CLOEXEC) != 0) FuzzFailure(__FILE__, __LINE__, "a pipe", std::strerror(errno));
    // Every signal stays with the fuzzing thread: the session's SIGWINCH, and
    // libFuzzer's timer, which checks for a slow input only there.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &old);
    reader_ = std::thread([this] { Read(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
  }
  ~TerminalSide() {
    ssize_t w = write(stop_[1], "", 1);
    (void)w;
    reader_.join();
    close(stop_[0]);
    close(stop_[1]);
  }

  // What arrived before `marker`, once it has (at most 5 s later).
  std::string UpTo(const std::string& marker) {
    std::unique_lock<std::mutex> lock(mutex_);
    size_t at = std::string::npos;
    if (!arrived_.wait_for(lock, std::chrono::seconds(5),
                           [&] { return (at = got_.find(marker)) != std::string::npos; }))
      FuzzFailure(__FILE__, __LINE__, "output arrives", "no marker within 5 s");
    std::string out = got_.substr(0, at);
    got_.erase(0, at + marker.size());
    return out;
  }

 private:
  void Read() {
    char buf[65536];
    for (;;) {
      struct pollfd fds[2] = {{master_, POLLIN, 0}, {stop_[0], POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents) return;
      ssize_t n = read(master_, buf, sizeof buf);
      if (n > 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        got_.append(buf, size_t(n));
        arrived_.notify_one();
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        return;  // the slave side is gone: nothing more will come
      }
    }
  }

  int master_;
  int stop_[2] = {-1, -1};
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::string got_;
  std::thread reader_;
};

// Writes the marker after what the session sent, then takes everything up to it.
std::string ReadUpToMarker(const Pty& pty, TerminalSide& terminal) {
  const std::string marker = Marker;
  for (size_t put = 0; put < marker.size();) {
    ssize_t w = write(pty.slave, marker.data() + put, marker.size() - put);
    if (w > 0)
      put += size_t(w);
    else if (w < 0 && errno != EINTR)
      FuzzFailure(__FILE__, __LINE__, "the marker is written", std::strerror(errno));
  }
  return terminal.UpTo(marker);
}

struct Run {
  Pty pty;
  // Made once the pseudo-terminal is open; gone before it closes.
  std::unique_ptr<TerminalSide> terminal;
  std::string problem;
  TerminalEmulator screen{25, 80};
  Size size{25, 80};
  uint8_t video[VideoBytes];
  std::string lastOut;
  bool utf8 = true;

  void Take(const std::string& what) {
    std::string out = ReadUpToMarker(pty, *terminal);
    lastOut = out;
    if (std::getenv("VARDO_FUZZ_DUMP")) std::fprintf(stderr, "%s: %s\n", what.c_str(), Escaped(out).c_str());
    if (!utf8 && problem.empty())
      for (char c : out)
        if (uint8_t(c) > 127) problem = what + ": a byte above 127 in the C locale\n  in " + Escaped(out);
    if (problem.empty() && !screen.Feed(out)) problem = what + ": " + screen.Problem() + "\n  in " + Escaped(out);
  }

  // Whether the cell of byte ch shows what it must.
  bool Shows(uint8_t ch, char32_t shown) const {
    if (utf8) return shown == Cp437Glyph[ch];
    if (ch >= 0x20 && ch < 0x7F) return shown == ch;
    const bool ascii = shown >= 0x20 && shown < 0x7F;
    if (ch >= 0xB3 && ch <= 0xDA)  // lines, corners, tees, crosses
      return (shown >= 0x2500 && shown <= 0x257F) || (ascii && std::strchr("+-=|", int(shown)));
    return ascii || shown == 0x2588 || shown == 0x2591 || shown == 0x2592;
  }

  void Compare(int curX, int curY, bool visible) {
    if (!problem.empty() || size.rows < ScreenRows || size.cols < ScreenCols) return;
    for (int y = 0; y < ScreenRows; ++y)
      for (int x = 0; x < ScreenCols; ++x) {
        uint8_t ch = video[(y * ScreenCols + x) * 2];
        if (!Shows(ch, screen.At(y, x))) {
          problem = "cell (" + std::to_string(x + 1) + "," + std::to_string(y + 1) + ") of byte " + std::to_string(ch) +
                    " shows U+" + std::to_string(unsigned(screen.At(y, x))) + "\n  after " + Escaped(lastOut);
          return;
        }
      }
    if (visible && curX >= 1 && curX <= ScreenCols && curY >= 1 && curY <= ScreenRows &&
        (screen.CursorRow() != curY - 1 || screen.CursorCol() != curX - 1))
      problem = "cursor at row " + std::to_string(screen.CursorRow() + 1) + " column " +
                std::to_string(screen.CursorCol() + 1) + ", wanted (" + std::to_string(curX) + "," +
                std::to_string(curY) + ")";
  }
};

void CheckExitLine(const uint8_t* data, size_t size) {
  std::string line(reinterpret_cast<const char*>(data), size);
  TerminalEmulator normal(25, 80);
  FUZZ_CHECK(normal.Feed(Cp437ForLocale(line, true)), "the exit line " + Escaped(line) + ": " + normal.Problem());
  const std::string ascii = Cp437ForLocale(line, false);
  for (char c : ascii)
    FUZZ_CHECK(uint8_t(c) >= 0x20 && uint8_t(c) < 0x7F, "the exit line " + Escaped(line) + " in ASCII");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Only the pseudo-terminal's hang-up may end a session here; nothing else
  // of the fuzzer's own stands in for a terminal.
  signal(SIGPIPE, SIG_IGN);
  return 0;
}

// Input: terminal (bit 6 the C locale), size, then events: cells (count, then position, byte,
// attribute each), a run of one cell, a present (cursor column, row,
// visibility), a resize; ends with a present. A first byte of 0xFF instead
// checks the exit-line path on the rest.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  if (data[0] == 0xFF) {
    CheckExitLine(data + 1, size - 1);
    return 0;
  }
  Run run;
  const char* term = Terms[data[0] % std::size(Terms)];
  run.size = Sizes[data[1] % std::size(Sizes)];
  if (openpty(&run.pty.master, &run.pty.slave, nullptr, nullptr, nullptr) != 0) return 0;
  SetSize(run.pty, run.size);
  run.screen.Resize(run.size.rows, run.size.cols);
  fcntl(run.pty.master, F_SETFL, O_NONBLOCK);
  run.terminal = std::make_unique<TerminalSide>(run.pty.master);
  setenv("TERM", term, 1);
  run.utf8 = (data[0] & 0x40) == 0;
  setenv("LC_ALL", run.utf8 ? "C.UTF-8" : "C", 1);
  for (int i = 0; i < VideoBytes; i += 2) {
    run.video[i] = ' ';
    run.video[i + 1] = 0x07;
  }
  if (std::string error; !StartTerminalSessionOn(run.pty.slave, run.pty.slave, &error))
    FuzzFailure(__FILE__, __LINE__, "a session starts", std::string(term) + ": " + error);
  run.Take(std::string("start on ") + term);

  size_t i = 2;
  auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
  int curX = 1, curY = 1;
  bool visible = true;
  while (i < size && run.problem.empty()) {
    uint8_t op = next();
    switch (op % 4) {
      case 0: {
        int n = 1 + (op >> 2);
        for (int k = 0; k < n && i < size; ++k) {
          int pos = (next() | (next() << 8)) % (ScreenCols * ScreenRows);
          run.video[pos * 2] = next();
          run.video[pos * 2 + 1] = next();
        }
        break;
      }
      case 1: {
        int pos = (next() | (next() << 8)) % (ScreenCols * ScreenRows);
        int n = next();
        uint8_t ch = next(), attr = next();
        for (int k = 0; k < n && pos + k < ScreenCols * ScreenRows; ++k) {
          run.video[(pos + k) * 2] = ch;
          run.video[(pos + k) * 2 + 1] = attr;
        }
        break;
      }
      case 2:
        curX = next() % 83;
        curY = next() % 28;
        visible = (op & 4) != 0;
        Backend().Present(run.video, curX, curY, visible);
        run.Take("a present");
        run.Compare(curX, curY, visible);
        break;
      default:
        run.size = Sizes[next() % std::size(Sizes)];
        SetSize(run.pty, run.size);
        run.screen.Resize(run.size.rows, run.size.cols);
        raise(SIGWINCH);
        break;
    }
  }
  if (run.problem.empty()) {
    Backend().Present(run.video, curX, curY, visible);
    run.Take("the last present");
    run.Compare(curX, curY, visible);
  }
  // The session's handlers stand in for the fuzzer's until it ends: report after.
  EndTerminalSession();
  run.Take("the end of the session");
  FUZZ_CHECK(run.problem.empty(), std::string(term) + (run.utf8 ? " " : " C locale ") + std::to_string(run.size.cols) +
                                      "x" + std::to_string(run.size.rows) + ": " + run.problem);
  return 0;
}
