// The key decoder: what each terminal family sends for a key, and the DOS
// bytes it must become, also when a read splits the sequence anywhere; what
// a mouse report becomes, and that none of it ever arrives as keys.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "terminal/key_decoder.h"

namespace {

using TF = TerminalFamily;

// A DOS extended key is a zero byte followed by its code. The zero is built by count because a
// "\0" literal would convert to an empty string.
std::string Ext(int code) { return std::string(1, '\0') + char(code); }

// One row: the bytes a terminal sends and the DOS bytes expected for them. An empty dos means the
// input must be swallowed without a trace, and what is the label printed when a row fails.
struct KeyCase {
  TF family;
  const char* what;
  std::string bytes;
  std::string dos;
};

// Feeds the bytes in one read at time 0. The tick far in the future then settles whatever is still
// waiting for more input; without it a lone Esc would not have come out yet.
std::string DecodeAll(TF family, const std::string& bytes) {
  KeyDecoder d(family);
  std::string out;
  d.Feed(bytes, 0, out);
  d.Tick(10000, out);
  return out;
}

// Same input as DecodeAll, but cut before index at, with the second part 10 ms later. The decoder
// has to carry a half-read sequence or UTF-8 character from one Feed to the next.
std::string DecodeSplit(TF family, const std::string& bytes, size_t at) {
  KeyDecoder d(family);
  std::string out;
  d.Feed(bytes.substr(0, at), 0, out);
  d.Tick(10, out);  // the rest comes soon after: nothing may resolve yet
  d.Feed(bytes.substr(at), 10, out);
  d.Tick(10000, out);
  return out;
}

// In the xterm forms the modifier number is 1 plus Shift 1, Alt 2, Ctrl 4 and Meta 8. So ;6 is
// Ctrl with Shift and gives Ctrl-F5 (98), while ;4 and ;7 both contain Alt and give Alt-F5 (108).
// The family matters because the same bytes differ in meaning: ESC [ 23 ~ is F11 for Generic but
// Shift-F1 for Rxvt. Some literals are written in two pieces because a hex escape takes in all hex
// digits after it, so "\x1bd" would not be Esc and d.
const KeyCase Cases[] = {
    // xterm, VTE (GNOME Terminal) and Konsole
    {TF::Generic, "F1", "\x1bOP", Ext(59)},
    {TF::Generic, "F2", "\x1bOQ", Ext(60)},
    {TF::Generic, "F3", "\x1bOR", Ext(61)},
    {TF::Generic, "F4", "\x1bOS", Ext(62)},
    {TF::Generic, "F5", "\x1b[15~", Ext(63)},
    {TF::Generic, "F6", "\x1b[17~", Ext(64)},
    {TF::Generic, "F8", "\x1b[19~", Ext(66)},
    {TF::Generic, "F10", "\x1b[21~", Ext(68)},
    {TF::Generic, "F11", "\x1b[23~", Ext(133)},
    {TF::Generic, "Ctrl-F12", "\x1b[24;5~", Ext(138)},
    {TF::Generic, "Shift-F1", "\x1b[1;2P", Ext(84)},
    {TF::Generic, "Shift-F5", "\x1b[15;2~", Ext(88)},
    {TF::Generic, "Shift-F6", "\x1b[17;2~", Ext(89)},
    {TF::Generic, "Shift-F10", "\x1b[21;2~", Ext(93)},
    {TF::Generic, "Ctrl-F1", "\x1b[1;5P", Ext(94)},
    {TF::Generic, "Ctrl-F5", "\x1b[15;5~", Ext(98)},
    {TF::Generic, "Ctrl-F6", "\x1b[17;5~", Ext(99)},
    {TF::Generic, "Ctrl-F8", "\x1b[19;5~", Ext(101)},
    {TF::Generic, "Alt-F1", "\x1b[1;3P", Ext(104)},
    {TF::Generic, "Alt-F10", "\x1b[21;3~", Ext(113)},
    {TF::Generic, "Ctrl-Shift-F5: Ctrl wins", "\x1b[15;6~", Ext(98)},
    {TF::Generic, "Shift-Alt-F5: Alt wins", "\x1b[15;4~", Ext(108)},
    {TF::Generic, "Ctrl-Alt-F5", "\x1b[15;7~", Ext(108)},
    {TF::Generic, "Meta-F5", "\x1b[15;9~", Ext(108)},
    {TF::Generic, "Konsole (old) Shift-F1", "\x1bO2P", Ext(84)},
    {TF::Generic, "Konsole (old) Ctrl-F3", "\x1bO5R", Ext(96)},
    {TF::Generic, "VTE (old) Shift-F1", "\x1bO1;2P", Ext(84)},
    {TF::Generic, "Up", "\x1b[A", Ext(72)},
    {TF::Generic, "Down", "\x1b[B", Ext(80)},
    {TF::Generic, "Right", "\x1b[C", Ext(77)},
    {TF::Generic, "Left", "\x1b[D", Ext(75)},
    {TF::Generic, "Up, application mode", "\x1bOA", Ext(72)},
    {TF::Generic, "Left, application mode", "\x1bOD", Ext(75)},
    {TF::Generic, "Home", "\x1b[H", Ext(71)},
    {TF::Generic, "End", "\x1b[F", Ext(79)},
    {TF::Generic, "Home, application mode", "\x1bOH", Ext(71)},
    {TF::Generic, "End, application mode", "\x1bOF", Ext(79)},
    {TF::Generic, "Ins", "\x1b[2~", Ext(82)},
    {TF::Generic, "Del", "\x1b[3~", Ext(83)},
    {TF::Generic, "PgUp", "\x1b[5~", Ext(73)},
    {TF::Generic, "PgDn", "\x1b[6~", Ext(81)},
    {TF::Generic, "Shift-Up is Up", "\x1b[1;2A", Ext(72)},
    {TF::Generic, "Ctrl-Up", "\x1b[1;5A", Ext(141)},
    {TF::Generic, "Ctrl-Left", "\x1b[1;5D", Ext(115)},
    {TF::Generic, "Alt-Down", "\x1b[1;3B", Ext(160)},
    {TF::Generic, "Ctrl-Home", "\x1b[1;5H", Ext(119)},
    {TF::Generic, "Ctrl-Del", "\x1b[3;5~", Ext(147)},
    {TF::Generic, "Shift-Tab", "\x1b[Z", Ext(15)},
    {TF::Generic, "keypad Enter", "\x1bOM", "\r"},
    {TF::Generic, "keypad 7", "\x1bOw", "7"},
    {TF::Generic, "CSI u Shift-Tab", "\x1b[9;2u", Ext(15)},
    {TF::Generic, "CSI u Alt-d", "\x1b[100;3u", Ext(32)},
    {TF::Generic, "CSI u Ctrl-d", "\x1b[100;5u", "\x04"},
    {TF::Generic, "modifyOtherKeys Ctrl-d", "\x1b[27;5;100~", "\x04"},
    {TF::Generic, "Alt-d",
     "\x1b"
     "d",
     Ext(32)},
    {TF::Generic, "Alt-D",
     "\x1b"
     "D",
     Ext(32)},
    {TF::Generic, "Alt-q", "\x1bq", Ext(16)},
    {TF::Generic, "Alt-m", "\x1bm", Ext(50)},
    {TF::Generic, "Alt-1",
     "\x1b"
     "1",
     Ext(120)},
    {TF::Generic, "Alt-0",
     "\x1b"
     "0",
     Ext(129)},
    {TF::Generic, "Alt-Backspace", "\x1b\x7f", Ext(14)},
    {TF::Generic, "Alt with punctuation is dropped", "\x1b?", ""},
    {TF::Generic, "Alt with an F-key by Esc prefix", "\x1b\x1b[15~", Ext(108)},
    // rxvt
    {TF::Rxvt, "F1", "\x1b[11~", Ext(59)},
    {TF::Rxvt, "F5", "\x1b[15~", Ext(63)},
    {TF::Rxvt, "Shift-F1", "\x1b[23~", Ext(84)},
    {TF::Rxvt, "Shift-F2", "\x1b[24~", Ext(85)},
    {TF::Rxvt, "Shift-F3", "\x1b[25~", Ext(86)},
    {TF::Rxvt, "Shift-F5", "\x1b[28~", Ext(88)},
    {TF::Rxvt, "Shift-F6", "\x1b[29~", Ext(89)},
    {TF::Rxvt, "Shift-F8", "\x1b[32~", Ext(91)},
    {TF::Rxvt, "Shift-F10", "\x1b[34~", Ext(93)},
    {TF::Rxvt, "Ctrl-F1", "\x1b[11^", Ext(94)},
    {TF::Rxvt, "Ctrl-F5", "\x1b[15^", Ext(98)},
    {TF::Rxvt, "Ctrl-F6", "\x1b[17^", Ext(99)},
    {TF::Rxvt, "Ctrl-F10", "\x1b[21^", Ext(103)},
    {TF::Rxvt, "Ctrl-Shift-F1", "\x1b[23^", Ext(94)},
    {TF::Rxvt, "Shift-F11", "\x1b[23$", Ext(135)},
    {TF::Rxvt, "Alt-F1", "\x1b\x1b[11~", Ext(104)},
    {TF::Rxvt, "Alt-Shift-F6", "\x1b\x1b[29~", Ext(109)},
    {TF::Rxvt, "Home", "\x1b[7~", Ext(71)},
    {TF::Rxvt, "End", "\x1b[8~", Ext(79)},
    {TF::Rxvt, "Shift-Home", "\x1b[7$", Ext(71)},
    {TF::Rxvt, "Ctrl-Home", "\x1b[7^", Ext(119)},
    {TF::Rxvt, "Ctrl-Shift-Ins", "\x1b[2@", Ext(146)},
    {TF::Rxvt, "Shift-Up", "\x1b[a", Ext(72)},
    {TF::Rxvt, "Ctrl-Up", "\x1bOa", Ext(141)},
    {TF::Rxvt, "Ctrl-Left", "\x1bOd", Ext(115)},
    {TF::Rxvt, "Alt-Up", "\x1b\x1b[A", Ext(152)},
    // the Linux console
    {TF::LinuxConsole, "F1", "\x1b[[A", Ext(59)},
    {TF::LinuxConsole, "F5", "\x1b[[E", Ext(63)},
    {TF::LinuxConsole, "F6", "\x1b[17~", Ext(64)},
    {TF::LinuxConsole, "F11", "\x1b[23~", Ext(133)},
    {TF::LinuxConsole, "Shift-F1", "\x1b[25~", Ext(84)},
    {TF::LinuxConsole, "Shift-F2", "\x1b[26~", Ext(85)},
    {TF::LinuxConsole, "Shift-F3", "\x1b[28~", Ext(86)},
    {TF::LinuxConsole, "Shift-F6", "\x1b[32~", Ext(89)},
    {TF::LinuxConsole, "Shift-F8", "\x1b[34~", Ext(91)},
    {TF::LinuxConsole, "Home", "\x1b[1~", Ext(71)},
    {TF::LinuxConsole, "End", "\x1b[4~", Ext(79)},
    // tmux and screen (their own key strings, whatever the outer terminal)
    {TF::Generic, "tmux Home", "\x1b[1~", Ext(71)},
    {TF::Generic, "tmux End", "\x1b[4~", Ext(79)},
    {TF::Generic, "tmux S-F6", "\x1b[17;2~", Ext(89)},
    {TF::Generic, "tmux M-F2", "\x1b[12;3~", Ext(105)},
    {TF::Generic, "screen F1", "\x1bOP", Ext(59)},
    {TF::Generic, "screen F10", "\x1b[21~", Ext(68)},
    {TF::Generic, "screen Up", "\x1bOA", Ext(72)},
    // plain bytes
    {TF::Generic, "Enter", "\r", "\r"},
    {TF::Generic, "LF as Enter", "\n", "\r"},
    {TF::Generic, "CR LF is one Enter", "\r\n", "\r"},
    {TF::Generic, "Backspace (DEL)", "\x7f", "\b"},
    {TF::Generic, "Backspace (BS)", "\b", "\b"},
    {TF::Generic, "Tab", "\t", "\t"},
    {TF::Generic, "Ctrl-C", "\x03", "\x03"},
    {TF::Generic, "Ctrl-@", std::string(1, '\0'), Ext(3)},
    {TF::Generic, "letters", "aZ;", "aZ;"},
    // UTF-8
    {TF::Generic, "e acute", "\xC3\xA9", "\x82"},
    {TF::Generic, "light shade", "\xE2\x96\x91", "\xB0"},
    {TF::Generic, "no euro in CP437",
     "\xE2\x82\xAC"
     "x",
     "x"},
    {TF::Generic, "a typed arrow is not Esc", "\xE2\x86\x90", ""},
    {TF::Generic, "outside the BMP",
     "\xF0\x9F\x98\x80"
     "x",
     "x"},
    {TF::Generic, "a stray continuation byte",
     "\x80"
     "x",
     "x"},
    {TF::Generic, "a broken character", "\xC3(", "("},
    {TF::Generic, "an overlong slash",
     "\xC0\xAF"
     "x",
     "x"},
    {TF::Generic, "C1 control",
     "\xC2\x9B"
     "x",
     "x"},
    // unknown sequences are swallowed whole
    {TF::Generic, "unknown tilde key", "\x1b[99~x", "x"},
    {TF::Generic, "device attributes reply", "\x1b[?1;2c", ""},
    {TF::Generic, "focus in", "\x1b[I", ""},
    {TF::Generic, "SGR mouse", "\x1b[<0;10;5M", ""},
    // The old X10 mouse form: ESC [ M and three bytes, none of them typed.
    {TF::Generic, "X10 mouse", "\x1b[M !!x", "x"},
    {TF::Generic, "keypad 5", "\x1b[E", ""},
    {TF::Generic, "intermediate byte",
     "\x1b[1 q"
     "x",
     "x"},
    {TF::Generic, "unknown SS3", "\x1bO~x", "x"},
    {TF::Generic, "a sequence broken by another", "\x1b[1;\x1b[A", Ext(72)},
    {TF::Generic, "keys around a sequence", "a\x1b[Bb", "a" + Ext(80) + "b"},
    // Esc
    {TF::Generic, "lone Esc", "\x1b", "\x1b"},
    {TF::Generic, "Esc Esc", "\x1b\x1b", "\x1b\x1b"},
    {TF::Generic, "Esc then Enter is Alt-Enter", "\x1b\r", Ext(28)},
    {TF::Generic, "Esc then a control byte", "\x1b\x01", "\x1b\x01"},
};

// Each row gets a fresh decoder inside DecodeAll, so a sequence left open by one row cannot colour
// the next.
TEST(KeyDecoder, TerminalFamiliesTable) {
  for (const KeyCase& c : Cases) EXPECT_EQ(DecodeAll(c.family, c.bytes), c.dos) << c.what;
}

TEST(KeyDecoder, EverySplitPointGivesTheSameKeys) {
  for (const KeyCase& c : Cases) {
    // Starts at 1 and stops before the size, so both parts hold at least one byte; rows of a
    // single byte are skipped. The cuts also fall between CR and LF and inside UTF-8 characters,
    // where the result must be the same as in one read.
    for (size_t at = 1; at < c.bytes.size(); ++at)
      EXPECT_EQ(DecodeSplit(c.family, c.bytes, at), c.dos) << c.what << " split at " << at;
  }
}

// A line feed is swallowed only as the second half of a CR LF pair, and the pair has a time limit.
// The line feed at 1000 ms is too late to belong to the carriage return at 0, so it becomes an
// Enter.
TEST(KeyDecoder, ALineFeedLongAfterACarriageReturnIsAKeyOfItsOwn) {
  KeyDecoder d;
  std::string out;
  d.Feed("\r", 0, out);
  d.Feed("\n", 1000, out);
  d.Feed("\r", 2000, out);
  // The x comes between the carriage return and the line feed, so they are no pair although only 1
  // ms apart, and the line feed counts as an Enter.
  d.Feed("x\n", 2001, out);
  d.Feed("\r\n", 2002, out);
  // The pair in the read before has already used up its line feed, so this one is a key again.
  // After the x that makes three Enters: this one, the pair, and the line feed behind the x.
  d.Feed("\n", 2003, out);
  EXPECT_EQ(out, "\r\r\rx\r\r\r");
}

// A longer name such as rxvt-unicode-256color still selects its family, and names without a table
// of their own fall back to Generic. So does null, which is what getenv returns for an unset
// variable.
TEST(KeyDecoder, FamilyFromTerm) {
  EXPECT_EQ(FamilyForTerm("rxvt-unicode-256color"), TF::Rxvt);
  EXPECT_EQ(FamilyForTerm("linux"), TF::LinuxConsole);
  EXPECT_EQ(FamilyForTerm("xterm-256color"), TF::Generic);
  EXPECT_EQ(FamilyForTerm("tmux-256color"), TF::Generic);
  EXPECT_EQ(FamilyForTerm(nullptr), TF::Generic);
}

// An Esc may be the key or the start of a sequence, so it is held back until its delay has passed.
// With 50 ms and a read at 1000 the deadline is 1050, and that moment itself counts as passed:
// 1049 gives nothing, 1050 gives the Esc.
TEST(KeyDecoder, LoneEscResolvesAfterItsDelay) {
  KeyDecoder d(TF::Generic, 50);
  std::string out;
  d.Feed("\x1b", 1000, out);
  EXPECT_EQ(out, "");
  // The remaining time is counted from the moment passed in, not from the last call: 1050 - 1030
  // leaves 20.
  EXPECT_EQ(d.MsUntilDeadline(1000), 50);
  EXPECT_EQ(d.MsUntilDeadline(1030), 20);
  d.Tick(1049, out);
  EXPECT_EQ(out, "");
  d.Tick(1050, out);
  EXPECT_EQ(out, "\x1b");
  // -1 means that nothing is pending, so a caller has no deadline to wake up for.
  EXPECT_EQ(d.MsUntilDeadline(1050), -1);
}

// At 150 ms the 50 ms delay of the test above would have given up the Esc as a key. With 200 ms it
// is still held, and the d joins it at once, without a further tick.
TEST(KeyDecoder, EscDelayIsConfigurable) {
  KeyDecoder d(TF::Generic, 200);
  std::string out;
  d.Feed("\x1b", 0, out);
  d.Tick(150, out);
  EXPECT_EQ(out, "");
  d.Feed("d", 150, out);  // still within the delay: Alt-D
  EXPECT_EQ(out, Ext(32));
}

// Once a bracket has followed the Esc, the short delay no longer applies: at 100 ms, twice the Esc
// delay, nothing may come out. The rest at 120 ms completes ESC [ 1 ; 2 P, which is Shift-F1.
TEST(KeyDecoder, AStartedSequenceWaitsLongerThanALoneEsc) {
  KeyDecoder d(TF::Generic, 50);
  std::string out;
  d.Feed("\x1b[1", 0, out);
  d.Tick(100, out);  // a transport split, not an Esc key
  EXPECT_EQ(out, "");
  d.Feed(";2P", 120, out);
  EXPECT_EQ(out, Ext(84));
}

// Dropping means that not even the Esc is handed out. Had the start still been held, the x would
// have been taken as its final byte and lost.
TEST(KeyDecoder, AnUnfinishedSequenceIsDroppedAtItsDeadline) {
  KeyDecoder d;
  std::string out;
  d.Feed("\x1b[1;", 0, out);
  d.Tick(5000, out);
  EXPECT_EQ(out, "");
  d.Feed("x", 5001, out);
  EXPECT_EQ(out, "x");
}

// Text between the markers ESC [ 200 ~ and ESC [ 201 ~ goes to a store of its own, fetched with
// TakePaste, so pasted letters cannot run as commands. Only the q and the x around it are keys.
TEST(KeyDecoder, BracketedPasteIsKeptOutOfTheKeys) {
  KeyDecoder d;
  std::string out, paste;
  // What becomes of the pasted part: e acute turns into CP437 0x82, CR LF into a single CR, the
  // Tab vanishes, and of the arrow key's sequence only the Esc goes, leaving "[A" as plain text.
  d.Feed("q\x1b[200~B@ \xC3\xA9\r\nline2\t\x1b[A\x1b[201~x", 0, out);
  EXPECT_EQ(out, "qx");
  ASSERT_TRUE(d.TakePaste(paste));
  // Command letters stay text; lines are separated by CR; an Esc, a Tab or
  // any other control character never gets in.
  EXPECT_EQ(paste, "B@ \x82\rline2[A");
  // Taking a paste removes it, so the second call finds none.
  EXPECT_FALSE(d.TakePaste(paste));
}

// The cuts fall inside the start marker, the three-byte shade character and the end marker. An end
// marker cut in two must neither close the paste early nor leave its first bytes in the text.
TEST(KeyDecoder, PasteSplitAnywhereStaysAPaste) {
  const std::string bytes = "\x1b[200~ab\xE2\x96\x91\x1b[201~c";
  for (size_t at = 1; at < bytes.size(); ++at) {
    KeyDecoder d;
    std::string out, paste;
    d.Feed(bytes.substr(0, at), 0, out);
    // The rest comes soon after: within a lone Esc's delay, or within the
    // second a paste may pause.
    int64_t later = d.InPaste() ? 900 : 10;
    // The tick comes before the second part and at the same time, so a timeout that strikes too
    // early would end the sequence or the paste and show up as wrong keys.
    d.Tick(later, out);
    d.Feed(bytes.substr(at), later, out);
    EXPECT_EQ(out, "c") << "split at " << at;
    EXPECT_TRUE(d.TakePaste(paste)) << "split at " << at;
    EXPECT_EQ(paste, "ab\xB0") << "split at " << at;
  }
}

// Keys and pastes are fetched separately, so a paste carries the number of key bytes put out
// before it. Here the keys are "x\r": the first paste has 1 and the second 2, which lets a caller
// replay everything in the order it was typed.
TEST(KeyDecoder, KeysAroundAPasteKeepTheirOrder) {
  KeyDecoder d;
  std::string out;
  d.Feed("x\x1b[200~abc\x1b[201~\r\x1b[200~de\x1b[201~", 0, out);
  EXPECT_EQ(out, "x\r");
  KeyDecoder::Paste first, second;
  ASSERT_TRUE(d.TakePaste(first));
  ASSERT_TRUE(d.TakePaste(second));
  EXPECT_EQ(first.text, "abc");
  EXPECT_EQ(first.at, 1u);  // after x, before Enter
  EXPECT_EQ(second.text, "de");
  EXPECT_EQ(second.at, 2u);
}

// A paste whose end marker never comes ends after a second without data;
// one cut at its size limit drops the rest up to its end marker or a silence.
// Either way the keys after it are keys again.
TEST(KeyDecoder, APasteThatNeverEndsGivesTheKeysBack) {
  // Longer than the 65536 bytes a paste may hold, so the limit is reached whether or not an end
  // marker follows.
  const std::string big(70000, 'a');
  struct Case {
    const char* what;
    std::vector<std::pair<int64_t, std::string>> feeds;  // time, bytes
    // The moment the paste must be over. 0 means that its end marker is among the bytes fed, so
    // there is no silence to wait for.
    int64_t tickAt;
    size_t pasteSize;
    std::string keys;  // what arrives as keys after the tick, from "q" fed at tickAt
  } cases[] = {
      {"silence", {{0, "\x1b[200~abc"}}, 1000, 3, "q"},
      {"silence after a held-back marker start", {{0, "\x1b[200~abc\x1b[20"}}, 1000, 3, "q"},
      {"data keeps it open", {{0, "\x1b[200~ab"}, {900, "c"}}, 1900, 3, "q"},
      {"size limit, then its end", {{0, "\x1b[200~" + big + "BBB\x1b[201~z"}}, 0, 65536, "zq"},
      {"size limit, then silence", {{0, "\x1b[200~" + big}, {500, "BBB"}}, 1500, 65536, "q"},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    std::string out;
    // Ticking before each read gives a pause between reads the chance to end the paste. In the row
    // with data at 900 ms it must not, and that data moves the end from 1000 to 1900.
    for (const auto& [at, bytes] : c.feeds) {
      d.Tick(at, out);
      d.Feed(bytes, at, out);
    }
    // Checks the limit to the millisecond: one before tickAt the paste is still open with 1 ms to
    // go, and at tickAt it is closed. Past the size limit the dropped bytes count as data too, so
    // the BBB at 500 puts the end at 1500.
    if (c.tickAt > 0) {
      EXPECT_TRUE(d.InPaste()) << c.what;
      EXPECT_EQ(d.MsUntilDeadline(c.tickAt - 1), 1) << c.what;
      d.Tick(c.tickAt - 1, out);
      EXPECT_TRUE(d.InPaste()) << c.what;
    }
    d.Tick(c.tickAt, out);
    EXPECT_FALSE(d.InPaste()) << c.what;
    // Fed at the very moment the paste ends, this must arrive as a key. The z in one row follows
    // the end marker directly, so it comes out before the q.
    d.Feed("q", c.tickAt, out);
    EXPECT_EQ(out, c.keys) << c.what;
    std::string paste;
    ASSERT_TRUE(d.TakePaste(paste)) << c.what;
    EXPECT_EQ(paste.size(), c.pasteSize) << c.what;
    // B stands only in the bytes sent beyond the size limit, so finding one would mean that part
    // of the dropped rest was kept.
    EXPECT_EQ(paste.find('B'), std::string::npos) << c.what;
    EXPECT_FALSE(d.TakePaste(paste)) << c.what;
  }
}

// A sequence far longer than a real one must still be followed to its final byte. Giving up
// halfway would spill the remaining digits and signs into the keys.
TEST(KeyDecoder, RunawaySequenceIsSwallowedWithoutGrowing) {
  // Whole or cut by reads anywhere: none of it arrives as typed keys ("?" would copy an entry).
  for (const std::string& runaway : {"\x1b[" + std::string(500, '1') + "?~", "\x1bO" + std::string(40, '9') + "q",
                                     "\x1b[" + std::string(100, '4') + "$10$["}) {
    // Steps of 7 keep the number of runs small while moving the cut through the whole length. The
    // cut may equal the size, and then the second read is just the z.
    for (size_t at = 1; at <= runaway.size(); at += 7) {
      KeyDecoder d;
      std::string out;
      d.Feed(runaway.substr(0, at), 0, out);
      // The z is the first byte after the end of the sequence. It shows that the swallowing stops
      // in the right place and takes no key with it.
      d.Feed(runaway.substr(at) + "z", 10, out);
      d.Tick(10000, out);
      EXPECT_EQ(out, "z") << "cut at " << at;
    }
  }
  // What comes long after a runaway cut off is typed anew.
  KeyDecoder d;
  std::string out;
  // No tick runs between the two reads, so Feed itself has to notice from its time that the old
  // sequence has expired. Otherwise "12x" would be swallowed as its continuation.
  d.Feed("\x1b[" + std::string(100, '1'), 0, out);
  d.Feed("12x", 5000, out);
  EXPECT_EQ(out, "12x");
}

// What the mouse did, as the tests spell it: "click 10,5", "double 10,5",
// "up 10,5", "down 10,5", in the order the decoder gave them.
std::string MouseText(const MouseEvent& e) {
  // Indexed by the numeric value of the kind, so the order here must follow the enumerators of
  // MouseEvent; a new or moved one needs the same change here.
  static const char* const Names[] = {"click", "double", "up", "down"};
  return std::string(Names[int(e.kind)]) + " " + std::to_string(e.x) + "," + std::to_string(e.y);
}

// Empties the decoder's queue of mouse events, oldest first, until TakeMouse reports that none is
// left.
std::vector<std::string> TakeMice(KeyDecoder& d) {
  std::vector<std::string> mice;
  KeyDecoder::Mouse m;
  while (d.TakeMouse(m)) mice.push_back(MouseText(m.event));
  return mice;
}

// A row lists the bytes, the keys and the mouse events expected from them; with mice empty the
// report is swallowed. The SGR form is ESC [ < button ; column ; row, ended by M for a press and m
// for a release. Added to the button are 4 for Shift, 16 for Ctrl, 32 for motion and 64 for the
// wheel: 68 is the wheel up with Shift and still gives "up", and 32 is a drag with the left button
// and gives nothing. Columns run from 1 to 80 and rows from 1 to 25; a report outside them is
// dropped, not clamped.
struct MouseCase {
  const char* what;
  std::string bytes;
  std::string keys;
  std::vector<std::string> mice;
};

using Mice = std::vector<std::string>;

// All fed at one moment: two presses on one cell are a double-click.
const MouseCase MouseCases[] = {
    {"left press", "\x1b[<0;10;5M", "", {"click 10,5"}},
    {"press and release", "\x1b[<0;10;5M\x1b[<0;10;5m", "", {"click 10,5"}},
    {"a release alone", "\x1b[<0;10;5m", "", {}},
    {"middle button", "\x1b[<1;10;5M\x1b[<1;10;5m", "", {}},
    {"right button", "\x1b[<2;10;5M\x1b[<2;10;5m", "", {}},
    {"wheel up", "\x1b[<64;3;7M", "", {"up 3,7"}},
    {"wheel down", "\x1b[<65;3;7M", "", {"down 3,7"}},
    {"wheel sideways", "\x1b[<66;3;7M\x1b[<67;3;7M", "", {}},
    {"Ctrl-click is a click", "\x1b[<16;10;5M", "", {"click 10,5"}},
    {"Shift with the wheel", "\x1b[<68;3;7M", "", {"up 3,7"}},
    {"a drag", "\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<32;12;5M\x1b[<0;12;5m", "", {"click 10,5"}},
    {"motion without a button", "\x1b[<35;11;5M", "", {}},
    {"button 8", "\x1b[<128;10;5M", "", {}},
    {"the screen's corners", "\x1b[<0;1;1M\x1b[<0;80;25M", "", {"click 1,1", "click 80,25"}},
    {"a column past 80", "\x1b[<0;81;5M", "", {}},
    {"a row past 25", "\x1b[<0;10;26M", "", {}},
    {"column 0", "\x1b[<0;0;5M", "", {}},
    {"row 0", "\x1b[<0;10;0M", "", {}},
    {"a huge column", "\x1b[<0;99999999999;5M", "", {}},
    {"two numbers", "\x1b[<0;10M", "", {}},
    {"four numbers", "\x1b[<0;10;5;1M", "", {}},
    {"an empty button", "\x1b[<;10;5M", "", {}},
    {"an empty column", "\x1b[<0;;5M", "", {}},
    {"a sub-parameter", "\x1b[<0:1;10;5M", "", {}},
    {"a second marker", "\x1b[<0;<10;5M", "", {}},
    {"an intermediate byte", "\x1b[<0;10;5 Mx", "x", {}},
    {"another final byte", "\x1b[<0;10;5Hx", "x", {}},
    {"keys around a click", "a\x1b[<0;10;5Mb", "ab", {"click 10,5"}},
    {"Esc just before a click", "\x1b\x1b[<0;10;5M", "\x1b", {"click 10,5"}},
    {"Esc just before an X10 report", "\x1b\x1b[M !!", "\x1b", {}},
    {"X10 report with high bytes", "\x1b[M\xff\xfe\x80x", "x", {}},
    {"X10 report broken off", "\x1b[M \x1b[A", Ext(72), {}},
    {"a report broken off", "\x1b[<0;1\x1b[A", Ext(72), {}},
    {"double-click", "\x1b[<0;10;5M\x1b[<0;10;5m\x1b[<0;10;5M\x1b[<0;10;5m", "", {"click 10,5", "double 10,5"}},
    {"a third click starts anew", "\x1b[<0;4;4M\x1b[<0;4;4M\x1b[<0;4;4M", "", {"click 4,4", "double 4,4", "click 4,4"}},
    {"two cells", "\x1b[<0;10;5M\x1b[<0;11;5M", "", {"click 10,5", "click 11,5"}},
    {"a right click between", "\x1b[<0;10;5M\x1b[<2;10;5M\x1b[<0;10;5M", "", {"click 10,5", "click 10,5"}},
    {"the wheel between", "\x1b[<0;10;5M\x1b[<64;10;5M\x1b[<0;10;5M", "", {"click 10,5", "up 10,5", "click 10,5"}},
};

// Keys and events are compared in the same run, since a malformed report could go wrong either
// way: its digits could leak out as keys, or it could pass for a click.
TEST(KeyDecoderMouse, ReportsTable) {
  for (const MouseCase& c : MouseCases) {
    KeyDecoder d;
    std::string out;
    d.Feed(c.bytes, 0, out);
    d.Tick(10000, out);
    EXPECT_EQ(out, c.keys) << c.what;
    EXPECT_EQ(TakeMice(d), c.mice) << c.what;
  }
}

// Does not use DecodeSplit because the events have to be fetched from the decoder itself. The
// second part comes 10 ms later, well inside the double-click time, so the rows with two presses
// must still give a double.
TEST(KeyDecoderMouse, EverySplitPointGivesTheSameEvents) {
  for (const MouseCase& c : MouseCases) {
    for (size_t at = 1; at < c.bytes.size(); ++at) {
      KeyDecoder d;
      std::string out;
      d.Feed(c.bytes.substr(0, at), 0, out);
      d.Tick(10, out);
      d.Feed(c.bytes.substr(at), 10, out);
      d.Tick(10000, out);
      EXPECT_EQ(out, c.keys) << c.what << " split at " << at;
      EXPECT_EQ(TakeMice(d), c.mice) << c.what << " split at " << at;
    }
  }
}

// An event carries the number of key bytes before it, as a paste does.
TEST(KeyDecoderMouse, AnEventKeepsItsPlaceAmongTheKeys) {
  KeyDecoder d;
  std::string out;
  d.Feed("ab\x1b[<0;10;5M\x1b[<64;1;1Mc", 0, out);
  EXPECT_EQ(out, "abc");
  KeyDecoder::Mouse first, second;
  ASSERT_TRUE(d.TakeMouse(first));
  ASSERT_TRUE(d.TakeMouse(second));
  EXPECT_EQ(first.at, 2u);
  // Both events lie between b and c and share the place 2, so their order comes from the queue
  // alone: first the click, then the wheel.
  EXPECT_EQ(second.at, 2u);
  EXPECT_EQ(MouseText(second.event), "up 1,1");
  EXPECT_FALSE(d.TakeMouse(first));
}

// A report cut by a read whose rest never comes, or comes after the deadline
// has dropped the start: nothing of it is a key (";" alone opens the help,
// digits and letters are commands) and nothing of it is a click. A lone Esc
// cut off before the rest is the one part that cannot be told from the key.
TEST(KeyDecoderMouse, AReportCutAtAnyByteIsDroppedWhole) {
  // A press, a wheel report with the release ending, and the X10 form, whose three bytes after the
  // M are data and could look like typed characters.
  for (const std::string report : {"\x1b[<0;10;5M", "\x1b[<65;80;25m", "\x1b[M !!"}) {
    for (size_t at = 1; at < report.size(); ++at) {
      const std::string head = report.substr(0, at), rest = report.substr(at);
      // Cut after its first byte, the report leaves a bare Esc, which turns into the key once its
      // delay is over. From the second byte on the start is recognisable as a sequence and nothing
      // of it may come out.
      const std::string esc = at == 1 ? "\x1b" : "";
      {  // the rest never comes
        KeyDecoder d;
        std::string out;
        d.Feed(head, 0, out);
        // Lets the deadline pass, so the x that follows stands on its own and is not taken for a
        // further byte of the report.
        d.Tick(10000, out);
        d.Feed("x", 20000, out);
        EXPECT_EQ(out, esc + "x") << "cut at " << at;
        EXPECT_EQ(TakeMice(d), Mice{}) << "cut at " << at;
      }
      {  // it comes late, in one read or in two, keys after it
        // The full size brings the rest in one read, with just the x in the next. Half of it cuts
        // the rest once more; when the rest is a single byte, half is 0 and the first of the two
        // reads is empty.
        for (size_t cut2 : {rest.size(), rest.size() / 2}) {
          KeyDecoder d;
          std::string out;
          d.Feed(head, 0, out);
          // Expires the start before its rest arrives. The decoder must remember what it dropped,
          // or bytes such as "0;10;5M" at 500 ms would be typed as keys.
          d.Tick(400, out);
          d.Feed(rest.substr(0, cut2), 500, out);
          d.Feed(rest.substr(cut2) + "x", 600, out);
          d.Tick(10000, out);
          EXPECT_EQ(out, esc + "x") << "cut at " << at << " and " << cut2;
          EXPECT_EQ(TakeMice(d), Mice{}) << "cut at " << at << " and " << cut2;
        }
      }
    }
  }
}

// After a lone Esc, only what goes on as a report is taken for the rest of one.
TEST(KeyDecoderMouse, KeysAfterALoneEscAreKeys) {
  // The counterpart of the test above: the Esc has already gone out as a key, and the bracket
  // could be the rest of a report. The x rules that out, so both the bracket and the x must be
  // delivered.
  KeyDecoder d;
  std::string out;
  d.Feed("\x1b", 0, out);
  d.Tick(100, out);
  d.Feed("[x", 150, out);
  EXPECT_EQ(out, "\x1b[x");
}

// Double-clicks are told by the times given with the reads.
TEST(KeyDecoderMouse, DoubleClickTiming) {
  // The first press is at 1000 ms in column 10, row 5. The second counts as a double-click up to
  // and including 400 ms later and only in the very same cell; one column or one row off is a new
  // click.
  struct Case {
    const char* what;
    int64_t second;        // ms after the first press
    std::string secondAt;  // "x;y" of the second press
    const char* kind;
  } cases[] = {
      {"soon, same cell", 150, "10;5", "double"}, {"at 400 ms", 400, "10;5", "double"},
      {"at 401 ms", 401, "10;5", "click"},        {"the cell beside", 100, "11;5", "click"},
      {"the row below", 100, "10;6", "click"},
  };
  for (const Case& c : cases) {
    KeyDecoder d;
    std::string out;
    d.Feed("\x1b[<0;10;5M", 1000, out);
    // The release falls halfway between the presses and must not break the pair.
    d.Feed("\x1b[<0;10;5m", 1000 + c.second / 2, out);
    d.Feed("\x1b[<0;" + c.secondAt + "M", 1000 + c.second, out);
    Mice mice = TakeMice(d);
    // Stops the test here when an event is missing, because the lines below index both.
    ASSERT_EQ(mice.size(), 2u) << c.what;
    EXPECT_EQ(mice[0], "click 10,5") << c.what;
    // Compares just the word before the space, as the cell differs from row to row: "double 10,5"
    // gives "double".
    EXPECT_EQ(mice[1].substr(0, mice[1].find(' ')), c.kind) << c.what;
  }
  // Reset forgets the first press.
  KeyDecoder d;
  std::string out;
  d.Feed("\x1b[<0;10;5M", 1000, out);
  // The second press comes 100 ms later in the same cell and would otherwise be a double. A single
  // click in the result also shows that Reset threw away the first one, which had not been fetched
  // yet.
  d.Reset();
  d.Feed("\x1b[<0;10;5M", 1100, out);
  EXPECT_EQ(TakeMice(d), Mice{"click 10,5"});
}

}  // namespace
