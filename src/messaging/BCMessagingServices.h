#pragma once
// Services of the messaging windows that the data model uses.
#include "data/BCPtrVector.h"

// Deletes every server message, last first; the array's block stays.
void DeleteAnnouncements(BCPtrVector* messages);
// Frees every heap text, last first, and sets the count to 0.
void FreeArrayStrings(BCPtrVector* texts);
