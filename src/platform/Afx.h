#pragma once
// The class library: strings, lists, windows with message maps, threads,
// the application object and synchronisation objects.
#include "platform/AfxColl.h"
#include "platform/AfxCommandLine.h"
#include "platform/AfxObject.h"
#include "platform/AfxOle.h"
#include "platform/AfxString.h"
#include "platform/AfxSync.h"
#include "platform/AfxThread.h"
#include "platform/AfxWnd.h"
#include "platform/WinSysColors.h"
