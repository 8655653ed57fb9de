// The managers the main menu calls.
#pragma once
#include <cstdint>

void FileManager();
// The FILE-MANAGER opened on one entry: the left pane on the file list of
// `area` with the cursor on record `entry`, the right pane on the file areas.
void FileManagerAt(uint16_t area, uint64_t entry);
void MessageManager();
void ProtUserApplManager();
