/*
 * Empties pointer arrays together with the heap objects or texts that their entries point to.
 */
#include "messaging/BCMessagingServices.h"

#include <cstdlib>

#include "data/BCNumberedRecords.h"

void DeleteAnnouncements(BCPtrVector* messages) { messages->DeleteAll<BCPredefinedMessage>(); }

void FreeArrayStrings(BCPtrVector* texts) {
  for (int i = texts->GetCount() - 1; i >= 0; --i) free(texts->GetAt(i));
  texts->m_count = 0;
}
