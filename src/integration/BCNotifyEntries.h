#pragma once
// The notifications to the programs registered over DDE and over the
// message interface, in the core's and the data layer's tables.
struct BCIntegrationSeamOps;
struct BCIntegrationOps;

void FillNotifyEntries(BCIntegrationSeamOps& ops);
void FillPlacementEntries(BCIntegrationOps& ops);
