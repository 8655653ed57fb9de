// PROT/USER/APPL: two panes over the single-file kinds (protocols, users,
// limits, callers and the add-on's files). A pane's kind is picked from a
// pop-up instead of walked to, Enter edits, and Esc leaves.
#include "managers/manager_loop.h"
#include "managers/managers.h"

namespace {

using A = ManagerAction;

// Looked up after upper-casing, so lower-case letters act like their capitals,
// and so do the extended keys whose scan codes fall on them: Ctrl-F5 (b) erases,
// Ctrl-F7 (d) leaves, Ctrl-F8 (e) edits, Ctrl-F6 (c) does nothing.
constexpr KeyBinding ProtUserApplKeys[] = {
    {0x09, A::SwitchToOther}, {0x0D, A::Edit},       {0x45, A::Edit},     {0x1B, A::Leave},    {0x44, A::Leave},
    {0x20, A::ChooseKind},    {0x3C, A::ChooseKind}, {0x3B, A::Help},     {0x3F, A::Copy},     {0x40, A::MoveSingle},
    {0x42, A::Erase},         {0x47, A::Home},       {0x48, A::LineUp},   {0x49, A::PageUp},   {0x4B, A::SwitchToLeft},
    {0x4D, A::SwitchToRight}, {0x4F, A::End},        {0x50, A::LineDown}, {0x51, A::PageDown}, {0x55, A::Undo},
};

constexpr ManagerTable ProtUserApplTable{
    .topKind = Protocols,
    .upperCaseKeys = true,
    .detailsAfterEveryKey = true,
    .startInAreaView = false,
    .keys = ProtUserApplKeys,
};

}  // namespace

void ProtUserApplManager() { RunManager(ProtUserApplTable); }
