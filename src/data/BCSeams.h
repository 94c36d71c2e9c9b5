#pragma once
// The data layer's calls into the layers above it. Each seam is one table of
// operations: the upper layer installs its entries at start-up, before any
// thread starts (the program installs the real ones, tests install recording
// fakes), and the functions below keep the names the callers use. Until a
// subsystem exists, its entries are the defaults documented here: the least
// sound behaviour, the one that claims nothing and sends nothing.

// The controller (core).
struct BCCoreOps {
  // Nonzero while the server session is logged in or attempting a quiet
  // log-in. Default: 0, not connected, so nothing waits on the server.
  int (*IsConnected)() = [] { return 0; };
};

// The inter-program interfaces (integration): notifications to the programs
// registered over DDE and over the message interface. Default: nobody is
// registered, so each notification reaches no one.
struct BCIntegrationOps {
  void (*ZELDDENotify_OnlinePlacement_Change)() = [] {};
  void (*MsgAPINotify_OnlinePlacement_Change)() = [] {};
};

// Install a whole table (a default-constructed one holds the defaults; set
// the entries you provide) and answer the table it replaces.
BCCoreOps InstallCoreOps(const BCCoreOps& ops);
BCIntegrationOps InstallIntegrationOps(const BCIntegrationOps& ops);

int IsConnected();
void ZELDDENotify_OnlinePlacement_Change();
void MsgAPINotify_OnlinePlacement_Change();
