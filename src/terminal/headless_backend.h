// The headless screen of tests and of runs without a terminal: it keeps what
// it was last shown.
#pragma once
#include <cstdint>
#include <vector>

#include "terminal/terminal.h"

ScreenBackend& TheHeadlessBackend();
// Empties its frame copy and present count.
void ResetHeadlessBackend();
// Copies of what the headless backend was last shown (tests read these).
const std::vector<uint8_t>& HeadlessLastFrame();
int HeadlessPresentCount();
