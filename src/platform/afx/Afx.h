#pragma once
// The class library: strings, lists, windows with message maps, threads,
// the application object and synchronisation objects.
#include "platform/afx/AfxColl.h"
#include "platform/afx/AfxCommandLine.h"
#include "platform/afx/AfxObject.h"
#include "platform/afx/AfxOle.h"
#include "platform/afx/AfxString.h"
#include "platform/afx/AfxSync.h"
#include "platform/afx/AfxThread.h"
#include "platform/afx/AfxWnd.h"
#include "platform/gdi/WinSysColors.h"
