#pragma once
// Services of the account and settings windows that the data model uses.
#include "data/BCPtrVector.h"

// Deletes every external-application definition, last first; the array's
// block stays.
void DeleteExternalApps(BCPtrVector* apps);
