#pragma once
// The pane the incoming-event window makes for an event type, and the
// template it is created from.
#include "platform/kernel/WinTypes.h"

class BCContact;
class BCIncomingPane;
class CWnd;

// The template of the pane an event type gets; types that share a template
// share one pane.
UINT IncomingPaneTemplate(int eventType);
BCIncomingPane* MakeIncomingPane(int eventType, BCContact* sender, CWnd* parent, UINT* templateId);
