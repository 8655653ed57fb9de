// The move of one file list entry to the end of the other pane's file list.
#pragma once
#include <cstdint>

struct Pane;

// Appends file `s` of the active pane's list, with its description, to the
// other pane's list and marks it deleted at its old place.
void MoveFileEntry(Pane& active, Pane& other, uint32_t s);
