// The lines and the page of `vardo list`, glyph by glyph through tables made
// once: a list may hold a million entries.
#include "startup/file_list_output.h"

#include <array>
#include <bit>
#include <charconv>
#include <cstring>

#include "dos/text_helpers.h"
#include "panes/entry_details.h"
#include "startup/command_output.h"
#include "terminal/cp437.h"

namespace {

// The UTF-8 of each byte's glyph, the five characters that mean something
// in HTML as their references.
struct HtmlGlyphs {
  std::array<std::string, 256> text;
  HtmlGlyphs() {
    for (int b = 0; b < 256; ++b) {
      char bytes[4];
      text[size_t(b)].assign(bytes, size_t(EncodeUtf8(Cp437Glyph[b], bytes)));
    }
    text['&'] = "&amp;";
    text['<'] = "&lt;";
    text['>'] = "&gt;";
    text['"'] = "&quot;";
    text['\''] = "&#39;";
  }
};

const HtmlGlyphs& Html() {
  static const HtmlGlyphs table;
  return table;
}

// The plain list's columns: name, size, date, then the description, whose
// further lines start under its first.
constexpr size_t NameWidth = 12, SizeWidth = 12, DateWidth = 10;
constexpr size_t DescriptionColumn = NameWidth + 1 + SizeWidth + 1 + DateWidth + 1;

const char* const Style =
    "body{font-family:sans-serif;margin:1em 2em}"
    "h2{margin:1.2em 0 .3em}"
    "table{border-collapse:collapse}"
    "th,td{text-align:left;vertical-align:top;padding:.15em .6em}"
    "th{border-bottom:1px solid #888}"
    "td.name,td.date{white-space:nowrap;font-family:monospace}"
    "td.size{text-align:right;white-space:nowrap}"
    "tr.offline td{color:#777}"
    ".offline-mark{font-weight:bold}";

// The texts are scanned 16 bytes at a time for the few bytes that need
// more than a copy (GCC's and Clang's vector types, no instruction set named).
using Bytes16 = uint8_t __attribute__((vector_size(16)));

// The index of the first byte a comparison set, 16 when it set none.
size_t FirstSet(Bytes16 mask) {
  uint64_t half[2];
  std::memcpy(half, &mask, sizeof half);
  if constexpr (std::endian::native == std::endian::little) {
    if (half[0]) return size_t(std::countr_zero(half[0])) / 8;
    if (half[1]) return 8 + size_t(std::countr_zero(half[1])) / 8;
    return 16;
  }
  for (size_t i = 0; i < 16; ++i)
    if (mask[i]) return i;
  return 16;
}

// The first position from `from` on where `hit` finds a byte of 16; the
// size when there is none. The last bytes are looked at in a zeroed copy,
// or, where the text is followed by 15 bytes that may be read (`slack`),
// where they lie.
template <typename Hit>
size_t FirstHit(std::string_view s, size_t from, Hit hit, bool slack) {
  size_t i = from;
  Bytes16 v;
  for (; i + 16 <= s.size(); i += 16) {
    std::memcpy(&v, s.data() + i, 16);
    if (const size_t k = FirstSet(hit(v)); k < 16) return i + k;
  }
  if (i < s.size()) {
    if (slack) {
      std::memcpy(&v, s.data() + i, 16);
    } else {
      v = Bytes16{};
      std::memcpy(&v, s.data() + i, s.size() - i);
    }
    if (const size_t k = FirstSet(hit(v)); k < s.size() - i) return i + k;
  }
  return s.size();
}

// A line's end, or a colour code's start.
size_t LineEndOrCode(std::string_view s, size_t from) {
  return FirstHit(
      s, from, [](Bytes16 v) { return Bytes16((v == '\r') | (v == '\n') | (v == '|') | (v == '@')); }, true);
}

// A byte that is not its own glyph (a control byte, DEL, code page 437's
// upper half), or in HTML one of the five with a meaning there.
size_t NotPlain(std::string_view s, size_t from, bool html, bool slack) {
  if (!html)
    return FirstHit(
        s, from, [](Bytes16 v) { return Bytes16((v < 0x20) | (v >= 0x7F)); }, slack);
  return FirstHit(
      s, from,
      [](Bytes16 v) {
        return Bytes16((v < 0x20) | (v >= 0x7F) | (v == '&') | (v == '<') | (v == '>') | (v == '"') | (v == '\''));
      },
      slack);
}

// A size grouped by dots as the file manager shows it ("1.234.567"), in `buffer`.
std::string_view GroupedSize(int32_t size, char (&buffer)[16]) {
  if (size < 0) {
    const ShortString text = GroupedNumber(size);
    const size_t n = std::min(text.size(), sizeof buffer);
    std::memcpy(buffer, text.data(), n);
    return {buffer, n};
  }
  char digits[12];
  const size_t count = size_t(std::to_chars(digits, digits + sizeof digits, size).ptr - digits);
  size_t n = 0;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0 && (count - i) % 3 == 0) buffer[n++] = '.';
    buffer[n++] = digits[i];
  }
  return {buffer, n};
}

