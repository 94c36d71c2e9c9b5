#pragma once
// Installs the integration's tables whole: its own seam (the bridge's, the
// notifications' and the mail's entries), the data layer's notifications of
// the on-line placement, the desktop's (the browser bridge), and the mail
// checker of the Sockets Window.
void InstallIntegration();
