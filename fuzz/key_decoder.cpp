// The key decoder over arbitrary terminal bytes arriving in arbitrary reads at
// arbitrary times, as the keyboard loop drives it. Promises checked: an
// extended key always arrives whole (0 and its scan code together); pasted
// text holds only CR and glyph bytes; at most two DOS bytes per terminal byte;
// a mouse event is for a cell of the 80 x 25 screen; nothing is overdue after
// a Tick at its deadline (the key wait would spin); with every read at the
// same moment, how the bytes are split into reads does not change the keys or
// the mouse events; and whatever came before, a click reported once all of it
// has settled is that one click and no key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "terminal/key_decoder.h"

namespace {

// Milliseconds between reads: none, a keystroke's bytes, typing, and the
// edges of the lone-Esc and split-sequence delays.
constexpr int64_t Steps[8] = {0, 1, 10, 49, 50, 299, 300, 1500};

struct Read {
  int64_t at;
  std::string bytes;
};

void CheckKeys(const std::string& out, size_t from, const std::string& context) {
  for (size_t i = from; i < out.size(); ++i) {
    if (out[i] != '\0') continue;
    FUZZ_CHECK(i + 1 < out.size(), "an extended key without its scan code: " + Escaped(out) + " after " + context);
    ++i;
  }
}

void CheckMice(KeyDecoder& d, std::string& mice, const std::string& context) {
  KeyDecoder::Mouse m;
  while (d.TakeMouse(m)) {
    FUZZ_CHECK(m.event.x >= 1 && m.event.x <= 80 && m.event.y >= 1 && m.event.y <= 25,
               "a mouse event off the screen after " + context);
    mice += char('0' + int(m.event.kind));
    mice += char(m.event.x);
    mice += char(m.event.y);
  }
}

void CheckPaste(KeyDecoder& d, std::string& pasted) {
  std::string text;
  if (!d.TakePaste(text)) return;
  for (unsigned char c : text)
    FUZZ_CHECK(c == '\r' || (c >= 0x20 && c != 0x7F), "a control byte in pasted text: " + Escaped(text));
  pasted += text;
}

// As the keyboard does it: each read is fed and resolved at its time; an
// empty read is the key wait's timeout.
void RunTimed(TerminalFamily family, int escDelay, const std::vector<Read>& reads, size_t inputBytes) {
  KeyDecoder d(family, escDelay);
  std::string out, pasted, mice, log;
  int64_t last = 0;
  for (const Read& r : reads) {
    size_t before = out.size();
    if (!r.bytes.empty()) d.Feed(r.bytes, r.at, out);
    d.Tick(r.at, out);
    log += "[" + std::to_string(r.at) + "ms " + Escaped(r.bytes) + "]";
    CheckKeys(out, before, log);
    CheckPaste(d, pasted);
    CheckMice(d, mice, log);
    FUZZ_CHECK(d.MsUntilDeadline(r.at) != 0, "something overdue right after a Tick: " + log);
    last = r.at;
  }
  FUZZ_CHECK(out.size() <= 2 * inputBytes, "more keys than bytes: " + Escaped(out) + " from " + log);
  // Everything settles (a paste's silence, a lone Esc, a cut sequence), then a click comes.
  d.Tick(last + 5000, out);
  CheckPaste(d, pasted);
  CheckMice(d, mice, log);
  std::string after, clicked;
  d.Feed("\x1b[<0;7;3M\x1b[<0;7;3m", last + 10000, after);
  d.Tick(last + 20000, after);
  CheckMice(d, clicked, log);
  FUZZ_CHECK(after.empty(), "a click after " + log + " gave the keys " + Escaped(after));
  FUZZ_CHECK(clicked == std::string("0\x07\x03"), "a click after " + log + " was not one click at 7,3");
}

// All reads at one moment, resolved at the end: the split must not matter.
void RunSplit(TerminalFamily family, int escDelay, const std::vector<Read>& reads) {
  KeyDecoder split(family, escDelay), whole(family, escDelay);
  std::string outSplit, outWhole, pastedSplit, pastedWhole, miceSplit, miceWhole, all, log;
  for (const Read& r : reads) {
    split.Feed(r.bytes, 0, outSplit);
    all += r.bytes;
    log += "[" + Escaped(r.bytes) + "]";
  }
  split.Tick(1000000, outSplit);
  CheckPaste(split, pastedSplit);
  CheckMice(split, miceSplit, log);
  whole.Feed(all, 0, outWhole);
  whole.Tick(1000000, outWhole);
  CheckPaste(whole, pastedWhole);
  CheckMice(whole, miceWhole, log);
  CheckKeys(outSplit, 0, log);
  FUZZ_CHECK(outSplit == outWhole,
             "the reads " + log + " gave " + Escaped(outSplit) + ", at once " + Escaped(outWhole));
  FUZZ_CHECK(miceSplit == miceWhole, "the reads " + log + " gave other mouse events than at once");
  FUZZ_CHECK(pastedSplit == pastedWhole,
             "the reads " + log + " pasted " + Escaped(pastedSplit) + ", at once " + Escaped(pastedWhole));
}

}  // namespace

// Input: a flags byte (terminal family, split mode), the lone-Esc delay in
// milliseconds, then reads: a byte with the length (low 5 bits) and the time
// step (high 3 bits), followed by that many terminal bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  TerminalFamily family = TerminalFamily(data[0] % 3);
  bool splitMode = (data[0] & 0x04) != 0;
  int escDelay = data[1];
  std::vector<Read> reads;
  int64_t now = 1000;
  size_t bytes = 0;
  for (size_t i = 2; i < size;) {
    uint8_t c = data[i++];
    size_t n = std::min<size_t>(c & 0x1F, size - i);
    now += Steps[c >> 5];
    reads.push_back({now, std::string(reinterpret_cast<const char*>(data + i), n)});
    bytes += n;
    i += n;
  }
  if (splitMode)
    RunSplit(family, escDelay, reads);
  else
    RunTimed(family, escDelay, reads, bytes);
  return 0;
}
