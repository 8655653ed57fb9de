// `vardo undo`: U of the managers without the full screen.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

// Runs the command on its arguments (those after "undo"); the question, on
// a terminal, is answered on standard input. Returns the exit status: 0
// undone (also in part), 1 nothing to undo, 2 a failure or a refusal.
int RunUndoCommand(const std::vector<std::string>& args, std::FILE* out = stdout, std::FILE* err = stderr);

extern const char* const UndoUsage;
