// The file lists as `vardo list` prints them: area by area under a heading,
// each entry with its name, size, date and description as the file manager
// shows them, either as plain text or as one HTML page for a web site. Every
// byte of BBS data becomes the UTF-8 of its code-page-437 glyph; in HTML
// every text is escaped as well, so nothing from a record can make markup.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bbsdata/records.h"

class FileListWriter {
 public:
  FileListWriter(std::string& out, bool html) : out_(out), html_(html) {}
  // For the tests: every description line the long way (the screen's own
  // stripping of codes, then the glyphs), to hold the quick way against it.
  void LongWayOnly() { quick_ = false; }
  // The page's head (HTML only).
  void Begin();
  void AreaHeading(uint16_t number, std::string_view name);
  // One entry (not deleted) and its description, as far as it was read.
  // The description is read 16 bytes at a time: 15 bytes behind its end must
  // be there to be read (a read buffer with that much to spare).
  void Entry(const FileHeaderRecord& header, std::string_view description);
  // Closes the area's table (HTML only).
  void AreaEnd();
  // The page's end (HTML only).
  void End();

 private:
  // `slack`: 15 bytes behind the text may be read.
  void Text(std::string_view cp437, bool slack = false);
  void DescriptionLines(std::string_view description, bool offline);
  // Each line of a description as the screen shows it, between before() and
  // after(): up to its first NUL, broken at each line end (CR, LF or both),
  // colour codes taken out, empty lines at the end left out; a line past a
  // text's capacity goes on in the next.
  template <typename Before, typename After>
  void DescriptionText(std::string_view text, Before before, After after);
  // One line from `at` in one pass: its bar codes taken out and its bytes
  // written as they go; false (part of it written) for a line that must go
  // the long way. `stop`: where the line ends.
  bool QuickLine(std::string_view text, size_t at, size_t& stop);
  // The same through StripCodes; returns where the line ends.
  size_t LongLine(std::string_view text, size_t at);
  std::string& out_;
  bool html_;
  // The date as the file manager shows it, made once for each date met.
  const std::string& DateText(uint16_t packed);
  std::string stripped_;  // a line without its colour codes
  std::vector<std::string> dates_;
  bool quick_ = true;
  bool tableOpen_ = false;
  bool firstArea_ = true;
};
