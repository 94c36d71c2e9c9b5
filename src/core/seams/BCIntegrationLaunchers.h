#pragma once
// The launchers of the integration windows (their makers:
// BCIntegrationSeamOps, core/seams/BCIntegrationSeam.h).
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCLaunch.h"

class BCContact;
class BCPacket;

// The invitation by mail of a record (in its registry).
int OpenSendProgram(BCContact* record, const char* text);
int OpenSendPagerAddress();
// The update offer of server command 330 (the window owns nothing of the
// packet).
int OpenUpdateDownload(BCPacket* packet);
