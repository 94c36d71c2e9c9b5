#pragma once
// Notifications to the programs that registered over DDE or the message
// interface. Until those interfaces run, nobody is registered and each
// notification reaches no one; tests count the calls.

void ZELDDENotify_OnlinePlacement_Change();
void MsgAPINotify_OnlinePlacement_Change();

// Number of online-placement notifications sent so far (both interfaces).
int GetOnlinePlacementNotifyCount();
