/*
 * Reports OLE start-up as successful without doing any work for it.
 */
#include "platform/AfxOle.h"

BOOL AfxOleInit() { return TRUE; }

void AfxEnableControlContainer() {}
