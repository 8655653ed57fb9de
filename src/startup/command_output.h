// The output forms of the commands without a terminal: one result a line,
// as tab-separated fields or as a JSON object (JSON Lines). Every byte of BBS
// data is written as the UTF-8 of its code-page-437 glyph, as the screen
// shows it, so no control byte, tab or line end from the data reaches the
// output and the JSON is valid UTF-8.
#pragma once
#include <cstdint>
#include <cstdio>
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

// A command's standard output, the one way every command and help text
// reaches it: lines gathered in a buffer (OutputLine(output.Buffer(), json))
// and written in blocks, every write and the last flush checked. A failed
// write (a full disk) ends the output with one message on standard error,
// "vardo <command>: writing to standard output: <reason>"; a reader that went
// away (a closed pipe, EPIPE) ends it quietly, as a SIGPIPE would. Whatever
// is asked after a failure is dropped, and the command exits with 2.
class CommandOutput {
 public:
  // `command` names the command in the message ("" for vardo itself).
  CommandOutput(std::FILE* out, std::FILE* err, const char* command);
  CommandOutput(const CommandOutput&) = delete;
  CommandOutput& operator=(const CommandOutput&) = delete;

  // The buffer to append to; Pass() hands it on.
  std::string& Buffer() { return buffer_; }
  // Writes the buffer once it holds a block, so that a million lines need
  // no more memory than one block.
  void Pass() {
    if (buffer_.size() >= BlockSize) Write();
  }
  // Appends text as it is (the program's own texts) and passes it on.
  void Put(std::string_view text);
  // Writes what is left and flushes: true when all of it reached the output.
  bool Finish();
  bool Failed() const { return failed_; }

 private:
  static constexpr size_t BlockSize = 1 << 16;
  void Write();
  void Fail(int error);
  std::FILE* out_;
  std::FILE* err_;
  const char* command_;
  std::string buffer_;
  bool failed_ = false;
};

// A text (a usage, the version) as a command's whole output: its exit
// status, 0 when written, 2 when not.
int PrintText(std::FILE* out, std::FILE* err, const char* command, std::string_view text);