// A byte that ends a run of the quick way: a control byte (line ends among
// them), DEL, the upper half, a colour code's start, or in HTML one of the five.
size_t RunEnd(std::string_view s, size_t from, bool html) {
  if (!html)
    return FirstHit(
        s, from, [](Bytes16 v) { return Bytes16((v < 0x20) | (v >= 0x7F) | (v == '|') | (v == '@')); }, true);
  return FirstHit(
      s, from,
      [](Bytes16 v) {
        return Bytes16((v < 0x20) | (v >= 0x7F) | (v == '|') | (v == '@') | (v == '&') | (v == '<') | (v == '>') |
                       (v == '"') | (v == '\''));
      },
      true);
}

}  // namespace

bool FileListWriter::QuickLine(std::string_view text, size_t at, size_t& stop) {
  const auto& html = Html().text;
  const auto lineEnd = [&](size_t i) { return i >= text.size() || text[i] == '\r' || text[i] == '\n'; };
  bool bars = true;  // bar codes are still taken out
  for (size_t i = at;;) {
    const size_t k = RunEnd(text, i, html_);
    out_.append(text.data() + i, k - i);
    // A line longer than a text holds goes the long way.
    if (k - at > ShortStringMax) return false;
    if (lineEnd(k)) {
      stop = k;
      return true;
    }
    const uint8_t c = uint8_t(text[k]);
    if (c == '@') {
      // @X and two characters go; nothing before can make another with
      // what follows, as no @ has been written. An @ of any other kind, or
      // one whose four characters a bar or the line's end cuts, goes the long way.
      const auto cut = [&](size_t j) { return lineEnd(j) || text[j] == '|'; };
      if (cut(k + 1) || text[k + 1] != 'X' || cut(k + 2) || cut(k + 3)) return false;
      i = k + 4;
      continue;
    }
    i = k + 1;
    if (c == '|' && bars) {
      char next = lineEnd(k + 1) ? '\0' : text[k + 1];
      if (next >= 'a' && next <= 'z') next = char(next - 'a' + 'A');
      if (next >= 'A' && next <= 'Z') {
        i = k + 2;
        continue;
      }
      if (next >= '0' && next <= '9') {
        i = lineEnd(k + 2) ? k + 2 : k + 3;
        continue;
      }
      bars = false;  // a bar that starts no code stays, and so do the bars after it
    }
    if (c == '|' || (!html_ && c >= 0x20 && c < 0x7F))
      out_ += char(c);
    else if (html_)
      out_ += html[c];
    else
      AppendGlyphs(out_, text.substr(k, 1));
  }
}

template <typename Before, typename After>
void FileListWriter::DescriptionText(std::string_view text, Before before, After after) {
  if (text.empty()) return;
  if (const void* nul = std::memchr(text.data(), 0, text.size()))
    text = text.substr(0, size_t(static_cast<const char*>(nul) - text.data()));
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  for (size_t at = 0; at < text.size();) {
    before();
    size_t stop = at;
    const size_t mark = out_.size();
    if (!quick_ || !QuickLine(text, at, stop)) {
      out_.resize(mark);
      stop = LongLine(text, at);
    }
    after();
    at = stop;
    if (at < text.size() && text[at] == '\r') ++at;
    if (at < text.size() && text[at] == '\n' && (at == stop || text[stop] == '\r')) ++at;
  }
}

