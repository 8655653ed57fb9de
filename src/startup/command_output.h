// The output forms of the commands without a terminal: one result a line,
// as tab-separated fields or as a JSON object (JSON Lines). Every byte of BBS
// data is written as the UTF-8 of its code-page-437 glyph, as the screen
// shows it, so no control byte, tab or line end from the data reaches the
// output and the JSON is valid UTF-8.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Appends the glyphs of CP437 bytes as UTF-8.
void AppendGlyphs(std::string& out, std::string_view cp437);

// One line of output appended to `out`, field by field in the order given:
// OutputLine(out, json).Number("area", 12).Text("file", name).End().
// The keys are the JSON object's; tab-separated lines leave them out.
class OutputLine {
 public:
  OutputLine(std::string& out, bool json) : out_(out), json_(json) {}
  // Text, written as glyphs (the program's own ASCII texts stay as they are).
  OutputLine& Text(const char* key, std::string_view cp437);
  OutputLine& Number(const char* key, int64_t value);
  // Ends the line ("}" and the line end for JSON).
  void End();

 private:
  void Key(const char* key);
  std::string& out_;
  bool json_;
  bool first_ = true;
};
