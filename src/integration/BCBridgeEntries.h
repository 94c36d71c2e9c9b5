#pragma once
// The browser bridge's entries: the desktop's table (whether a browser is
// there, opening an address) and the integration's (bookmarks, the mail
// program).
struct BCIntegrationSeamOps;
struct BCDesktopOps;

void FillBridgeEntries(BCIntegrationSeamOps& ops);
void FillBridgeDesktopEntries(BCDesktopOps& ops);
