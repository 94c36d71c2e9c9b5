#pragma once
// The class library's OLE start-up calls. There is no component system
// underneath: initialisation always succeeds and the control container has
// nothing to enable. Drag and drop arrives with the windows that use it.
#include "platform/kernel/WinTypes.h"

BOOL AfxOleInit();
void AfxEnableControlContainer();
