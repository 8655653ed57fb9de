// Turns the bytes a terminal sends for keys into the DOS keyboard's byte
// stream, and its mouse reports into mouse events kept apart from the keys.
// Sequences are recognised by their structure (CSI, SS3, the modifier
// parameters and the rxvt suffixes), never by terminfo key names.
#include "terminal/key_decoder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "terminal/cp437.h"
#include "terminal/video.h"

namespace {

constexpr char Esc = '\x1b';
constexpr std::string_view PasteEnd = "\x1b[201~";
constexpr size_t PasteCap = 64 * 1024;
// A paste whose end marker never comes (the terminal lost it, or a stray
// start marker) ends after this much silence, or the keys would be lost for good.
constexpr int PasteSilenceMs = 1000;
// An unfinished ESC [ or ESC O is almost surely a sequence split by the
// transport, so it is given longer than a lone Esc before being dropped.
constexpr int SequenceDelayMs = 300;
// The rest of a mouse report that its deadline cut off is still taken for
// that report (and dropped) when it comes within this time of the read
// that brought its start.
constexpr int MouseTailMs = 1000;
// The parameters of an SGR mouse report: three numbers of a few digits.
constexpr size_t SgrParamsMax = 20;

struct Mods {
  bool shift = false, alt = false, ctrl = false;
};

// xterm's modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
Mods ModsFromParam(int m) {
  Mods r;
  if (m < 2) return r;
  int bits = m - 1;
  r.shift = bits & 1;
  r.alt = (bits & 2) || (bits & 8);
  r.ctrl = bits & 4;
  return r;
}

enum class Key {
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  PgUp,
  PgDn,
  Ins,
  Del,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12
};

Key FKey(int n) { return Key(int(Key::F1) + n - 1); }

// Plain, Ctrl and Alt scan codes of the cursor block; Shift leaves them plain.
struct CursorCodes {
  uint8_t plain, ctrl, alt;
};
constexpr CursorCodes CursorTable[] = {
    {72, 141, 152},  // Up
    {80, 145, 160},  // Down
    {77, 116, 157},  // Right
    {75, 115, 155},  // Left
    {71, 119, 151},  // Home
    {79, 117, 159},  // End
    {73, 132, 153},  // PgUp
    {81, 118, 161},  // PgDn
    {82, 146, 162},  // Ins
    {83, 147, 163},  // Del
};

// The PC scan code of Alt with each letter a..z.
constexpr uint8_t AltLetterScan[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                       49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44};

void Ext(std::string& out, uint8_t code) {
  out += '\0';
  out += char(code);
}

void EmitKey(Key k, Mods m, std::string& out) {
  int ki = int(k);
  if (k < Key::F1) {
    const CursorCodes& c = CursorTable[ki];
    Ext(out, m.alt ? c.alt : m.ctrl ? c.ctrl : c.plain);
    return;
  }
  if (k >= Key::F11) {
    int n = ki - int(Key::F11);  // 0 or 1
    Ext(out, uint8_t((m.alt ? 139 : m.ctrl ? 137 : m.shift ? 135 : 133) + n));
    return;
  }
  int n = ki - int(Key::F1);
  Ext(out, uint8_t((m.alt ? Scan::AltF1 : m.ctrl ? Scan::CtrlF1 : m.shift ? Scan::ShiftF1 : Scan::F1) + n));
}

// Alt held with a typed character. Letters and digits have scan codes; the
// rest had none worth delivering, so they are dropped.
void EmitAltChar(uint8_t c, std::string& out) {
  if (c >= 'a' && c <= 'z') return Ext(out, AltLetterScan[c - 'a']);
  if (c >= 'A' && c <= 'Z') return Ext(out, AltLetterScan[c - 'A']);
  if (c >= '1' && c <= '9') return Ext(out, uint8_t(120 + (c - '1')));
  if (c == '0') return Ext(out, 129);
  if (c == '-') return Ext(out, 130);
  if (c == '=') return Ext(out, 131);
  if (c == 0x7F || c == 0x08) return Ext(out, 14);
  if (c == '\r' || c == '\n') return Ext(out, 28);
  if (c == '\t') return Ext(out, 165);
}

// The key numbers of the ESC [ n ~ family, with the Shift some terminals fold in.
struct TildeKey {
  Key key;
  bool shift;
};

std::optional<TildeKey> TildeKeyFor(int n, TerminalFamily family) {
  switch (n) {
    case 1:
    case 7: return TildeKey{Key::Home, false};
    case 2: return TildeKey{Key::Ins, false};
    case 3: return TildeKey{Key::Del, false};
    case 4:
    case 8: return TildeKey{Key::End, false};
    case 5: return TildeKey{Key::PgUp, false};
    case 6: return TildeKey{Key::PgDn, false};
    default: break;
  }
  if (n >= 11 && n <= 15) return TildeKey{FKey(n - 10), false};
  if (n >= 17 && n <= 21) return TildeKey{FKey(n - 11), false};
  if (n == 23 || n == 24) {
    if (family == TerminalFamily::Rxvt) return TildeKey{FKey(n - 22), true};
    return TildeKey{n == 23 ? Key::F11 : Key::F12, false};
  }
  // F13..F20 as sent for shifted F-keys: rxvt and VT220 keyboards add ten,
  // the Linux console twelve.
  static constexpr int High[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int i = 0; i < 8; ++i) {
    if (n != High[i]) continue;
    int f = family == TerminalFamily::LinuxConsole ? i + 1 : i + 3;
    return TildeKey{FKey(f), true};
  }
  return std::nullopt;
}

// Up to four numeric parameters; sub-parameters after ':' are ignored.
struct Params {
  std::array<int, 4> v{};
  int n = 0;
  int At(int i, int dflt) const { return i < n && v[size_t(i)] > 0 ? v[size_t(i)] : dflt; }
};

Params ParseParams(std::string_view p) {
  Params r;
  if (p.empty()) return r;
  r.n = 1;
  bool sub = false;
  for (char c : p) {
    if (c == ';') {
      if (r.n < 4) ++r.n;
      sub = false;
    } else if (c == ':') {
      sub = true;
    } else if (c >= '0' && c <= '9' && !sub && r.n <= 4) {
      int& x = r.v[size_t(r.n - 1)];
      if (x < 100000) x = x * 10 + (c - '0');
    }
  }
  return r;
}

Mods Merge(Mods m, bool alt) {
  m.alt = m.alt || alt;
  return m;
}

// A key reported by its character code (CSI u, or xterm's modifyOtherKeys).
void EmitOtherKey(int code, Mods m, std::string& out) {
  switch (code) {
    case 9:
      if (m.shift) return Ext(out, Scan::ShiftTab);
      if (m.ctrl) return Ext(out, 148);
      if (m.alt) return Ext(out, 165);
      out += '\t';
      return;
    case 13: out += '\r'; return;
    case 27: out += '\x1b'; return;
    case 8:
    case 127:
      if (m.alt) return Ext(out, 14);
      out += '\b';
      return;
    default: break;
  }
  if (code >= 0x20 && code <= 0x7E) {
    uint8_t c = uint8_t(code);
    if (m.alt) return EmitAltChar(c, out);
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (m.ctrl && letter) {
      out += char(c & 0x1F);
      return;
    }
    if (m.shift && c >= 'a' && c <= 'z') c = uint8_t(c - 32);
    out += char(c);
    return;
  }
  if (code >= 0x80) {
    int b = Cp437FromUnicode(char32_t(code));
    if (b >= 0x80) out += char(b);
  }
}

bool IsLetterFinal(uint8_t f) { return std::strchr("ABCDHFPQRS", f) != nullptr; }

Key LetterKey(uint8_t f) {
  switch (f) {
    case 'A': return Key::Up;
    case 'B': return Key::Down;
    case 'C': return Key::Right;
    case 'D': return Key::Left;
    case 'H': return Key::Home;
    case 'F': return Key::End;
    case 'P': return Key::F1;
    case 'Q': return Key::F2;
    case 'R': return Key::F3;
    default: return Key::F4;
  }
}

Key LowerArrow(uint8_t f) {
  switch (f) {
    case 'a': return Key::Up;
    case 'b': return Key::Down;
    case 'c': return Key::Right;
    default: return Key::Left;
  }
}

// Length of a UTF-8 character from its lead byte; 0 for a byte that cannot lead.
int Utf8Length(uint8_t b) {
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

// Decodes one UTF-8 character of the given length; nullopt when malformed.
std::optional<char32_t> Utf8Decode(std::string_view s, int len) {
  char32_t cp = uint8_t(s[0]) & (0x7F >> len);
  for (int i = 1; i < len; ++i) {
    uint8_t c = uint8_t(s[size_t(i)]);
    if ((c & 0xC0) != 0x80) return std::nullopt;
    cp = (cp << 6) | (c & 0x3F);
  }
  static constexpr char32_t Min[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < Min[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
  return cp;
}

// How many bytes of `more` go on with the mouse report that `cut` begins
// (ESC [ < parameters M or m, or ESC [ M and three bytes); `complete` when
// they end it.
size_t MouseTailLength(std::string_view cut, std::string_view more, bool& complete) {
  std::string r(cut);
  complete = false;
  size_t used = 0;
  for (; used < more.size(); ++used) {
    char c = more[used];
    bool fits;
    if (r.size() == 1) {
      fits = c == '[';
    } else if (r.size() == 2) {
      fits = c == '<' || c == 'M';
    } else if (r[2] == 'M') {
      fits = uint8_t(c) >= 0x20;
    } else if (c == 'M' || c == 'm') {
      complete = true;
      return used + 1;
    } else {
      bool digit = c >= '0' && c <= '9';
      bool separator = c == ';' && std::count(r.begin(), r.end(), ';') < 2;
      fits = (digit || separator) && r.size() - 3 < SgrParamsMax;
    }
    if (!fits) return used;
    r += c;
    if (r[2] == 'M' && r.size() == 6) {
      complete = true;
      return used + 1;
    }
  }
  return used;
}

// The numbers of an SGR mouse report's parameters ("0;12;5"): exactly three,
// digits only. False when malformed.
bool SgrNumbers(std::string_view p, std::array<int, 3>& v) {
  size_t n = 0;
  size_t digits = 0;
  v = {};
  for (char c : p) {
    if (c == ';') {
      if (digits == 0 || ++n == 3) return false;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      if (++digits > 6) return false;
      v[n] = v[n] * 10 + (c - '0');
    } else {
      return false;
    }
  }
  return n == 2 && digits > 0;
}

}  // namespace

TerminalFamily FamilyForTerm(const char* term) {
  if (!term) return TerminalFamily::Generic;
  std::string_view t = term;
  if (t.rfind("rxvt", 0) == 0) return TerminalFamily::Rxvt;
  if (t == "linux" || t.rfind("linux-", 0) == 0) return TerminalFamily::LinuxConsole;
  return TerminalFamily::Generic;
}

void KeyDecoder::Reset() {
  pending_.clear();
  crEndedRead_ = false;
  inRunaway_ = false;
  paste_ = PasteState::None;
  pasteRaw_.clear();
  pasteDone_.clear();
  mouseDone_.clear();
  mouseCut_.clear();
  lastPressValid_ = false;
  lastFeedMs_ = 0;
}

void KeyDecoder::Feed(std::string_view bytes, int64_t nowMs, std::string& out) {
  // The LF of a CR LF that a read split off belongs to the Enter already delivered.
  if (!bytes.empty()) {
    if (crEndedRead_ && bytes[0] == '\n' && nowMs - lastFeedMs_ <= SequenceDelayMs) bytes.remove_prefix(1);
    crEndedRead_ = false;
  }
  if (!mouseCut_.empty()) bytes.remove_prefix(SwallowLateMouseTail(bytes, nowMs));
  // A runaway sequence cut off by a read goes on in the next, unless that comes too late to belong to it.
  if (inRunaway_ && nowMs - lastFeedMs_ > SequenceDelayMs) inRunaway_ = false;
  lastFeedMs_ = nowMs;
  pending_.append(bytes);
  Process(false, out);
}

namespace {
int DelayFor(const std::string& pending, int escDelayMs) {
  bool sequence = pending.size() >= 2 && pending[0] == Esc &&
                  (pending[1] == '[' || pending[1] == 'O' || (pending[1] == Esc && pending.size() >= 3));
  return sequence ? std::max(escDelayMs, SequenceDelayMs) : escDelayMs;
}
}  // namespace

void KeyDecoder::Tick(int64_t nowMs, std::string& out) {
  if (paste_ != PasteState::None) {
    if (nowMs - lastFeedMs_ < PasteSilenceMs) return;
    // Held back as the possible start of the end marker: it was not text.
    pending_.clear();
    if (paste_ == PasteState::Collecting) FinishPaste(out);
    paste_ = PasteState::None;
    return;
  }
  if (pending_.empty()) return;
  if (nowMs - lastFeedMs_ < DelayFor(pending_, escDelayMs_)) return;
  Process(true, out);
}

int KeyDecoder::MsUntilDeadline(int64_t nowMs) const {
  int64_t deadline;
  if (paste_ != PasteState::None) {
    deadline = lastFeedMs_ + PasteSilenceMs;
  } else {
    if (pending_.empty()) return -1;
    deadline = lastFeedMs_ + DelayFor(pending_, escDelayMs_);
  }
  int64_t left = deadline - nowMs;
  return left < 0 ? 0 : int(left);
}

bool KeyDecoder::TakePaste(Paste& paste) {
  if (pasteDone_.empty()) return false;
  paste = std::move(pasteDone_.front());
  pasteDone_.pop_front();
  return true;
}

bool KeyDecoder::TakeMouse(Mouse& mouse) {
  if (mouseDone_.empty()) return false;
  mouse = mouseDone_.front();
  mouseDone_.pop_front();
  return true;
}

// A mouse report cut off at its deadline was dropped; its rest, arriving
// now, is dropped too rather than typed (";" alone would open the help).
size_t KeyDecoder::SwallowLateMouseTail(std::string_view bytes, int64_t nowMs) {
  if (bytes.empty()) return 0;
  std::string cut = std::move(mouseCut_);
  mouseCut_.clear();
  if (nowMs - lastFeedMs_ > MouseTailMs) return 0;
  // After a lone Esc only a read that goes on as a report's start is its rest.
  if (cut.size() == 1 && !(bytes.size() >= 2 && bytes[0] == '[' && (bytes[1] == '<' || bytes[1] == 'M'))) return 0;
  bool complete = false;
  size_t used = MouseTailLength(cut, bytes, complete);
  if (!complete && used == bytes.size()) mouseCut_ = cut + std::string(bytes);
  return used;
}

void KeyDecoder::DecodeSgrMouse(std::string_view params, uint8_t final, const std::string& out) {
  std::array<int, 3> v;
  if (!SgrNumbers(params.substr(1), v)) return;
  if (final == 'm') return;  // a release
  const int b = v[0], x = v[1], y = v[2];
  if (x < 1 || x > ScreenCols || y < 1 || y > ScreenRows) return;
  if (b & 32) return;  // motion: a drag, or the pointer moving
  MouseKind kind;
  const int button = b & 3;  // Shift, Alt and Ctrl (4, 8, 16) change nothing
  if (b & 128) {             // buttons 8 to 11
    lastPressValid_ = false;
    return;
  }
  if (b & 64) {
    lastPressValid_ = false;
    if (button > 1) return;  // the wheel sideways
    kind = button == 0 ? MouseKind::WheelUp : MouseKind::WheelDown;
  } else if (button == 0) {
    const int64_t t = lastFeedMs_;
    bool twice = lastPressValid_ && lastPressX_ == x && lastPressY_ == y && t >= lastPressMs_ &&
                 t - lastPressMs_ <= DoubleClickMs;
    // A third press starts a new pair, so a double-click acts once.
    lastPressValid_ = !twice;
    lastPressX_ = uint8_t(x);
    lastPressY_ = uint8_t(y);
    lastPressMs_ = t;
    kind = twice ? MouseKind::DoubleClick : MouseKind::Click;
  } else {
    lastPressValid_ = false;  // the middle or right button
    return;
  }
  if (mouseDone_.size() < 64) mouseDone_.push_back({{kind, uint8_t(x), uint8_t(y)}, out.size()});
}

size_t KeyDecoder::DecodeX10Mouse(std::string_view s, size_t m, bool flush) {
  size_t k = m + 1;
  while (k < s.size() && k < m + 4 && uint8_t(s[k]) >= 0x20) ++k;
  if (k == m + 4 || k < s.size()) return k;  // whole, or broken off by a control byte
  if (!flush) return 0;
  mouseCut_ = std::string(s.substr(0, k));
  return k;
}

bool KeyDecoder::TakePaste(std::string& text) {
  Paste p;
  if (!TakePaste(p)) return false;
  text = std::move(p.text);
  return true;
}

void KeyDecoder::AddPasteBytes(std::string_view raw, std::string& out) {
  if (paste_ != PasteState::Collecting) return;
  size_t room = PasteCap - std::min(PasteCap, pasteRaw_.size());
  pasteRaw_.append(raw.substr(0, room));
  if (pasteRaw_.size() < PasteCap) return;
  FinishPaste(out);
  paste_ = PasteState::Discarding;
}

void KeyDecoder::FinishPaste(std::string& out) {
  std::string_view s = pasteRaw_;
  std::string text;
  for (size_t i = 0; i < s.size();) {
    uint8_t b = uint8_t(s[i]);
    if (b == '\r' || b == '\n') {
      text += '\r';
      i += (b == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    if (b >= 0x20 && b <= 0x7E) {
      text += char(b);
    } else if (b >= 0x80) {
      int len = Utf8Length(b);
      if (len && i + size_t(len) <= s.size()) {
        if (auto cp = Utf8Decode(s.substr(i, size_t(len)), len)) {
          int c = Cp437FromUnicode(*cp);
          if (c >= 0x80) text += char(c);
          i += size_t(len);
          continue;
        }
      }
    }
    ++i;  // other control bytes (an Esc among them) never reach the text
  }
  pasteRaw_.clear();
  paste_ = PasteState::None;
  // Pastes nobody takes pile up only until the keyboard asks; keep a bound anyway.
  if (pasteDone_.size() < 64) pasteDone_.push_back({std::move(text), out.size()});
}

void KeyDecoder::Process(bool flush, std::string& out) {
  std::string_view s = pending_;
  size_t i = 0;
  while (i < s.size()) {
    if (paste_ != PasteState::None) {
      size_t end = s.find(PasteEnd, i);
      if (end != std::string_view::npos) {
        AddPasteBytes(s.substr(i, end - i), out);
        if (paste_ == PasteState::Collecting) FinishPaste(out);
        paste_ = PasteState::None;
        i = end + PasteEnd.size();
        continue;
      }
      // Hold back what could be the start of the end marker.
      size_t keep = 0;
      for (size_t k = std::min(PasteEnd.size() - 1, s.size() - i); k > 0; --k) {
        if (s.substr(s.size() - k) == PasteEnd.substr(0, k)) {
          keep = k;
          break;
        }
      }
      AddPasteBytes(s.substr(i, s.size() - i - keep), out);
      i = s.size() - keep;
      break;
    }
    uint8_t b = uint8_t(s[i]);
    if (inRunaway_) {
      // The rest of a sequence too long to be a key: its parameters and its final byte.
      if (b >= 0x20 && b <= 0x3F) {
        ++i;
        continue;
      }
      inRunaway_ = false;
      if (b >= 0x40 && b <= 0x7E) ++i;
      continue;
    }
    if (b == 0x1B) {
      size_t used = DecodeEscape(s.substr(i), flush, out);
      if (used == 0) break;
      i += used;
      continue;
    }
    if (b >= 0x80) {
      int len = Utf8Length(b);
      if (len == 0) {
        ++i;
        continue;
      }
      if (i + size_t(len) > s.size()) {
        // A character cut by the read: wait for its rest unless time is up.
        bool broken = false;
        for (size_t k = i + 1; k < s.size(); ++k) broken = broken || (uint8_t(s[k]) & 0xC0) != 0x80;
        if (!flush && !broken) break;
        ++i;
        continue;
      }
      auto cp = Utf8Decode(s.substr(i, size_t(len)), len);
      if (!cp) {
        ++i;
        continue;
      }
      int c = Cp437FromUnicode(*cp);
      if (c >= 0x80) out += char(c);
      i += size_t(len);
      continue;
    }
    switch (b) {
      case 0x7F:
      case 0x08: out += '\b'; break;
      case '\r':
        out += '\r';
        if (i + 1 < s.size() && s[i + 1] == '\n')
          ++i;
        else
          crEndedRead_ = i + 1 == s.size();
        break;
      case '\n': out += '\r'; break;
      case 0x00: Ext(out, 3); break;  // Ctrl-@ (Ctrl-2), as the PC keyboard reported it
      default: out += char(b); break;
    }
    ++i;
  }
  pending_.erase(0, i);
}

// s starts with ESC. Returns the bytes consumed, 0 when more must arrive first.
size_t KeyDecoder::DecodeEscape(std::string_view s, bool flush, std::string& out) {
  if (s.size() == 1) {
    if (!flush) return 0;
    out += '\x1b';
    mouseCut_ = "\x1b";
    return 1;
  }
  uint8_t c = uint8_t(s[1]);
  if (c == '[') return DecodeCsi(s, 2, false, flush, out);
  if (c == 'O') return DecodeSs3(s, 2, false, flush, out);
  if (c == 0x1B) {
    // ESC ESC [ ... is Alt with a sequence; otherwise the first Esc is a key of its own.
    if (s.size() == 2) {
      if (!flush) return 0;
      out += '\x1b';
      return 1;
    }
    // Esc typed just before a click is a key of its own.
    if (s[2] == '[' && s.size() >= 4 && (s[3] == '<' || s[3] == 'M')) {
      out += '\x1b';
      return 1;
    }
    if (s[2] == '[' || s[2] == 'O') {
      std::string_view rest = s.substr(1);
      size_t n = s[2] == '[' ? DecodeCsi(rest, 2, true, flush, out) : DecodeSs3(rest, 2, true, flush, out);
      return n ? n + 1 : 0;
    }
    out += '\x1b';
    return 1;
  }
  if (c < 0x20 && c != '\r' && c != '\n' && c != '\t' && c != 0x08) {
    out += '\x1b';
    return 1;
  }
  if (c >= 0x80) {
    out += '\x1b';
    return 1;
  }
  EmitAltChar(c, out);
  return 2;
}

size_t KeyDecoder::DecodeCsi(std::string_view s, size_t start, bool alt, bool flush, std::string& out) {
  size_t k = start;
  if (k == s.size()) {
    if (!flush) return 0;
    mouseCut_ = std::string(s.substr(0, k));
    return k;
  }
  if (s[k] == 'M') return DecodeX10Mouse(s, k, flush);
  if (s[k] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
    if (k + 1 == s.size()) return flush ? k + 1 : 0;
    uint8_t f = uint8_t(s[k + 1]);
    if (f < 0x20) return k + 1;
    if (f >= 'A' && f <= 'E') EmitKey(FKey(f - 'A' + 1), Merge({}, alt), out);
    return k + 2;
  }
  size_t p0 = k;
  while (k < s.size() && s[k] >= 0x30 && s[k] <= 0x3F) ++k;
  std::string_view params = s.substr(p0, k - p0);
  if (k - start > 64) {  // runaway: swallow it, also what comes of it in later reads
    inRunaway_ = true;
    return k;
  }
  bool numeric = !params.empty() && params.find_first_not_of("0123456789;") == std::string_view::npos;
  if (k < s.size() && s[k] == '$' && numeric) {  // rxvt: ESC [ n $ is Shift with key n
    Params p = ParseParams(params);
    int n = p.At(0, 0);
    // With a suffix, rxvt's 23 and 24 are F11 and F12 (the folding is for ~ only).
    if (auto t = TildeKeyFor(n, n == 23 || n == 24 ? TerminalFamily::Generic : family_)) {
      Mods m = Merge({}, alt);
      m.shift = true;
      EmitKey(t->key, m, out);
    }
    return k + 1;
  }
  size_t i0 = k;
  while (k < s.size() && s[k] >= 0x20 && s[k] <= 0x2F) ++k;
  if (k - start > 64) {  // runaway: swallow it, also what comes of it in later reads
    inRunaway_ = true;
    return k;
  }
  const bool sgrMouse = !params.empty() && params[0] == '<';
  if (k == s.size()) {
    if (!flush) return 0;
    if (sgrMouse && k == i0) mouseCut_ = std::string(s.substr(0, k));
    return k;
  }
  uint8_t f = uint8_t(s[k]);
  if (f < 0x40 || f > 0x7E) return k;  // broken off: drop what came, read the byte again
  if (k > i0) return k + 1;            // intermediates: nothing a key sends
  if (sgrMouse && (f == 'M' || f == 'm')) {
    DecodeSgrMouse(params, f, out);
    return k + 1;
  }
  if (!params.empty() && std::strchr("<=>?", params[0])) return k + 1;  // replies

  Params p = ParseParams(params);
  if (IsLetterFinal(f)) {
    int m = p.n >= 2 ? p.At(1, 1) : p.At(0, 1);
    EmitKey(LetterKey(f), Merge(ModsFromParam(m), alt), out);
  } else if (f >= 'a' && f <= 'd') {  // rxvt: Shift with an arrow
    Mods m = Merge({}, alt);
    m.shift = true;
    EmitKey(LowerArrow(f), m, out);
  } else if (f == 'Z') {
    Ext(out, Scan::ShiftTab);
  } else if (f == 'u') {
    EmitOtherKey(p.At(0, 0), Merge(ModsFromParam(p.At(1, 1)), alt), out);
  } else if (f == '~' || f == '^' || f == '@') {
    int n = p.At(0, 0);
    if (f == '~' && n == 200) {
      paste_ = PasteState::Collecting;
      pasteRaw_.clear();
      return k + 1;
    }
    if (f == '~' && n == 27 && p.n >= 3) {  // xterm's modifyOtherKeys
      EmitOtherKey(p.At(2, 0), Merge(ModsFromParam(p.At(1, 1)), alt), out);
      return k + 1;
    }
    Mods m = Merge(f == '~' ? ModsFromParam(p.At(1, 1)) : Mods{}, alt);
    if (f != '~') m.ctrl = true;  // rxvt: ^ is Ctrl, @ is Ctrl-Shift
    if (f == '@') m.shift = true;
    if (auto t = TildeKeyFor(n, family_)) {
      m.shift = m.shift || t->shift;
      EmitKey(t->key, m, out);
    }
  }
  return k + 1;
}

size_t KeyDecoder::DecodeSs3(std::string_view s, size_t start, bool alt, bool flush, std::string& out) {
  size_t k = start;
  if (k == s.size()) {
    if (!flush) return 0;
    Ext(out, AltLetterScan['o' - 'a']);  // nothing followed: it was Alt-O
    return k;
  }
  size_t p0 = k;
  while (k < s.size() && s[k] >= 0x30 && s[k] <= 0x3F) ++k;
  if (k - start > 16) {
    inRunaway_ = true;
    return k;
  }
  if (k == s.size()) return flush ? k : 0;
  uint8_t f = uint8_t(s[k]);
  if (f < 0x40 || f > 0x7E) {
    if (k == start) Ext(out, AltLetterScan['o' - 'a']);
    return k;
  }
  Params p = ParseParams(s.substr(p0, k - p0));
  Mods m = Merge(ModsFromParam(p.n ? p.At(p.n - 1, 1) : 1), alt);
  if (IsLetterFinal(f)) {
    EmitKey(LetterKey(f), m, out);
  } else if (f >= 'a' && f <= 'd') {  // rxvt: Ctrl with an arrow
    m.ctrl = true;
    EmitKey(LowerArrow(f), m, out);
  } else if (f == 'M') {
    out += '\r';
  } else if (f >= 'j' && f <= 'y') {  // the keypad in application mode
    out += "*+,-./0123456789"[f - 'j'];
  } else if (f == 'X') {
    out += '=';
  } else if (f == 'I') {
    out += '\t';
  }
  return k + 1;
}
