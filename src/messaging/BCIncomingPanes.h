#pragma once
// The pane the incoming-event window makes for an event type, and the
// template it is created from.
#include "platform/kernel/WinTypes.h"

class BCContact;
class BCIncomingPane;
class CWnd;

BCIncomingPane* MakeIncomingPane(int eventType, BCContact* sender, CWnd* parent, UINT* templateId);
