// Start-up sequence, main menu and exit.
#pragma once
#include <string>
#include <vector>
#include "screen/screen_ops.h"

extern const ScreenImage TitleScreen;
extern const char* const MainMenuItems[4];

void DetectEnvironment(const std::string& programPath);
void ParseCommandLine();
void ShowStatusLines();
void MainMenu();
void RestoreExitScreen();
// The whole program after the terminal is set up: start-up, menu, exit line.
// Returns the exit code (0); run-time errors propagate as RunTimeError.
int RunVardo(const std::string& programPath, const std::vector<std::string>& args);
extern const char* const ClosingLine;
