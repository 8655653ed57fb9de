// Tab-separated and JSON Lines output of BBS data, glyph by glyph through a
// table made once: a command may print a million lines.
#include "startup/command_output.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "startup/command_common.h"
#include "terminal/cp437.h"

namespace {

// Turns BBS data into output lines and gets them to a stream. A field passes through Key, which
// puts the separator in front, then through a 256-entry table holding each byte's ready UTF-8. The
// finished lines gather in CommandOutput's buffer until Pass or Finish calls Write. The failure
// flag, once set, stays set, so later blocks are dropped. Finish has to be called last: no
// destructor writes the rest.
struct Glyph {
  char bytes[4];
  uint8_t length;
};

// The UTF-8 of each byte's glyph; in JSON the quote and the backslash escaped.
struct GlyphTable {
  std::array<Glyph, 256> plain{}, json{};
  GlyphTable() {
    for (int b = 0; b < 256; ++b) {
      plain[size_t(b)].length = uint8_t(EncodeUtf8(Cp437Glyph[b], plain[size_t(b)].bytes));
      json[size_t(b)] = plain[size_t(b)];
      if (b == '"' || b == '\\') json[size_t(b)] = Glyph{{'\\', char(b)}, 2};
    }
  }
};

const GlyphTable& Glyphs() {
  static const GlyphTable table;
  return table;
}

void Append(std::string& out, std::string_view cp437, const std::array<Glyph, 256>& table) {
  for (char c : cp437) {
    // The cast matters where char is signed: byte 0x80 would otherwise be a negative index.
    const Glyph& g = table[uint8_t(c)];
    out.append(g.bytes, g.length);
  }
}

}  // namespace

void AppendGlyphs(std::string& out, std::string_view cp437) { Append(out, cp437, Glyphs().plain); }

// The key goes out unescaped, so it must hold no quote or backslash. With "area" and 12 as the
// first field, JSON gets {"area":12 and the tab form just 12.
void OutputLine::Key(const char* key) {
  if (json_) {
    out_ += first_ ? "{\"" : ",\"";
    out_ += key;
    out_ += "\":";
  } else if (!first_) {
    out_ += '\t';
  }
  first_ = false;
}

OutputLine& OutputLine::Text(const char* key, std::string_view cp437) {
  Key(key);
  if (!json_) {
    Append(out_, cp437, Glyphs().plain);
    return *this;
  }
  out_ += '"';
  Append(out_, cp437, Glyphs().json);
  out_ += '"';
  return *this;
}

OutputLine& OutputLine::Number(const char* key, int64_t value) {
  Key(key);
  // The longest int64_t, -9223372036854775808, takes 20 characters, so the conversion cannot run
  // out of room.
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, value);
  out_.append(buf, size_t(r.ptr - buf));
  return *this;
}

void OutputLine::End() {
  if (json_) out_ += first_ ? "{}" : "}";
  out_ += '\n';
}

CommandOutput::CommandOutput(std::FILE* out, std::FILE* err, const char* command)
    : out_(out), err_(err), command_(command) {}

void CommandOutput::Put(std::string_view text) {
  buffer_ += text;
  Pass();
}

void CommandOutput::Write() {
  if (!failed_ && !buffer_.empty()) {
    // Cleared first, so that an EPIPE left by an earlier call cannot silence this write's message.
    errno = 0;
    if (std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size()) Fail(errno);
  }
  // Emptied after a failure too, which keeps memory bounded while the command goes on producing
  // lines.
  buffer_.clear();
}

bool CommandOutput::Finish() {
  Write();
  if (failed_) return false;
  errno = 0;
  if (std::fflush(out_) != 0)
    Fail(errno);
  else if (std::ferror(out_))
    Fail(0);  // a write before this writer's
  return !failed_;
}

void CommandOutput::Fail(int error) {
  failed_ = true;
  if (error == EPIPE) return;  // the reader has all it wanted
  Complain(err_, command_,
           std::string("writing to standard output: ") + (error ? std::strerror(error) : "a write failed"));
}

int PrintText(std::FILE* out, std::FILE* err, const char* command, std::string_view text) {
  CommandOutput output(out, err, command);
  output.Put(text);
  return output.Finish() ? 0 : 2;
}
