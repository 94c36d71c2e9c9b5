#pragma once
// The directory windows' makers in the directory table.
struct BCDirectoryOps;

void FillDirectoryEntries(BCDirectoryOps& ops);
