/*
 * Empties pointer arrays by the kind of item they hold: typed objects go through DeleteAll, while
 * malloc'd texts must go to free instead.
 */
#include "data/BCArrayDeleters.h"

#include <cstdlib>

#include "data/BCExternalApp.h"
#include "data/BCNumberedRecords.h"

void DeleteExternalApps(BCPtrVector* apps) { apps->DeleteAll<BCExternalApp>(); }

void DeleteAnnouncements(BCPtrVector* messages) { messages->DeleteAll<BCPredefinedMessage>(); }

void FreeArrayStrings(BCPtrVector* texts) {
  for (int i = texts->GetCount() - 1; i >= 0; --i) free(texts->GetAt(i));
  texts->m_count = 0;
}

void ClearPhoneLocations(BCPtrVector* locations) { locations->DeleteAll<BCPhoneLocation>(); }
