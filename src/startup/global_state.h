// Puts every global back to its start-of-program value (tests run many
// programs in one process).
#pragma once
void ResetGlobalState();
