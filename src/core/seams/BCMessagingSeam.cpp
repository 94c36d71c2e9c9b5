/*
 * Keeps the one messaging table and forwards the core's calls through it. The forwarded entries
 * start with least forms and are called without a null test, so an installed table must fill them;
 * the makers start null, and launchers test them before use.
 */
#include "core/seams/BCMessagingSeam.h"

#include <utility>

namespace {

BCMessagingOps g_messagingOps;

}  // namespace

BCMessagingOps InstallMessagingOps(const BCMessagingOps& ops) { return std::exchange(g_messagingOps, ops); }
const BCMessagingOps& MessagingOps() { return g_messagingOps; }

void HistoryEventAdded(CWnd* history, BCEventRecord* event) { g_messagingOps.HistoryEventAdded(history, event); }
void HistoryEventRemoved(CWnd* history, BCEventRecord* event) { g_messagingOps.HistoryEventRemoved(history, event); }
CWnd* OpenIncomingEventWindow(BCContact* c) { return g_messagingOps.OpenIncomingEventWindow(c); }
void ShowIncomingEvent(CWnd* window, BCEventRecord* e) { g_messagingOps.ShowIncomingEvent(window, e); }
void CloseSendWindow(CWnd* window) { g_messagingOps.CloseSendWindow(window); }
int ConfirmExternalApp(const BCExternalApp* app, const BCContact* c) { return g_messagingOps.ConfirmExternalApp(app, c); }
