// FILE-MANAGER: two panes over file groups, file areas, file paths and the
// file list of one area, with the entry operations on the active pane.
#include "managers/manager_loop.h"
#include "managers/managers.h"

namespace {

using A = ManagerAction;

// Bytes as read, case unchanged: an extended key acts through its scan code,
// and a typed character of the same value acts the same way.
constexpr KeyBinding FileManagerKeys[] = {
    {0x09, A::SwitchToOther}, {0x0D, A::Descend},        {0x1B, A::AscendOrLeave},
    {0x20, A::ToggleAreaView}, {0x3B, A::Help},          {0x3F, A::Copy},
    {0x40, A::MoveSingle},    {0x42, A::Erase},          {0x44, A::Leave},
    {0x45, A::Edit},          {0x65, A::Edit},           {0x47, A::Home},
    {0x48, A::LineUp},        {0x49, A::PageUp},         {0x4B, A::SwitchToLeft},
    {0x4D, A::SwitchToRight}, {0x4F, A::End},            {0x50, A::LineDown},
    {0x51, A::PageDown},      {0x58, A::Copy},           {0x59, A::MoveAreaAndPath},
    {0x62, A::Copy},          {0x63, A::MoveOneToOne},   {0x55, A::Undo},
    {0x75, A::Undo},
};

constexpr ManagerTable FileManagerTable{
    .topKind = FileGroups,
    .upperCaseKeys = false,
    .detailsAfterEveryKey = false,
    .startInAreaView = true,
    .keys = FileManagerKeys,
};

}  // namespace

void FileManager() { RunManager(FileManagerTable); }
