#pragma once
// The peer applications' install: their table of the core's seams, whole.
// Answers the table it replaced.
#include "core/seams/BCPeerSeam.h"

BCPeerOps InstallPeerApplications();
