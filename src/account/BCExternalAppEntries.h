#pragma once
// The external applications' settings dialogs in the account table, for
// the request windows.
struct BCAccountOps;

void FillExternalAppEntries(BCAccountOps& ops);
