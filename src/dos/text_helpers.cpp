// Text, number, bit, conversion, file and date helpers.
#include "dos/text_helpers.h"

#include <cstring>

#include "dos/dos_file.h"

// Pads, trims, converts and formats short texts, and wraps a few bit, file and date operations.
// The text functions return new strings and leave their arguments alone, and they build on each
// other: the number formatters start from NumberText, and the file test is a directory search.
// Case changes touch ASCII letters only, so accented characters pass through unchanged.
ShortString PadRight(const ShortString& s, uint8_t w) {
  if (s.size() >= w) return s.substr(0, w);
  return s + std::string(w - s.size(), ' ');
}

ShortString PadLeft(const ShortString& s, uint8_t w) {
  // A text that does not fit keeps its beginning, as PadRight does.
  if (s.size() >= w) return s.substr(0, w);
  return std::string(w - s.size(), ' ') + s;
}

ShortString TrimRight(const ShortString& s) {
  size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return s.substr(0, n);
}

ShortString WithBackslash(const ShortString& s) {
  ShortString t = TrimRight(s);
  // An empty or all-blank path stays empty rather than turning into the root "\". A path already
  // 255 characters long gets no backslash, since the cap cuts it off again.
  if (!t.empty() && t.back() != '\\') t = Capped(t + "\\");
  return t;
}

ShortString UpperCase(const ShortString& s) {
  ShortString t = s;
  for (char& c : t)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return t;
}

ShortString LowerCase(const ShortString& s) {
  ShortString t = s;
  for (char& c : t)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return t;
}

ShortString NumberText(int32_t v) { return std::to_string(v); }

ShortString ZeroFillMin(int32_t v, uint8_t w) {
  if (w > 12) w = 12;
  ShortString t = PadLeft(NumberText(v), w);
  // PadLeft cuts a number wider than `w`, so the full text is put back: 12345 at width 3 stays
  // "12345".
  if (NumberText(v).size() > w) t = NumberText(v);
  // The zeros replace the padding in front of a sign too: -5 at width 4 becomes "00-5".
  for (char& c : t)
    if (c == ' ') c = '0';
  return t;
}

ShortString ZeroFillExact(int32_t v, uint8_t w) {
  ShortString t = NumberText(v);
  // Unlike ZeroFillMin, a number that is too long loses its last digits: 12345 at width 3 gives
  // "123".
  if (t.size() >= w) return t.substr(0, w);
  return std::string(w - t.size(), '0') + t;
}

ShortString GroupedNumber(int32_t v) {
  ShortString t = NumberText(v);
  if (t.size() > 3) {
    size_t n = (t.size() - 1) / 3;
    // Positions count from the end, so dots already inserted do not shift later ones: 1234567
    // becomes "1.234567", then "1.234.567".
    for (size_t k = n; k >= 1; --k) t.insert(t.size() - 3 * k, ".");
  }
  return t;
}

int32_t TextToNumber(const ShortString& s, bool& valid) {
  valid = false;
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  bool negative = false;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
    negative = s[i] == '-';
    ++i;
  }
  uint32_t value = 0;
  size_t digits = 0;
  if (i < s.size() && s[i] == '$') {
    ++i;
    for (; i < s.size(); ++i, ++digits) {
      char c = s[i];
      int d;
      if (c >= '0' && c <= '9')
        d = c - '0';
      else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
      else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
      else
        return 0;
      // Checked before the multiplication, while the top four bits are still free; leading zeros
      // therefore cost nothing, and "$FFFFFFFF" is accepted and comes out as -1.
      if (value > 0x0FFFFFFFu) return 0;  // more than 32 bits
      value = value * 16 + uint32_t(d);
    }
  } else {
    uint64_t wide = 0;
    for (; i < s.size(); ++i, ++digits) {
      char c = s[i];
      if (c < '0' || c > '9') return 0;
      wide = wide * 10 + uint64_t(c - '0');
      // Testing after each digit also keeps `wide` far from overflowing, however long the text is.
      // The negative limit is one higher so that -2147483648 is accepted.
      if (wide > (negative ? 2147483648ull : 2147483647ull)) return 0;  // out of range
    }
    value = uint32_t(wide);
  }
  if (digits == 0) return 0;
  valid = true;
  // Negated while unsigned, because 2147483648 has no positive int32_t form to negate.
  return negative ? int32_t(0u - value) : int32_t(value);
}

int32_t TextToNumber(const ShortString& s) {
  bool valid;
  return TextToNumber(s, valid);
}

int32_t MinLong(int32_t a, int32_t b) { return b < a ? b : a; }
int32_t MaxLong(int32_t a, int32_t b) { return b > a ? b : a; }

uint8_t TestBit(uint8_t n, uint16_t value) {
  if (n > 15) return 0;
  return (value >> n) & 1;
}

void SetBit(uint8_t n, bool on, uint8_t& b) {
  if (n > 7) return;
  if (on)
    b = uint8_t(b | (1u << n));
  else
    b = uint8_t(b & ~(1u << n));
}

// `dst` must have room for s.size() + 1 bytes; nothing here checks it.
char* ToZeroTerminated(char* dst, const ShortString& s) {
  std::memcpy(dst, s.data(), s.size());
  dst[s.size()] = 0;
  return dst;
}

ShortString FromZeroTerminated(const char* p, size_t limit) {
  if (limit > ShortStringMax) limit = ShortStringMax;
  size_t n = 0;
  while (n < limit && p[n] != 0) ++n;
  return ShortString(p, n);
}

int SearchFile(const ShortString& path) {
  SearchRec rec;
  return FindFirst(path, FileAttr::AnyFile, rec);
}

bool FileExists(const ShortString& path) { return SearchFile(path) == 0; }

bool UnpackDate(uint16_t d, uint16_t& year, uint16_t& month, uint16_t& day) {
  if (d == 0xFFFF) return false;
  day = uint16_t((d & 0x1F) + 1);
  month = uint16_t(((d >> 5) & 0x0F) + 1);
  year = uint16_t((d >> 9) + 1980);
  return true;
}
