// The file lists as `vardo list` prints them: area by area under a heading,
// each entry with its name, size, date and description as the file manager
// shows them, either as plain text or as one HTML page for a web site. Every
// byte of BBS data becomes the UTF-8 of its code-page-437 glyph; in HTML
// every text is escaped as well, so nothing from a record can make markup.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "bbsdata/records.h"

class FileListWriter {
 public:
  FileListWriter(std::string& out, bool html) : out_(out), html_(html) {}
  // The page's head (HTML only).
  void Begin();
  void AreaHeading(uint16_t number, std::string_view name);
  // One entry (not deleted) and its description, as far as it was read.
  void Entry(const FileHeaderRecord& header, std::string_view description);
  // Closes the area's table (HTML only).
  void AreaEnd();
  // The page's end (HTML only).
  void End();

 private:
  void Text(std::string_view cp437);
  void DescriptionLines(std::string_view description, bool offline);
  std::string& out_;
  bool html_;
  bool tableOpen_ = false;
  bool firstArea_ = true;
};
