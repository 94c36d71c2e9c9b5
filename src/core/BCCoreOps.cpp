#include "core/BCCoreOps.h"

#include <cstdarg>
#include <cstdio>

#include "core/BCController.h"
#include "data/BCConnectionSettings.h"
#include "core/BCLoginFlow.h"
#include "core/BCEventQueues.h"
#include "core/BCFloatingWindows.h"
#include "core/BCNotify.h"
#include "core/BCTimers.h"
#include "core/BCOutbox.h"
#include "data/BCContact.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "platform/dlg/WinMessageBox.h"

namespace {

void Say(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Say(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::fputs("zel: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
  va_end(args);
}

BCWindowOps LeastWindowOps() {
  BCWindowOps ops;
  ops.OpenRegistrationWizard = [](int) {
    Say("registration wizard not available: the registration ends without a number");
    FinishRegistration();
    return 0;
  };
  ops.ShowContactNotice = [](BCContact* contact, int code, int modal, HWND, void**) {
    Say("notice %d for %u (%s) %s", code, contact ? contact->m_number : 0u,
        contact && contact->GetDisplayName() ? contact->GetDisplayName() : "",
        modal ? "closed without a choice" : "not opened");
    return 0;
  };
  ops.OpenFetchUserDialog = [](BCContact* contact) {
    Say("details of %u not fetched: window not opened", contact ? contact->m_number : 0u);
    return 0;
  };
  ops.RunPasswordDialog = [](BCOwner*, int, BCPasswordAnswer*) {
    Say("password dialog not available: cancelled");
    return static_cast<int>(IDCANCEL);
  };
  ops.RunNetMonitorDialog = [] {
    Say("network-detection offer not available: cancelled");
    return static_cast<int>(IDCANCEL);
  };
  ops.RunLinkTextDialog = [](int captionId, int textId, const char* linkCaption, const char*) {
    Say("box %d/%d (%s) closed", captionId, textId, linkCaption ? linkCaption : "");
    return static_cast<int>(IDCANCEL);
  };
  // -- connection and log-in flow, server configuration --
  ops.RunConnectionLostDialog = [](int*) {
    Say("connection-lost dialog not available: closed");
    return 0;
  };
  ops.RunWarningDialog = [](int captionId, int textId, int, int*) {
    Say("warning %d/%d cancelled", captionId, textId);
    return static_cast<int>(IDCANCEL);
  };
  ops.ShowConnectionLostNote = [](int flag) {
    if (flag == 0 && g_CurrentOwner) g_CurrentOwner->m_windows.CloseKind(WK_CONNECTION_LOST_NOTE);
    return 0;
  };
  ops.OpenUpdateDownload = [](BCPacket*) {
    Say("update offer not opened");
    return 0;
  };
  ops.OpenPreferences = [](int page) {
    Say("preferences (page %d) not opened", page);
    return 0;
  };
  ops.StartAgentProgram = [](const char* path) {
    Say("%s not started", path ? path : "");
    return 0;
  };
  ops.MessageBoxById = [](int textId, int captionId, UINT type) {
    Say("box %d/%d", textId, captionId);
    return platform::DefaultMessageBoxAnswer(type);
  };
  // -- requests --
  ops.HostChatSession = [](HWND, BCConnectionSettings* settings, int, const char*) {
    delete settings;
    Say("chat window not opened");
    return -1;
  };
  ops.OpenFileReceiveWindow = [](HWND, BCConnectionSettings* settings, const char*, int, const char*,
                                 const char* name) {
    delete settings;
    Say("file receive window from %s not opened", name ? name : "");
    return -1;
  };
  ops.OpenFileSendWindow = [](HWND, BCConnectionSettings* settings, BCPeerAddress* address, int, const char*,
                              const char*) {
    delete settings;
    Say("file send window to %u not opened", address ? address->m_number : 0u);
    return -1;
  };
  ops.JoinChatSession = [](HWND, BCConnectionSettings* settings, BCPeerAddress* address, int, const char*) {
    delete settings;
    Say("chat with %u not joined", address ? address->m_number : 0u);
    return -1;
  };
  ops.HistoryEventAdded = [](CWnd*, BCEventRecord*) {};
  ops.OpenTipOfTheDay = [] { return 0; };
  ops.OpenAnnouncements = [] { return 0; };
  ops.OpenAddUsersSearch = [](int) { return 0; };
  ops.OpenMessageSend = [](BCContact* contact) {
    Say("message window to %u not opened", contact ? contact->m_number : 0u);
    return 0;
  };
  ops.OpenChatRequestSend = [](BCContact* contact, const char*) {
    Say("chat request window to %u not opened", contact ? contact->m_number : 0u);
    return 0;
  };
  ops.ShowAlreadyRunningNote = [] {
    Say("already running");
    return 0;
  };
  ops.OpenOnlineAlert = [](BCContact* contact) {
    Say("on-line alert of %u not opened", contact ? contact->m_number : 0u);
    return 0;
  };
  // -- event queues and outbox --
  ops.HistoryEventRemoved = [](CWnd*, BCEventRecord*) {};
  ops.OpenQueuedChatRequest = [](BCContact* contact, BCEventRecord*) {
    Say("queued chat request to %u stays queued: window not opened", contact ? contact->m_number : 0u);
    return 0;
  };
  ops.OpenQueuedExternalRequest = [](BCContact* contact, BCEventRecord*) {
    Say("queued external request to %u stays queued: window not opened", contact ? contact->m_number : 0u);
    return 0;
  };
  ops.OpenQueuedFileRequest = [](BCContact* contact, BCEventRecord*) {
    Say("queued file request to %u stays queued: window not opened", contact ? contact->m_number : 0u);
    return 0;
  };
  ops.OpenIncomingEventWindow = [](BCContact* contact) {
    Say("incoming-event window of %u not made", contact ? contact->m_number : 0u);
    return static_cast<CWnd*>(nullptr);
  };
  ops.ShowIncomingEvent = [](CWnd*, BCEventRecord*) {};
  ops.CloseSendWindow = [](CWnd*) {};
  ops.OpenReminderEvent = [](BCContact* contact, BCEventRecord*) {
    Say("reminder window of %u not opened", contact ? contact->m_number : 0u);
    return 0;
  };
  ops.OpenFileSend = [](BCContact* contact, HDROP) {
    Say("file send window to %u not opened", contact ? contact->m_number : 0u);
    return 0;
  };
  ops.OpenUrlSend = [](BCContact* contact, const char*) {
    Say("URL send window to %u not opened", contact ? contact->m_number : 0u);
    return 0;
  };
  ops.OpenDialingWindow = [](BCContact* contact, BCEventRecord*) {
    Say("dialing window for %u not opened", contact ? contact->m_number : 0u);
    return 0;
  };
  ops.OpenEventHistory = [](BCContact* contact, int tab, int) {
    Say("history of %u (tab %d) not opened", contact ? contact->m_number : 0u, tab);
    return 0;
  };
  // -- presence, timers and the tray (notify) --
  ops.OpenFloatingWindow = [](BCContact*, int icon, int x, int y, CWnd* parent) {
    return floating::MakeStandInWindow(icon, x, y, parent);
  };
  // -- presence --
  ops.OpenStatusMessage = [](int kind) {
    Say("status message window %d not opened", kind);
    return 0;
  };
  ops.OpenChatModeMessage = [] {
    Say("chat-mode message window not opened");
    return 0;
  };
  ops.ShowInvisibleModeNote = [] {
    Say("invisible-mode note not shown");
    return 0;
  };
  return ops;
}

BCCoreStepOps LeastCoreStepOps() {
  BCCoreStepOps ops;
  ops.CloseContactWindows = queues::CloseContactWindows;
  ops.DeliverSavedUnreadEvents = queues::DeliverSavedUnreadEvents;
  ops.ShowFloatingWindow = floating::ShowFloatingWindow;
  ops.RefuseUnreadRequests = queues::RefuseUnreadRequests;
  ops.PostUserToClientWindows = timers::PostUserToClientWindows;
  ops.SendLaterEventsToContact = outbox::SendLaterEventsToContact;
  ops.SendNextLaterEvent = outbox::SendNextLaterEvent;
  ops.OnSendLaterReply = outbox::OnSendLaterReply;
  ops.RemoveSavedUnreadEvents = queues::RemoveSavedUnreadEvents;
  ops.DropDirectSendLaterEvents = outbox::DropDirectSendLaterEvents;
  ops.CloseChatAndFileWindows = [] {};
  ops.NotifyOwnerChanged = [](DWORD) {};
  ops.NotifyOnlineListChange = [](int) {};
  ops.NotifyNewEvent = notify::NotifyNewEvent;
  // -- incoming events --
  ops.BookmarkUrl = [](BCContact*, const char* description, const char*) {
    Say("bookmark \"%s\" not added: no browser", description ? description : "");
    return 0;
  };
  ops.OwnChatRoomPort = [] { return 0; };
  ops.OwnChatRoomHasParticipant = [](DWORD) { return 0; };
  ops.OwnChatRoomParticipants = [] { return 0; };
  ops.FirstChatRoom = [](char* name, int size, int* port) {
    if (name && size > 0) *name = 0;
    if (port) *port = 0;
    return 0;
  };
  ops.LaunchExternalApp = [](const BCExternalApp*, BCContact* contact, const BCExternalRequestEvent*) {
    Say("external application for %u not started", contact ? contact->m_number : 0u);
    return 0;
  };
  // -- presence, timers and the tray (notify) --
  ops.OpenMailProgram = [](const char* path) {
    Say("mail program %s not opened: no browser", path ? path : "");
    return 0;
  };
  return ops;
}

BCMainWindowOps g_mainWindowOps;
BCWindowOps g_windowOps = LeastWindowOps();
BCCoreStepOps g_coreStepOps = LeastCoreStepOps();

// Entries a caller left null keep the least form.
template <class Table>
void FillFrom(Table& table, const Table& least) {
  using Slot = void (*)();
  auto* slots = reinterpret_cast<Slot*>(&table);
  auto* defaults = reinterpret_cast<const Slot*>(&least);
  for (size_t i = 0; i < sizeof(Table) / sizeof(Slot); ++i)
    if (!slots[i]) slots[i] = defaults[i];
}

}  // namespace

BCMainWindowOps InstallMainWindowOps(const BCMainWindowOps& ops) {
  BCMainWindowOps previous = g_mainWindowOps;
  g_mainWindowOps = ops;
  FillFrom(g_mainWindowOps, BCMainWindowOps());
  return previous;
}
const BCMainWindowOps& MainWindowOps() { return g_mainWindowOps; }

BCWindowOps InstallWindowOps(const BCWindowOps& ops) {
  BCWindowOps previous = g_windowOps;
  g_windowOps = ops;
  FillFrom(g_windowOps, LeastWindowOps());
  return previous;
}
const BCWindowOps& WindowOps() { return g_windowOps; }

BCCoreStepOps InstallCoreStepOps(const BCCoreStepOps& ops) {
  BCCoreStepOps previous = g_coreStepOps;
  g_coreStepOps = ops;
  FillFrom(g_coreStepOps, LeastCoreStepOps());
  return previous;
}
const BCCoreStepOps& CoreStepOps() { return g_coreStepOps; }

int OpenRegistrationWizard(int mode) { return g_windowOps.OpenRegistrationWizard(mode); }
int ShowContactNotice(BCContact* c, int code, int modal, HWND parent, void** slot) {
  return g_windowOps.ShowContactNotice(c, code, modal, parent, slot);
}
int OpenFetchUserDialog(BCContact* c) { return g_windowOps.OpenFetchUserDialog(c); }
int RunPasswordDialog(BCOwner* o, int choose, BCPasswordAnswer* a) { return g_windowOps.RunPasswordDialog(o, choose, a); }
int RunNetMonitorDialog() { return g_windowOps.RunNetMonitorDialog(); }
int RunLinkTextDialog(int captionId, int textId, const char* linkCaption, const char* link) {
  return g_windowOps.RunLinkTextDialog(captionId, textId, linkCaption, link);
}
int RunConnectionLostDialog(int* autoRetry) { return g_windowOps.RunConnectionLostDialog(autoRetry); }
int RunWarningDialog(int captionId, int textId, int withBox, int* dontShowAgain) {
  return g_windowOps.RunWarningDialog(captionId, textId, withBox, dontShowAgain);
}
int ShowConnectionLostNote(int flag) { return g_windowOps.ShowConnectionLostNote(flag); }
int OpenUpdateDownload(BCPacket* packet) { return g_windowOps.OpenUpdateDownload(packet); }
int OpenPreferences(int page) { return g_windowOps.OpenPreferences(page); }
int StartAgentProgram(const char* path) { return g_windowOps.StartAgentProgram(path); }
int MessageBoxById(int textId, int captionId, UINT type) { return g_windowOps.MessageBoxById(textId, captionId, type); }
// -- requests --
int HostChatSession(HWND relay, BCConnectionSettings* settings, int show, const char* keyPath) {
  return g_windowOps.HostChatSession(relay, settings, show, keyPath);
}
int OpenFileReceiveWindow(HWND relay, BCConnectionSettings* settings, const char* text, int minimized,
                          const char* keyPath, const char* name) {
  return g_windowOps.OpenFileReceiveWindow(relay, settings, text, minimized, keyPath, name);
}
int OpenFileSendWindow(HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                       const char* fileList, const char* keyPath) {
  return g_windowOps.OpenFileSendWindow(relay, settings, address, number, fileList, keyPath);
}
int JoinChatSession(HWND relay, BCConnectionSettings* settings, BCPeerAddress* address, int number,
                    const char* keyPath) {
  return g_windowOps.JoinChatSession(relay, settings, address, number, keyPath);
}
void HistoryEventAdded(CWnd* history, BCEventRecord* event) { g_windowOps.HistoryEventAdded(history, event); }
int OpenTipOfTheDay() { return g_windowOps.OpenTipOfTheDay(); }
int OpenAnnouncements() { return g_windowOps.OpenAnnouncements(); }
int OpenAddUsersSearch(int wizardForm) { return g_windowOps.OpenAddUsersSearch(wizardForm); }
int OpenMessageSend(BCContact* c) { return g_windowOps.OpenMessageSend(c); }
int OpenChatRequestSend(BCContact* c, const char* text) { return g_windowOps.OpenChatRequestSend(c, text); }
int ShowAlreadyRunningNote() { return g_windowOps.ShowAlreadyRunningNote(); }
int OpenOnlineAlert(BCContact* c) { return g_windowOps.OpenOnlineAlert(c); }
// -- event queues and outbox --
void HistoryEventRemoved(CWnd* history, BCEventRecord* event) { g_windowOps.HistoryEventRemoved(history, event); }
int OpenQueuedChatRequest(BCContact* c, BCEventRecord* e) { return g_windowOps.OpenQueuedChatRequest(c, e); }
int OpenQueuedExternalRequest(BCContact* c, BCEventRecord* e) { return g_windowOps.OpenQueuedExternalRequest(c, e); }
int OpenQueuedFileRequest(BCContact* c, BCEventRecord* e) { return g_windowOps.OpenQueuedFileRequest(c, e); }
CWnd* OpenIncomingEventWindow(BCContact* c) { return g_windowOps.OpenIncomingEventWindow(c); }
void ShowIncomingEvent(CWnd* window, BCEventRecord* e) { g_windowOps.ShowIncomingEvent(window, e); }
void CloseSendWindow(CWnd* window) { g_windowOps.CloseSendWindow(window); }
int OpenReminderEvent(BCContact* c, BCEventRecord* e) { return g_windowOps.OpenReminderEvent(c, e); }
int OpenFileSend(BCContact* c, HDROP files) { return g_windowOps.OpenFileSend(c, files); }
int OpenUrlSend(BCContact* c, const char* url) { return g_windowOps.OpenUrlSend(c, url); }
int OpenDialingWindow(BCContact* c, BCEventRecord* reminder) { return g_windowOps.OpenDialingWindow(c, reminder); }
int OpenEventHistory(BCContact* c, int tab, int entry) { return g_windowOps.OpenEventHistory(c, tab, entry); }
CWnd* OpenFloatingWindow(BCContact* user, int icon, int x, int y, CWnd* parent) {
  return g_windowOps.OpenFloatingWindow(user, icon, x, y, parent);
}
// -- presence --
int OpenStatusMessage(int kind) { return g_windowOps.OpenStatusMessage(kind); }
int OpenChatModeMessage() { return g_windowOps.OpenChatModeMessage(); }
int ShowInvisibleModeNote() { return g_windowOps.ShowInvisibleModeNote(); }

void CloseContactWindows(BCContact* c, int apply) { g_coreStepOps.CloseContactWindows(c, apply); }
void DeliverSavedUnreadEvents() { g_coreStepOps.DeliverSavedUnreadEvents(); }
void ShowFloatingWindow(DWORD uin, int x, int y) { g_coreStepOps.ShowFloatingWindow(uin, x, y); }
void RefuseUnreadRequests(BCContact* c) { g_coreStepOps.RefuseUnreadRequests(c); }
void PostUserToClientWindows(DWORD uin) { g_coreStepOps.PostUserToClientWindows(uin); }
void SendLaterEventsToContact(BCContact* c) { g_coreStepOps.SendLaterEventsToContact(c); }
void SendNextLaterEvent() { g_coreStepOps.SendNextLaterEvent(); }
int OnSendLaterReply(int requestId, int code) { return g_coreStepOps.OnSendLaterReply(requestId, code); }
void RemoveSavedUnreadEvents(BCContact* c) { g_coreStepOps.RemoveSavedUnreadEvents(c); }
void DropDirectSendLaterEvents(BCContact* c) { g_coreStepOps.DropDirectSendLaterEvents(c); }
void CloseChatAndFileWindows() { g_coreStepOps.CloseChatAndFileWindows(); }
void NotifyOwnerChanged(DWORD uin) { g_coreStepOps.NotifyOwnerChanged(uin); }
void NotifyOnlineListChange(int code) { g_coreStepOps.NotifyOnlineListChange(code); }
void NotifyNewEvent(BCContact* c, BCEventRecord* e) { g_coreStepOps.NotifyNewEvent(c, e); }
// -- incoming events --
int BookmarkUrl(BCContact* c, const char* description, const char* url) {
  return g_coreStepOps.BookmarkUrl(c, description, url);
}
int OwnChatRoomPort() { return g_coreStepOps.OwnChatRoomPort(); }
int OwnChatRoomHasParticipant(DWORD uin) { return g_coreStepOps.OwnChatRoomHasParticipant(uin); }
int OwnChatRoomParticipants() { return g_coreStepOps.OwnChatRoomParticipants(); }
int FirstChatRoom(char* name, int size, int* port) { return g_coreStepOps.FirstChatRoom(name, size, port); }
int LaunchExternalApp(const BCExternalApp* app, BCContact* c, const BCExternalRequestEvent* r) {
  return g_coreStepOps.LaunchExternalApp(app, c, r);
}
// -- presence, timers and the tray (notify) --
int OpenMailProgram(const char* path) { return g_coreStepOps.OpenMailProgram(path); }
