// The terminal backend on a pseudo-terminal: what reaches the terminal for
// hostile cell bytes, how little a small change sends, and that the
// terminal's modes come back at the end.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "terminal/keyboard.h"
#include "terminal/terminal.h"
#include "terminal/video.h"

namespace {

class TerminalOutput : public ::testing::Test {
 protected:
  int master = -1, slave = -1;
  std::string oldTerm;
  bool hadTerm = false;
  // The terminal the session starts on, and the locale.
  const char* term = "xterm-256color";
  const char* locale = "C.UTF-8";
  std::string oldLocale;
  bool hadLocale = false;
  unsigned short rows = 25, cols = 80;

  void SetUp() override {
    struct winsize ws {};
    ws.ws_row = rows;
    ws.ws_col = cols;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) GTEST_SKIP() << "no pseudo-terminals here";
    fcntl(master, F_SETFL, O_NONBLOCK);
    if (const char* t = std::getenv("TERM")) {
      hadTerm = true;
      oldTerm = t;
    }
    setenv("TERM", term, 1);
    if (const char* l = std::getenv("LC_ALL")) {
      hadLocale = true;
      oldLocale = l;
    }
    setenv("LC_ALL", locale, 1);
    ResetCrt();
    ResetKeyboard();
    std::string error;
    ASSERT_TRUE(StartTerminalSessionOn(slave, slave, &error)) << error;
    Take();
  }
  void TearDown() override {
    EndTerminalSession();
    UseHeadlessBackend();
    ResetKeyboard();
    if (hadTerm)
      setenv("TERM", oldTerm.c_str(), 1);
    else
      unsetenv("TERM");
    if (hadLocale)
      setenv("LC_ALL", oldLocale.c_str(), 1);
    else
      unsetenv("LC_ALL");
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
  }
  // Everything the terminal was sent so far.
  std::string Take() {
    std::string all;
    char buf[65536];
    for (;;) {
      ssize_t n = read(master, buf, sizeof buf);
      if (n <= 0) break;
      all.append(buf, size_t(n));
    }
    return all;
  }
  size_t PresentAndCount() {
    size_t before = TerminalBytesWritten();
    PresentNow();
    Take();
    return TerminalBytesWritten() - before;
  }
};

