// The DOS keyboard on a terminal: a queue of DOS bytes filled by the key
// decoder, with the pastes and mouse events at their places among them; the
// key wait, and the presenting of the screen around it.
#include "terminal/keyboard.h"
#include "terminal/key_script.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <limits>
#include <vector>

#include "dos/dos_file.h"
#include "terminal/key_decoder.h"
#include "terminal/terminal.h"
#include "terminal/video.h"

namespace {

constexpr int ThrottleMs = 50;
constexpr int64_t Never = std::numeric_limits<int64_t>::min() / 2;

// A DOS byte, or a pasted text or a mouse event waiting at that place among the keys.
enum class InputKind : uint8_t { Key, Paste, Mouse };
struct Input {
  InputKind kind;
  uint8_t byte = 0;
  std::string text;
  MouseEvent mouse;
};

std::deque<Input> Queue;
KeyDecoder Decoder;
int64_t LastPresentMs = Never;
std::function<void()> DryHook;
std::function<void()> KeyReadHook;

int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Enqueue(const std::string& dos) {
  for (char c : dos) Queue.push_back({InputKind::Key, uint8_t(c), {}, {}});
}

void EnqueuePaste(std::string text) {
  if (text.empty()) return;
  if (!Queue.empty() && Queue.back().kind == InputKind::Paste) {
    Queue.back().text += text;
  } else {
    Queue.push_back({InputKind::Paste, 0, std::move(text), {}});
  }
}

// Keys, pastes and mouse events go into the queue in the order they came.
void EnqueueDecoded(const std::string& dos) {
  struct Placed {
    size_t at;
    Input input;
  };
  std::vector<Placed> placed;
  KeyDecoder::Paste paste;
  while (Decoder.TakePaste(paste)) placed.push_back({paste.at, {InputKind::Paste, 0, std::move(paste.text), {}}});
  KeyDecoder::Mouse mouse;
  while (Decoder.TakeMouse(mouse)) placed.push_back({mouse.at, {InputKind::Mouse, 0, {}, mouse.event}});
  std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) { return a.at < b.at; });
  size_t done = 0;
  for (Placed& p : placed) {
    size_t at = std::min(p.at, dos.size());
    if (at > done) Enqueue(dos.substr(done, at - done));
    done = std::max(done, at);
    if (p.input.kind == InputKind::Paste)
      EnqueuePaste(std::move(p.input.text));
    else
      Queue.push_back(std::move(p.input));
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

bool Next(InputKind kind) { return !Queue.empty() && Queue.front().kind == kind; }

// A mouse event is for the screens that ask for it; every other reader drops
// those ahead of its next key, so a click never answers a question, and one
// made while a question was up never acts on the screen after it.
void DropMouseAhead() {
  while (Next(InputKind::Mouse)) Queue.pop_front();
}

// Polls the terminal when nothing is queued (never headless: there the script is all).
void PollIfEmpty() {
  if (Queue.empty() && !Backend().IsHeadless()) PollTerminal(0);
}

// A hung-up terminal ends the program quietly. Only the waits look, so a
// hang-up never cuts a multi-step change in the data files short.
void EndIfHungUp() {
  if (!TerminalHangupPending()) return;
  EndTerminalSession();
  std::exit(129);
}

// The key wait; mouse events and pastes count as input only for a reader that
// takes them, and those ahead that nobody took are dropped.
void Wait(bool takesMouse, bool takesPaste) {
  while ((!takesPaste && Next(InputKind::Paste)) || (!takesMouse && Next(InputKind::Mouse))) Queue.pop_front();
  PresentNow();
  if (!Queue.empty()) return;
  if (Backend().IsHeadless()) {
    // No more input can come: what waits for its deadline resolves now.
    std::string dos;
    Decoder.Tick(std::numeric_limits<int64_t>::max() / 2, dos);
    EnqueueDecoded(dos);
    if (!takesMouse) DropMouseAhead();
    if (Queue.empty() && DryHook) {
      auto hook = std::move(DryHook);
      DryHook = nullptr;
      hook();
      if (!takesMouse) DropMouseAhead();
    }
    if (Queue.empty()) throw KeyScriptExhausted{};
    return;
  }
  EndIfHungUp();
  PollTerminal(Decoder.MsUntilDeadline(NowMs()));
  if (!takesMouse) DropMouseAhead();
}

}  // namespace

bool KeyPressed() {
  DropMouseAhead();
  PollIfEmpty();
  DropMouseAhead();
  return Next(InputKind::Key);
}

uint8_t ReadKey() {
  while (!KeyPressed()) WaitForInput();
  uint8_t b = Queue.front().byte;
  Queue.pop_front();
  if (KeyReadHook) KeyReadHook();
  return b;
}

bool PeekKey(uint8_t& byte) {
  // Clicks made meanwhile are left queued with the keys, for the screen the
  // long operation leads to: only the first key is looked at.
  PollIfEmpty();
  for (const Input& in : Queue) {
    if (in.kind == InputKind::Mouse) continue;
    if (in.kind != InputKind::Key) return false;
    byte = in.byte;
    return true;
  }
  return false;
}

void WaitForKey() {
  while (!KeyPressed()) WaitForInput();
}

void WaitForInput() { Wait(false, false); }

bool KeyPressed(const MouseKeys& keysFor) {
  for (;;) {
    PollIfEmpty();
    if (!Next(InputKind::Mouse)) return Next(InputKind::Key);
    const MouseEvent event = Queue.front().mouse;
    Queue.pop_front();
    const std::string keys = keysFor(event);
    if (!keys.empty()) {
      TypeKeys(keys);
      return true;
    }
  }
}

void WaitForKey(const MouseKeys& keysFor) {
  while (!KeyPressed(keysFor)) Wait(true, false);
}

void TypeKeys(const std::string& dosBytes) {
  for (auto c = dosBytes.rbegin(); c != dosBytes.rend(); ++c) Queue.push_front({InputKind::Key, uint8_t(*c), {}, {}});
}

bool KeyOrMousePending() {
  PollIfEmpty();
  return Next(InputKind::Key) || Next(InputKind::Mouse);
}

void WaitForInputOrMouse() { Wait(true, true); }

bool TakeMouse(MouseEvent& event) {
  PollIfEmpty();
  if (!Next(InputKind::Mouse)) return false;
  event = Queue.front().mouse;
  Queue.pop_front();
  return true;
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
  if (PresentDue()) PresentNow();
}

bool PresentDue() { return NowMs() - LastPresentMs >= ThrottleMs; }

void PresentNow() {
  Backend().Present(VideoMemory, Crt.curX, Crt.curY, Crt.cursorVisible);
  LastPresentMs = NowMs();
}

bool TakePastedText(std::string& out) {
  PollIfEmpty();
  if (!Next(InputKind::Paste)) return false;
  out = std::move(Queue.front().text);
  Queue.pop_front();
  return true;
}

void PushKeys(const std::string& dosBytes) { Enqueue(dosBytes); }

void PushTerminalBytes(const std::string& raw) { Feed(raw, NowMs()); }

void PushTerminalBytesAt(const std::string& raw, int64_t atMs) { Feed(raw, atMs); }

void PushPaste(const std::string& text) { EnqueuePaste(text); }

void OnKeyScriptDry(std::function<void()> hook) { DryHook = std::move(hook); }

void SetKeyReadHook(std::function<void()> hook) { KeyReadHook = std::move(hook); }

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
