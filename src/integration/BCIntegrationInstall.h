#pragma once
// Installs the integration's tables: its seam table whole, and the mail
// checker of the Sockets Window.
void InstallIntegration();
