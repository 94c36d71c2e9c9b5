#pragma once
// Services of the phone book that the data model uses.
#include "data/BCPtrVector.h"

// Deletes every phone location, last first (null entries skipped), and sets
// the count to 0; the array's block stays.
void ClearPhoneLocations(BCPtrVector* locations);