size_t FileListWriter::LongLine(std::string_view text, size_t at) {
  // The line's end, and whether it holds a code on the way.
  size_t stop = at;
  bool bars = false, ats = false;
  for (;;) {
    stop = LineEndOrCode(text, stop);
    if (stop == text.size() || text[stop] == '\r' || text[stop] == '\n') break;
    (text[stop] == '|' ? bars : ats) = true;
    ++stop;
  }
  stop = std::min(stop, at + ShortStringMax);
  const std::string_view line = text.substr(at, stop - at);
  if (ats) {
    stripped_.clear();
    StripCodes(line, stripped_);
    const size_t length = stripped_.size();
    stripped_.append(16, '\0');
    Text(std::string_view(stripped_).substr(0, length), true);
  } else if (bars) {
    // The parts between the codes go out one after the other, uncopied.
    ForEachPartWithoutBarCodes(line, [&](std::string_view part) { Text(part, true); });
  } else {
    Text(line, true);
  }
  return stop;
}

void FileListWriter::Text(std::string_view cp437, bool slack) {
  const auto& html = Html().text;
  // Printable ASCII is its own glyph: runs of it are copied whole.
  for (size_t at = 0; at < cp437.size();) {
    const size_t special = NotPlain(cp437, at, html_, slack);
    out_.append(cp437.data() + at, special - at);
    if (special == cp437.size()) break;
    if (html_)
      out_ += html[uint8_t(cp437[special])];
    else
      AppendGlyphs(out_, cp437.substr(special, 1));
    at = special + 1;
  }
}

void FileListWriter::Begin() {
  if (!html_) return;
  out_ +=
      "<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Files</title>\n<style>";
  out_ += Style;
  out_ += "</style>\n</head>\n<body>\n<h1>Files</h1>\n";
}

void FileListWriter::AreaHeading(uint16_t number, std::string_view name) {
  if (html_) {
    out_ += "<h2 id=\"area-" + NumberText(number) + "\">Area " + NumberText(number) + ": ";
    Text(name);
    out_ += "</h2>\n";
    return;
  }
  if (!firstArea_) out_ += '\n';
  firstArea_ = false;
  out_ += "Area " + NumberText(number) + ": ";
  Text(name);
  out_ += '\n';
}

void FileListWriter::DescriptionLines(std::string_view description, bool offline) {
  bool first = true;
  if (offline) out_ += html_ ? "<span class=\"offline-mark\">(offline)</span>" : " (offline)";
  DescriptionText(
      description,
      [&] {
        if (first)
          out_ += offline || !html_ ? " " : "";
        else if (html_)
          out_ += "<br>";
        else
          out_.append(DescriptionColumn, ' ');
      },
      [&] {
        if (!html_) out_ += '\n';
        first = false;
      });
  if (html_ || !first) return;
  // A line without a description ends with its date, not with the date's padding.
  while (out_.back() == ' ') out_.pop_back();
  out_ += '\n';
}

const std::string& FileListWriter::DateText(uint16_t packed) {
  if (dates_.empty()) dates_.resize(65536);
  std::string& text = dates_[packed];
  if (text.empty()) text = FileDateText(packed);  // padded: never empty once made
  return text;
}

void FileListWriter::Entry(const FileHeaderRecord& header, std::string_view description) {
  const bool offline = header.offline();
  // The name's bytes where they lie; the record goes on far enough behind
  // them to be read 16 at a time.
  const std::string_view name = header.fileNameView();
  char grouped[16];
  const std::string_view size = GroupedSize(header.fileSize(), grouped);
  const std::string& date = DateText(header.fileDate());
  if (html_) {
    if (!tableOpen_) {
      out_ += "<table>\n<tr><th>File</th><th>Size</th><th>Date</th><th>Description</th></tr>\n";
      tableOpen_ = true;
    }
    out_ += offline ? "<tr class=\"offline\"><td class=\"name\">" : "<tr><td class=\"name\">";
    Text(name, true);
    out_ += "</td><td class=\"size\">";
    out_ += size;
    out_ += "</td><td class=\"date\">";
    out_.append(date, 0, date.find_last_not_of(' ') + 1);
    out_ += "</td><td>";
    DescriptionLines(description, offline);
    out_ += "</td></tr>\n";
    return;
  }
  Text(name, true);
  // A size of a thousand million or more takes one column more than its field.
  out_.append(NameWidth - name.size() + 1 + (size.size() < SizeWidth ? SizeWidth - size.size() : 0), ' ');
  out_ += size;
  out_ += ' ';
  out_ += date;
  DescriptionLines(description, offline);
}

void FileListWriter::AreaEnd() {
  if (html_ && tableOpen_) out_ += "</table>\n";
  tableOpen_ = false;
}

void FileListWriter::End() {
  if (html_) out_ += "</body>\n</html>\n";
}
