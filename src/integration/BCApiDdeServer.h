#pragma once
// BCApiDdeServer: the program's DDE server, service "ZEL", with the
// topics "ZEL_ADDUSER" and "ZEL_Call" (BCApiTopic.h). "ZEL_ADDUSER" takes an execute from another program or from a second copy
// of this one: "RUN" brings the running client forward (the main window's
// command 113), any other text names a contact file that is read.
#include "integration/BCApiTopic.h"
#include "integration/BCDDEServer.h"

class BCAddUserTopic : public BCDDETopic {
 public:
  int Execute(const BYTE* data, DWORD size) override;
};

class BCApiDdeServer : public BCDDEServer {
 public:
  int OnCreate() override { return RegisterTopics(); }
  int RegisterTopics();

  BCAddUserTopic m_addUserTopic;
  BCApiTopic m_apiTopic;
};

extern BCApiDdeServer g_DdeServer;

// Creates g_DdeServer under "ZEL"; 0 when it cannot start.
int StartApiDdeServer();
void StopApiDdeServer();
