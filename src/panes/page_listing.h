// The ten lines of a pane's page, read from its files.
#pragma once
#include "panes/pane.h"

void ListPage(Pane& pane);
