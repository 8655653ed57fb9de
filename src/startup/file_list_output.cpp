// The lines and the page of `vardo list`, glyph by glyph through tables made
// once: a list may hold a million entries.
#include "startup/file_list_output.h"

#include <array>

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

// The description as the screen shows it: up to its first NUL, broken at
// each line end (CR, LF or both), colour codes taken out, empty lines at
// the end left out. A line past a text's capacity goes on in the next.
template <typename Line>
void ForEachLine(std::string_view text, Line line) {
  if (const size_t nul = text.find('\0'); nul != std::string_view::npos) text = text.substr(0, nul);
  while (!text.empty() && (text.back() == '\r' || text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) end = text.size();
    std::string_view part = text.substr(0, std::min(end, ShortStringMax));
    const bool codes = part.find_first_of("|@") != std::string_view::npos;
    if (codes) line(std::string_view(StripCodes(ShortString(part))));
    else line(part);
    size_t next = part.size();
    if (next == end && next < text.size()) next += text.compare(next, 2, "\r\n") == 0 ? 2 : 1;
    text.remove_prefix(next);
  }
}

}  // namespace

void FileListWriter::Text(std::string_view cp437) {
  if (!html_) {
    AppendGlyphs(out_, cp437);
    return;
  }
  const auto& table = Html().text;
  for (char c : cp437) out_ += table[uint8_t(c)];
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
  ForEachLine(description, [&](std::string_view line) {
    if (first) out_ += offline || !html_ ? " " : "";
    else if (html_) out_ += "<br>";
    else out_.append(DescriptionColumn, ' ');
    Text(line);
    if (!html_) out_ += '\n';
    first = false;
  });
  if (html_ || !first) return;
  // A line without a description ends with its date, not with the date's padding.
  while (out_.back() == ' ') out_.pop_back();
  out_ += '\n';
}

void FileListWriter::Entry(const FileHeaderRecord& header, std::string_view description) {
  constexpr uint8_t OfflineBit = 0x04;
  const bool offline = (header.entryFlags() & OfflineBit) != 0;
  const ShortString name = header.fileName();
  const ShortString size = GroupedNumber(header.fileSize());
  const ShortString date = FileDateText(header.fileDate());
  if (html_) {
    if (!tableOpen_) {
      out_ += "<table>\n<tr><th>File</th><th>Size</th><th>Date</th><th>Description</th></tr>\n";
      tableOpen_ = true;
    }
    out_ += offline ? "<tr class=\"offline\"><td class=\"name\">" : "<tr><td class=\"name\">";
    Text(name);
    out_ += "</td><td class=\"size\">";
    out_ += size;
    out_ += "</td><td class=\"date\">";
    out_ += TrimRight(date);
    out_ += "</td><td>";
    DescriptionLines(description, offline);
    out_ += "</td></tr>\n";
    return;
  }
  Text(PadRight(name, NameWidth));
  out_ += ' ';
  // A size of a thousand million or more takes one column more than its field.
  out_ += size.size() < SizeWidth ? PadLeft(size, SizeWidth) : size;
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
