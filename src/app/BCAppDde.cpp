#include "app/BCAppDde.h"

// Until the inter-program layer carries DDE between processes there is no
// server to start and no running copy to reach: the hand-over fails.
int StartDdeServer() { return 1; }
void StopDdeServer() {}
int HandOverCommand(const char*) { return 0; }
