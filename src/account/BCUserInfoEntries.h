#pragma once
// The user information window's maker in the account table.
struct BCAccountOps;

void FillUserInfoEntries(BCAccountOps& ops);
