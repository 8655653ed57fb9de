// PROT/USER/APPL: returns at once until the single-file manager is built.
#include "panes/managers.h"

void ProtUserApplManager() {}
