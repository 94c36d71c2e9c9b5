#pragma once
// Installs the integration's tables whole: its own seam and the desktop's
// (the browser bridge).
void InstallIntegration();
