// For tests: a call just before each change the journal guards is made, so
// that a test can stop the program there.
#pragma once

extern void (*JournalChangeHook)();
