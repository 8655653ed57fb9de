// The F1 help window: the key list of a list kind or of the tools menu.
#pragma once
#include <cstdint>

enum class HelpPageId : uint8_t { None, Lists, FileList, AreasAndPaths, Groups, Tools };

// Shows the page over the screen until Esc, then puts the screen back; with
// no page (None) nothing is shown and no key is read.
void ShowHelpPage(HelpPageId id);
