// The DOS keyboard on a terminal: a queue of DOS bytes filled by the key
// decoder, the key wait, and the presenting of the screen around it.
#include "platform/keyboard.h"
#include "platform/key_script.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <limits>

#include "platform/dos_file.h"
#include "platform/key_decoder.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

constexpr int ThrottleMs = 50;
constexpr int64_t Never = std::numeric_limits<int64_t>::min() / 2;

// A DOS byte, or (isPaste) a pasted text waiting at that place among the keys.
struct Input {
  bool isPaste;
  uint8_t byte;
  std::string text;
};

std::deque<Input> Queue;
KeyDecoder Decoder;
int64_t LastPresentMs = Never;
std::function<void()> DryHook;

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Enqueue(const std::string& dos) {
  for (char c : dos) Queue.push_back({false, uint8_t(c), {}});
}

void EnqueuePaste(std::string text) {
  if (text.empty()) return;
  if (!Queue.empty() && Queue.back().isPaste) {
    Queue.back().text += text;
  } else {
    Queue.push_back({true, 0, std::move(text)});
  }
}

// Keys and pastes go into the queue in the order they were typed.
void EnqueueDecoded(const std::string& dos) {
  size_t done = 0;
  KeyDecoder::Paste paste;
  while (Decoder.TakePaste(paste)) {
    size_t at = std::min(paste.at, dos.size());
    if (at > done) Enqueue(dos.substr(done, at - done));
    done = std::max(done, at);
    EnqueuePaste(std::move(paste.text));
  }
  Enqueue(dos.substr(done));
}

void Feed(const std::string& raw, int64_t now) {
  std::string dos;
  if (!raw.empty()) Decoder.Feed(raw, now, dos);
  Decoder.Tick(now, dos);
  EnqueueDecoded(dos);
}

// Reads what the terminal has ready, waiting at most timeoutMs (-1: until something comes).
void PollTerminal(int timeoutMs) {
  std::string raw;
  Backend().ReadInput(raw, timeoutMs);
  Feed(raw, NowMs());
}

bool KeyNext() { return !Queue.empty() && !Queue.front().isPaste; }

// A hung-up terminal ends the program quietly. Only the waits look, so a
// hang-up never cuts a multi-step change in the data files short.
void EndIfHungUp() {
  if (!TerminalHangupPending()) return;
  EndTerminalSession();
  std::exit(129);
}

}  // namespace

bool KeyPressed() {
  if (Queue.empty() && !Backend().IsHeadless()) PollTerminal(0);
  return KeyNext();
}

uint8_t ReadKey() {
  while (!KeyPressed()) WaitForInput();
  uint8_t b = Queue.front().byte;
  Queue.pop_front();
  return b;
}

bool PeekKey(uint8_t& byte) {
  if (!KeyPressed()) return false;
  byte = Queue.front().byte;
  return true;
}

void WaitForKey() {
  while (!KeyPressed()) WaitForInput();
}

void WaitForInput() {
  while (!Queue.empty() && Queue.front().isPaste) Queue.pop_front();  // nobody took it
  PresentNow();
  if (!Queue.empty()) return;
  if (Backend().IsHeadless()) {
    // No more input can come: what waits for its deadline resolves now.
    std::string dos;
    Decoder.Tick(std::numeric_limits<int64_t>::max() / 2, dos);
    EnqueueDecoded(dos);
    if (Queue.empty() && DryHook) {
      auto hook = std::move(DryHook);
      DryHook = nullptr;
      hook();
    }
    if (Queue.empty()) throw KeyScriptExhausted{};
    return;
  }
  EndIfHungUp();
  PollTerminal(Decoder.MsUntilDeadline(NowMs()));
}

void WaitMs(unsigned ms) {
  if (Backend().IsHeadless()) {
    DelayMs(ms);
    return;
  }
  const int64_t deadline = NowMs() + int64_t(ms);
  for (;;) {
    EndIfHungUp();
    int64_t left = deadline - NowMs();
    if (left <= 0) return;
    PollTerminal(int(left));  // keys typed meanwhile wait in the queue
  }
}

void PresentThrottled() {
  if (NowMs() - LastPresentMs >= ThrottleMs) PresentNow();
}

void PresentNow() {
  Backend().Present(VideoMemory, Crt.curX, Crt.curY, Crt.cursorVisible);
  LastPresentMs = NowMs();
}

bool TakePastedText(std::string& out) {
  if (Queue.empty() && !Backend().IsHeadless()) PollTerminal(0);
  if (Queue.empty() || !Queue.front().isPaste) return false;
  out = std::move(Queue.front().text);
  Queue.pop_front();
  return true;
}

void PushKeys(const std::string& dosBytes) { Enqueue(dosBytes); }

void PushTerminalBytes(const std::string& raw) { Feed(raw, NowMs()); }

void PushPaste(const std::string& text) { EnqueuePaste(text); }

void OnKeyScriptDry(std::function<void()> hook) { DryHook = std::move(hook); }

void ResetKeyboard() {
  Queue.clear();
  DryHook = nullptr;
  Decoder.Reset();
  LastPresentMs = Never;
}

void ConfigureKeyboard(const char* term, const char* escDelay) {
  Decoder.SetFamily(FamilyForTerm(term));
  int delay = 50;
  if (escDelay && *escDelay) {
    char* end = nullptr;
    long v = std::strtol(escDelay, &end, 10);
    if (end && *end == '\0' && v >= 0) delay = int(v > 10000 ? 10000 : v);
  }
  Decoder.SetEscDelay(delay);
}
