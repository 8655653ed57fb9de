// How many threads the whole-base work (the directories of a scan, the
// reads of a comparison) shares out over: the cores this process may run
// on, at most 8, or VARDO_THREADS=N (1 for a spinning disk the nodes share,
// where reads side by side only make the head seek).
#pragma once

unsigned WorkThreadCount();
