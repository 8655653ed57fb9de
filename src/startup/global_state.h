// Puts every global back to its start-of-program value (tests run many
// programs in one process). A live terminal session is left alone, with
// the keyboard's and the screen's settings for it: it is the process's
// terminal, and EndTerminalSession undoes it.
#pragma once
void ResetGlobalState();

// Sets the hooks through which the layers below reach upward: after every
// key the drives' directory cache is emptied, since the operator may have
// changed files meanwhile. The program's start and ResetGlobalState call it.
void InstallKeyReadHook();
