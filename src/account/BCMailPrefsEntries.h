#pragma once
// The mail check window's maker in the account and settings table.
struct BCAccountOps;

void FillMailPrefsEntries(BCAccountOps& ops);
