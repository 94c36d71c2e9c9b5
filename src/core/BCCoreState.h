#pragma once
// The core's process-wide state. One client runs per process, so the
// controller keeps its owner, lists, stores and the progress of its timers
// and flows in globals, some of them private to their step. ResetCoreState
// brings all of it back to how a fresh process has it, in one call, so that
// one process can run the core's tests one after the other in any order.
// The installed tables (core/seams/, data/BCSeams.h) stay as they are:
// whoever installed a table puts the previous one back.

void ResetCoreState();
