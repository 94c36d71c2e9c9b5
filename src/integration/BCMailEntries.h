#pragma once
// The mail part of the integration table: the template mail sender and the
// invitation, pager-address and update-download windows.
struct BCIntegrationSeamOps;

void FillMailEntries(BCIntegrationSeamOps& ops);

// Opens an address in the user's browser: above 0 when it opened.
int OpenMailPageAddress(const char* address);
// Whether pages can be opened at all (the page buttons are enabled).
bool MailPagesCanOpen();
