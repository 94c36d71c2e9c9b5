#pragma once
// The sound settings' maker in the account table.
struct BCAccountOps;

void FillSoundEntries(BCAccountOps& ops);
