#pragma once
// The preferences dialog's maker in the account table.
struct BCAccountOps;

void FillPrefsEntries(BCAccountOps& ops);
