/*
 * Gives the pointer array the element type it needs to delete external-application definitions.
 */
#include "account/BCAccountServices.h"

#include "peer/BCExternalApp.h"

void DeleteExternalApps(BCPtrVector* apps) { apps->DeleteAll<BCExternalApp>(); }
