#pragma once
// Installs the integration's tables whole: its own seam (the bridge's and
// the notifications' entries), the data layer's notifications of the
// on-line placement, and the desktop's (the browser bridge).
void InstallIntegration();