// Code points of a UTF-8 stream; a malformed byte comes out as 0xFFFD.
std::u32string CodePoints(const std::string& s) {
  std::u32string r;
  for (size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    int len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (len == 0 || i + size_t(len) > s.size()) {
      r += U'\uFFFD';
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? c : c & (0x7F >> len);
    for (int k = 1; k < len; ++k) cp = (cp << 6) | (s[i + size_t(k)] & 0x3F);
    r += cp;
    i += size_t(len);
  }
  return r;
}

TEST_F(TerminalOutput, CellBytesNeverReachTheTerminalRaw) {
  for (int i = 0; i < 2000; ++i) {
    VideoMemory[i * 2] = uint8_t(i % 256);
    VideoMemory[i * 2 + 1] = 0x07;
  }
  PresentNow();
  std::u32string out = CodePoints(Take());
  ASSERT_FALSE(out.empty());
  EXPECT_NE(out.find(U'\u2190'), std::u32string::npos);  // 0x1B as its arrow
  EXPECT_NE(out.find(U'\u2302'), std::u32string::npos);
  for (char32_t cp : out) {
    ASSERT_FALSE(cp == U'\uFFFD') << "a byte that is no UTF-8";
    ASSERT_FALSE(cp >= 0x80 && cp <= 0x9F) << "a C1 control";
    ASSERT_FALSE(cp == 0x07 || cp == 0x0E || cp == 0x0F || cp == 0x05) << "control " << int(cp);
  }
}

TEST_F(TerminalOutput, APaneScrollSendsUnderAThirdOfAFullRepaint) {
  // A main screen: a framed background, two panes of ten entries.
  TextAttr(0x17);
  ClrScr();
  auto drawPanes = [](int first, int panes) {
    for (int i = 0; i < 10; ++i) {
      for (int pane = 0; pane < panes; ++pane) {
        GotoXY(uint8_t(pane ? 42 : 2), uint8_t(12 + i));
        TextAttr(i == 3 ? 0x1F : 0x17);
        // Entry names differ all along, as real ones do.
        int n = first + i;
        std::string line = "#" + std::to_string(10000 + n) + "-";
        for (int k = 0; k < 24; ++k) line += char('A' + (n * 7 + k * (n % 5 + 3)) % 26);
        line.resize(38, ' ');
        Write(line);
      }
    }
  };
  for (int y = 1; y <= 10; ++y) {
    GotoXY(1, uint8_t(y));
    TextAttr(uint8_t(0x10 + y % 7));
    Write(std::string(80, char(0xB1)));
  }
  drawPanes(0, 2);
  PresentAndCount();
  ForceFullRepaint();
  size_t full = PresentAndCount();
  drawPanes(1, 1);  // the left pane one entry down: each of its lines changes
  size_t scroll = PresentAndCount();
  EXPECT_GT(full, 2000u);
  RecordProperty("scrollBytes", int(scroll));
  RecordProperty("fullBytes", int(full));
  EXPECT_LT(scroll * 3, full) << "scroll " << scroll << " bytes, full repaint " << full;
  EXPECT_EQ(PresentAndCount(), 0u);  // nothing changed: nothing sent
}

TEST_F(TerminalOutput, TheTerminalsModesComeBack) {
  struct termios during {};
  tcgetattr(slave, &during);
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  // Ctrl-C is a key, not a signal; the suspend key still stops the job.
  EXPECT_EQ(during.c_cc[VINTR], _POSIX_VDISABLE);
  EXPECT_EQ(during.c_cc[VQUIT], _POSIX_VDISABLE);
  EXPECT_NE(during.c_lflag & ISIG, 0u);
  EXPECT_EQ(during.c_cc[VSUSP], 0x1A);
  EndTerminalSession();
  struct termios after {};
  tcgetattr(slave, &after);
  EXPECT_NE(after.c_lflag & ICANON, 0u);
  EXPECT_NE(after.c_lflag & ECHO, 0u);
  EXPECT_NE(after.c_lflag & ISIG, 0u);
  EXPECT_TRUE(Backend().IsHeadless());
  std::string tail = Take();
  EXPECT_NE(tail.find("\x1b[?2004l"), std::string::npos);  // bracketed paste off again
}

// Curses learns the real size, not terminfo's 24 lines, so the scroll region
// it sets is the whole screen; the end sets it to the whole screen again
// before leaving the alternate screen, with keypad mode off.
TEST_F(TerminalOutput, TheScrollRegionIsTheWholeScreen) {
  EndTerminalSession();
  Take();
  struct winsize ws {};
  ws.ws_row = 40;
  ws.ws_col = 100;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
  std::string error;
  ASSERT_TRUE(StartTerminalSessionOn(slave, slave, &error)) << error;
  PresentNow();
  std::string start = Take();
  EXPECT_EQ(start.find("\x1b[1;24r"), std::string::npos);
  EXPECT_NE(start.find("\x1b[1;40r"), std::string::npos);
  EndTerminalSession();
  std::string tail = Take();
  size_t region = tail.find("\x1b[1;40r");
  ASSERT_NE(region, std::string::npos);
  EXPECT_LT(region, tail.find("\x1b[?1049l"));
  EXPECT_NE(tail.find("\x1b[?1l"), std::string::npos);  // keypad mode off
}

TEST_F(TerminalOutput, KeysFromTheTerminalArrive) {
  const std::string keys = "\x1b[17;5~q";
  ASSERT_EQ(write(master, keys.data(), keys.size()), ssize_t(keys.size()));
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 99);  // Ctrl-F6
  EXPECT_EQ(ReadKey(), 'q');
}

TEST_F(TerminalOutput, KeysTypedWhileTheNoticeShowsAreDropped) {
  auto resize = [&](unsigned short cols, unsigned short rows) {
    struct winsize ws {};
    ws.ws_col = cols;
    ws.ws_row = rows;
    ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
    raise(SIGWINCH);  // this process is not the pty's foreground job, so the kernel tells no one
  };
  resize(60, 20);
  ASSERT_EQ(write(master, "B", 1), 1);  // would erase an entry in a manager, unseen
  WaitForInput();                       // blocks until the byte is read
  EXPECT_NE(Take().find("80 x 25"), std::string::npos);
  EXPECT_FALSE(KeyPressed());
  resize(80, 25);
  ASSERT_EQ(write(master, "w", 1), 1);
  EXPECT_EQ(ReadKey(), 'w');
}

// Outside a UTF-8 locale no byte above 127 reaches the terminal: lines and
// shades come in its own line drawing, the rest as ASCII.
class TerminalOutputCLocale : public TerminalOutput {
 protected:
  TerminalOutputCLocale() { locale = "C"; }
};

