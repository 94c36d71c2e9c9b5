/*
 * Keeps the tables of function pointers through which the controller reaches the windows and
 * services above it. An upper layer replaces a whole table with its Install function, and a call
 * here goes to the entry installed at that moment. Until then the tables hold their default
 * entries, many of which report through the helpers in namespace least. The main window's
 * forwarders are inline in the header, and the window makers have none, so their callers read the
 * table themselves.
 */
#include "core/BCCoreOps.h"

#include <cstdarg>
#include <cstdio>

#include "core/BCLoginFlow.h"
#include "data/BCConnectionSettings.h"
#include "data/BCContact.h"
#include "data/BCOwner.h"

namespace {

// Usable before anything is installed, except that the entries of g_windowMakers start as null and
// must be tested before a call.
BCMainWindowOps g_mainWindowOps;
BCWindowOps g_windowOps;
BCServiceOps g_serviceOps;
BCWindowMakers g_windowMakers;

// Adds the prefix and the newline itself, so formats are passed without either. The list is used
// up on return; the caller may only end it.
void SayLine(const char* format, va_list args) {
  std::fputs("zel: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

}  // namespace

namespace least {

// Passing the answer through lets a default entry be a single return: Say(0, "box %d/%d", 5, 7)
// writes "zel: box 5/7" and yields 0.
int Say(int answer, const char* format, ...) {
  va_list args;
  va_start(args, format);
  SayLine(format, args);
  va_end(args);
  return answer;
}

// The record is deleted before the arguments are formatted, so none of them may point into it. A
// null record is accepted. The delete needs the complete type, which the header only declares.
int Refuse(BCConnectionSettings* settings, const char* format, ...) {
  delete settings;
  va_list args;
  va_start(args, format);
  SayLine(format, args);
  va_end(args);
  return -1;
}

// Null gives 0, so a default entry can print the number without testing its argument. A bare
// nullptr would be ambiguous between the two overloads.
unsigned Uin(const BCContact* contact) { return contact ? contact->m_number : 0u; }
unsigned Uin(const BCPeerAddress* address) { return address ? address->m_number : 0u; }

// Never answers null, so the result can go straight to a %s.
const char* DisplayName(const BCContact* contact) {
  return contact && contact->GetDisplayName() ? contact->GetDisplayName() : "";
}

}  // namespace least

// The whole table is replaced, not merged: entries left unset in ops fall back to their defaults,
// not to what was installed before. To change one entry, copy the current table, alter the copy
// and install it. Installing the returned table again restores the earlier state.
BCMainWindowOps InstallMainWindowOps(const BCMainWindowOps& ops) {
  BCMainWindowOps previous = g_mainWindowOps;
  g_mainWindowOps = ops;
  return previous;
}
// Refers to the live table, so a later install shows through it; copy it to keep a snapshot.
const BCMainWindowOps& MainWindowOps() { return g_mainWindowOps; }

BCWindowOps InstallWindowOps(const BCWindowOps& ops) {
  BCWindowOps previous = g_windowOps;
  g_windowOps = ops;
  return previous;
}
const BCWindowOps& WindowOps() { return g_windowOps; }

BCServiceOps InstallServiceOps(const BCServiceOps& ops) {
  BCServiceOps previous = g_serviceOps;
  g_serviceOps = ops;
  return previous;
}
const BCServiceOps& ServiceOps() { return g_serviceOps; }

BCWindowMakers InstallWindowMakers(const BCWindowMakers& makers) {
  BCWindowMakers previous = g_windowMakers;
  g_windowMakers = makers;
  return previous;
}
const BCWindowMakers& WindowMakers() { return g_windowMakers; }

int RunPasswordDialog(BCOwner* o, int choose, BCPasswordAnswer* a) {
  return g_windowOps.RunPasswordDialog(o, choose, a);
}
int RunNetMonitorDialog() { return g_windowOps.RunNetMonitorDialog(); }
int RunLinkTextDialog(int captionId, int textId, const char* linkCaption, const char* link) {
  return g_windowOps.RunLinkTextDialog(captionId, textId, linkCaption, link);
}
// The default entry never writes *autoRetry, so the caller must set it beforehand.
int RunConnectionLostDialog(int* autoRetry) { return g_windowOps.RunConnectionLostDialog(autoRetry); }
int RunWarningDialog(int captionId, int textId, int withBox, int* dontShowAgain) {
  return g_windowOps.RunWarningDialog(captionId, textId, withBox, dontShowAgain);
}
int StartAgentProgram(const char* path) { return g_windowOps.StartAgentProgram(path); }
// The text id comes first here, while the link-text and warning dialogs take the caption id first;
// swapped ids would still compile.
int MessageBoxById(int textId, int captionId, UINT type) { return g_windowOps.MessageBoxById(textId, captionId, type); }
// -- requests --
int HostChatSession(HWND relay, BCConnectionSettings* settings, int show, const char* keyPath) {
  // Ownership of settings passes on with the call, even when the answer is -1: by then the default
  // entry has deleted it. The caller must not use or free it afterwards.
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
int OpenOnlineAlert(BCContact* c) { return g_windowOps.OpenOnlineAlert(c); }
// -- event queues and outbox --
void HistoryEventRemoved(CWnd* history, BCEventRecord* event) { g_windowOps.HistoryEventRemoved(history, event); }
// Can answer null, so test the window before handing it to ShowIncomingEvent.
CWnd* OpenIncomingEventWindow(BCContact* c) { return g_windowOps.OpenIncomingEventWindow(c); }
void ShowIncomingEvent(CWnd* window, BCEventRecord* e) { g_windowOps.ShowIncomingEvent(window, e); }
void CloseSendWindow(CWnd* window) { g_windowOps.CloseSendWindow(window); }
CWnd* OpenFloatingWindow(BCContact* user, int icon, int x, int y, CWnd* parent) {
  return g_windowOps.OpenFloatingWindow(user, icon, x, y, parent);
}

void CloseChatAndFileWindows() { g_serviceOps.CloseChatAndFileWindows(); }
void NotifyOwnerChanged(DWORD uin) { g_serviceOps.NotifyOwnerChanged(uin); }
void NotifyOnlineListChange(int code) { g_serviceOps.NotifyOnlineListChange(code); }
// -- incoming events --
int BookmarkUrl(BCContact* c, const char* description, const char* url) {
  return g_serviceOps.BookmarkUrl(c, description, url);
}
int OwnChatRoomPort() { return g_serviceOps.OwnChatRoomPort(); }
int OwnChatRoomHasParticipant(DWORD uin) { return g_serviceOps.OwnChatRoomHasParticipant(uin); }
int OwnChatRoomParticipants() { return g_serviceOps.OwnChatRoomParticipants(); }
// With no room open the default entry still empties name and zeroes port, skipping either pointer
// when it is null.
int FirstChatRoom(char* name, int size, int* port) { return g_serviceOps.FirstChatRoom(name, size, port); }
int LaunchExternalApp(const BCExternalApp* app, BCContact* c, const BCExternalRequestEvent* r) {
  return g_serviceOps.LaunchExternalApp(app, c, r);
}
int ConfirmExternalApp(const BCExternalApp* app, const BCContact* c) {
  return g_serviceOps.ConfirmExternalApp(app, c);
}
int HasBrowser() { return g_serviceOps.HasBrowser(); }
int OpenHelpTopic(const char* topic) { return g_serviceOps.OpenHelpTopic(topic); }
// -- presence, timers and the tray (notify) --
int OpenMailProgram(const char* path) { return g_serviceOps.OpenMailProgram(path); }
int OpenUrl(const char* url) { return g_serviceOps.OpenUrl(url); }
// -- app bar and tray --
void MsgAPINotify_AppBarStateChange(int code) { g_serviceOps.MsgAPINotify_AppBarStateChange(code); }
// Separate from the MsgAPI entry above: neither calls the other, so reaching both kinds of
// listener takes both calls.
void ZELDDENotify_AppBarStateChange(int code) { g_serviceOps.ZELDDENotify_AppBarStateChange(code); }
void MsgAPINotify_OnlineListHandle_Change(HWND list) { g_serviceOps.MsgAPINotify_OnlineListHandle_Change(list); }
void ZELDDENotify_OnlineListHandle_Change(HWND list) { g_serviceOps.ZELDDENotify_OnlineListHandle_Change(list); }
