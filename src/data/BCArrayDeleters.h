#pragma once
// Delete-all helpers over a BCPtrVector: each frees every item in its own
// way, last first, and empties the array; the array's block stays. The data
// model, the core and the windows all call them.
#include "data/BCPtrVector.h"

// Deletes every external-application definition (BCExternalApp).
void DeleteExternalApps(BCPtrVector* apps);
// Deletes every server message (BCPredefinedMessage).
void DeleteAnnouncements(BCPtrVector* messages);
// Frees every heap text (malloc'd).
void FreeArrayStrings(BCPtrVector* texts);
// Deletes every phone location (BCPhoneLocation); null entries are skipped.
void ClearPhoneLocations(BCPtrVector* locations);
