// MESSAGE-MANAGER: the file manager's loop over message groups, message areas
// and the message headers of one area. There is no second view, and nothing
// here moves an area together with its path.
#include "managers/manager_loop.h"
#include "managers/managers.h"
#include "bbsdata/installation.h"

namespace {

using A = ManagerAction;

// As the file manager's, without Space (0x20), Shift-F5 (0x58) and Shift-F6 (0x59).
constexpr KeyBinding MessageManagerKeys[] = {
    {0x09, A::SwitchToOther}, {0x0D, A::Descend},      {0x1B, A::AscendOrLeave}, {0x3B, A::Help},
    {0x3F, A::Copy},          {0x40, A::MoveSingle},   {0x42, A::Erase},         {0x44, A::Leave},
    {0x45, A::Edit},          {0x65, A::Edit},         {0x47, A::Home},          {0x48, A::LineUp},
    {0x49, A::PageUp},        {0x4B, A::SwitchToLeft}, {0x4D, A::SwitchToRight}, {0x4F, A::End},
    {0x50, A::LineDown},      {0x51, A::PageDown},     {0x62, A::Copy},          {0x63, A::MoveOneToOne},
    {0x55, A::Undo},          {0x75, A::Undo},
};

constexpr ManagerTable MessageManagerTable{
    .topKind = MessageGroups,
    .upperCaseKeys = false,
    .detailsAfterEveryKey = false,
    .startInAreaView = true,
    .keys = MessageManagerKeys,
};

}  // namespace

// The message side is offered only where the BBS keeps file groups.
void MessageManager() {
  if (!EzyGammaPresent) return;
  RunManager(MessageManagerTable);
}
