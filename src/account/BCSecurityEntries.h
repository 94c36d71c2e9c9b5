#pragma once
// The security dialog's and the random chat partner window's makers in the
// directory windows' table.
struct BCDirectoryOps;

void FillSecurityEntries(BCDirectoryOps& ops);
