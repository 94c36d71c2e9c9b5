/*
 * Empties an untyped pointer vector whose elements must all be BCPhoneLocation objects.
 */
#include "phone/BCPhoneServices.h"

#include "data/BCNumberedRecords.h"

void ClearPhoneLocations(BCPtrVector* locations) { locations->DeleteAll<BCPhoneLocation>(); }
