// The managers the main menu calls.
#pragma once
void FileManager();
void MessageManager();
void ProtUserApplManager();
