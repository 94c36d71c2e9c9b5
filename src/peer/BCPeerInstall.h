#pragma once
// The peer applications' install: their one table of the core's seams,
// filled by each area (chat, file transfer) and put in whole. Answers the
// table it replaced.
#include "core/seams/BCPeerSeam.h"

BCPeerOps InstallPeerApplications();
