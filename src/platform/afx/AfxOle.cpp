#include "platform/afx/AfxOle.h"

BOOL AfxOleInit() { return TRUE; }

void AfxEnableControlContainer() {}
