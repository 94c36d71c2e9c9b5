#pragma once
// The messaging windows' part of the start-up: installs the whole
// messaging table of the core (BCMessagingOps, core/seams/BCMessagingSeam.h)
// with the makers of the send, incoming-event and notice windows and the
// entries these windows serve. Called once, before any thread starts.
#include "core/seams/BCMessagingSeam.h"

// Answers the table it replaced.
BCMessagingOps InstallMessagingWindows();
