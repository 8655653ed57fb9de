// MESSAGE-MANAGER: returns at once until the message side is built.
#include "panes/managers.h"

void MessageManager() {}
