// What the commands without a terminal (check, find, duplicates) share: the
// installation found as the program finds it, messages on standard error,
// and the progress line shown there only when it is a terminal.
#pragma once
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// "vardo <command>: <text>" on `err` ("vardo: <text>" for the command ""),
// the text's bytes as their glyphs.
void Complain(std::FILE* err, const char* command, const std::string& text);

// Finds the installation as start-up does (EZY, TASK, the -N arguments in
// `passOn`). False, with the message, when a node argument is no node number
// from 1 to 250 (TASK is clamped, as in the program) or when there is no
// installation to look at.
// A run-time error on the way is thrown as everywhere.
bool DiscoverForCommand(const char* command, const std::vector<std::string>& passOn, std::FILE* err);

// The value of --wait: seconds, a decimal number >= 0. False when it is not one.
bool ParseWaitSeconds(const std::string& text, double& seconds);
// How a command that writes waits for another VARDO's lock of the
// installation: the reason once on `err` ("vardo <command>: waiting for
// another VARDO: TITLE, process PID"), and, when `seconds` >= 0, giving up
// after that long (the operation is then refused, nothing changed).
void WaitForLockOnStderr(std::FILE* err, const char* command, double seconds);

// True for the arguments discovery reads (-N<node>, /N<node>).
bool IsNodeArgument(const std::string& a);

// One line on `err`, redrawn in place at most every 50 ms, and only when
// `err` is a terminal: a cron job's mail gets no progress.
class ProgressLine {
 public:
  ProgressLine(std::FILE* err, const char* command);
  bool Shown() const { return shown; }
  // The text of the moment; written when 50 ms have passed since the last.
  void operator()(const std::string& text);
  // Wipes the line before other output.
  void Wipe();

 private:
  std::FILE* err;
  std::string command;
  bool shown;
  bool wiped = true;
  std::chrono::steady_clock::time_point last{};
};