TEST_F(TerminalOutputCLocale, OnlyAsciiReachesTheTerminal) {
  // Every byte once, some blinking (whose sgr0 may end the line drawing);
  // few enough bytes that the pseudo-terminal takes them all unread.
  for (int i = 0; i < 256; ++i) {
    VideoMemory[i * 2] = uint8_t(i);
    VideoMemory[i * 2 + 1] = uint8_t(i % 64 ? 0x07 : 0x9E);
  }
  const uint8_t box[] = {0xC9, 0xCD, 0xBB, 'A'};  // ╔═╗A
  for (size_t i = 0; i < std::size(box); ++i) {
    VideoMemory[(1900 + i) * 2] = box[i];
    VideoMemory[(1900 + i) * 2 + 1] = 0x07;
  }
  PresentNow();
  std::string out = Take();
  EndTerminalSession();
  out += Take();
  for (char c : out) ASSERT_LT(uint8_t(c), 0x80) << "a byte above 127";
  EXPECT_NE(out.find("\x1b(0lqk\x1b(BA"), std::string::npos);  // xterm's line drawing in and out
}

// A terminal without an alternate screen (curses then has nothing to send at
// its start, and keeps what it has) in a window smaller than 80 x 25.
class TerminalOutputSmallVt220 : public TerminalOutput {
 protected:
  TerminalOutputSmallVt220() {
    term = "vt220";
    rows = 24;
  }
};

TEST_F(TerminalOutputSmallVt220, AWindowEnlargedBeforeTheFirstScreenScrollsOverItsNewHeight) {
  struct winsize ws {};
  ws.ws_row = 40;
  ws.ws_col = 100;
  ASSERT_EQ(ioctl(master, TIOCSWINSZ, &ws), 0);
  raise(SIGWINCH);
  for (int i = 0; i < 2000; ++i) {
    VideoMemory[i * 2] = uint8_t('A' + i / 80);
    VideoMemory[i * 2 + 1] = 0x07;
  }
  PresentNow();
  // A region of the old 24 rows would hold the cursor at row 24 on its way
  // down: row 25 would be drawn over row 24.
  const std::string out = Take();
  std::string last;  // "top;bottom" of the last ESC [ top ; bottom r
  for (size_t at = out.find("\x1b["); at != std::string::npos; at = out.find("\x1b[", at + 1)) {
    const size_t end = out.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && out[end] == 'r') last = out.substr(at + 2, end - at - 2);
  }
  EXPECT_TRUE(last.empty() || last == "1;40") << "scroll region " << last << " on a terminal of 40 rows";
  EXPECT_NE(out.find("YYYY"), std::string::npos);
}

// A terminal type terminfo does not know, or one that cannot address the
// cursor, is refused before anything reaches the terminal.
TEST(TerminalRefusal, TerminalsThatCannotShowTheScreenAreRefused) {
  const char* oldTerm = std::getenv("TERM");
  const std::string saved = oldTerm ? oldTerm : "";
  struct Case {
    const char* term;
    const char* why;
  } cases[] = {
      {"dumb", "cannot position the cursor"},
      {"no-such-terminal-type", "unknown terminal type \"no-such-terminal-type\""},
  };
  for (const Case& c : cases) {
    int master = -1, slave = -1;
    struct winsize ws {};
    ws.ws_row = 25;
    ws.ws_col = 80;
    if (openpty(&master, &slave, nullptr, nullptr, &ws) != 0) GTEST_SKIP() << "no pseudo-terminals here";
    fcntl(master, F_SETFL, O_NONBLOCK);
    setenv("TERM", c.term, 1);
    std::string error;
    EXPECT_FALSE(StartTerminalSessionOn(slave, slave, &error)) << c.term;
    EXPECT_NE(error.find(c.why), std::string::npos) << error;
    EXPECT_FALSE(TerminalSessionActive());
    EXPECT_TRUE(Backend().IsHeadless());
    struct termios after {};
    tcgetattr(slave, &after);
    EXPECT_NE(after.c_lflag & ICANON, 0u) << c.term;
    char buf[256];
    EXPECT_LE(read(master, buf, sizeof buf), 0) << c.term << ": bytes reached the terminal";
    close(master);
    close(slave);
  }
  if (oldTerm)
    setenv("TERM", saved.c_str(), 1);
  else
    unsetenv("TERM");
  UseHeadlessBackend();
}

}  // namespace
