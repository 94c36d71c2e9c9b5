#pragma once
// The registration, unregistering and firewall wizards' makers in the
// account table.
struct BCAccountOps;

void FillRegistrationEntries(BCAccountOps& ops);
