// Headless input for tests: the keys a test types, and what happens when
// its script runs dry. The program itself only throws KeyScriptExhausted.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Headless input for tests: bytes appended here are what ReadKey delivers.
void PushKeys(const std::string& dosBytes);
// When the headless script runs dry, ReadKey/WaitForInput throw this, so a
// test never hangs on a missing key.
struct KeyScriptExhausted {};
// Headless: called once when the script runs dry, before giving up; what it
// pushes is read on. Tests change files "while the operator types" with it.
void OnKeyScriptDry(std::function<void()> hook);

// Headless input for tests: raw terminal bytes, decoded as the terminal's would be.
// Whatever is still waiting (a lone Esc) resolves when the program would block.
void PushTerminalBytes(const std::string& raw);
// Headless: a finished bracketed paste of this (CP437) text.
void PushPaste(const std::string& text);
// Headless: raw terminal bytes decoded as if read at atMs (steady-clock
// milliseconds; times must not go back within one script), so that two
// clicks are a double-click by their times and not by how fast the test runs.
void PushTerminalBytesAt(const std::string& raw, int64_t atMs);
