// FIXING-TOOLS: returns at once until the tools are built.
#include "panes/managers.h"

void ToolsMenu() {}
