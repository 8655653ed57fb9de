// The headless screen: keeps what it was last shown, for the tests to read.
#include "terminal/headless_backend.h"

#include <vector>

#include "terminal/video.h"

namespace {

// One static instance serves all callers: Present overwrites its frame and counts the call, and
// the functions below read or reset that state.
struct HeadlessBackend final : ScreenBackend {
  std::vector<uint8_t> frame = std::vector<uint8_t>(VideoBytes, 0);
  int presents = 0;

  void Present(const uint8_t* video, int, int, bool) override {
    // Copied, so the caller may reuse its buffer.
    frame.assign(video, video + VideoBytes);
    ++presents;
  }
  bool ReadInput(std::string&, int) override { return false; }
  bool IsHeadless() const override { return true; }
};

}  // namespace

ScreenBackend& TheHeadlessBackend() {
  static HeadlessBackend backend;
  return backend;
}

void ResetHeadlessBackend() {
  // The downcast holds because TheHeadlessBackend returns a HeadlessBackend.
  auto& h = static_cast<HeadlessBackend&>(TheHeadlessBackend());
  h.frame.assign(VideoBytes, 0);
  h.presents = 0;
}

// Refers to the live frame: the next present or reset changes its contents.
const std::vector<uint8_t>& HeadlessLastFrame() { return static_cast<HeadlessBackend&>(TheHeadlessBackend()).frame; }

int HeadlessPresentCount() { return static_cast<HeadlessBackend&>(TheHeadlessBackend()).presents; }
