#pragma once
// The messaging windows' seam: the incoming-event, history and send windows
// the core opens or tells, with their makers. Installed whole by
// InstallMessagingWindows (messaging/BCMessagingInstall.h) at start-up.
#include <string>
#include <vector>

#include "core/seams/BCSeamTable.h"
#include "platform/kernel/WinTypes.h"
#include "platform/system/WinClipboardDrop.h"

class BCContact;
class BCEventRecord;
class BCExternalApp;
class BCFileList;
class CWnd;

struct BCMessagingOps {
  // ---- the windows the core tells ----
  // A history window is told of an event filed in it, or that an event left
  // it. Least forms: none is ever open, nothing to tell.
  void (*HistoryEventAdded)(CWnd* history, BCEventRecord* event) = [](CWnd*, BCEventRecord*) {};
  void (*HistoryEventRemoved)(CWnd* history, BCEventRecord* event) = [](CWnd*, BCEventRecord*) {};
  // The incoming-event window of a user (dialog 126), made and registered
  // in his registry as kind 2001 with KEY_NONE but not shown; it is told
  // which event to show. A window that is not made never takes an event off
  // its queue. Least form: not made, null.
  CWnd* (*OpenIncomingEventWindow)(BCContact* contact) = [](BCContact* c) {
    least::Say(0, "incoming-event window of %u not made", least::Uin(c));
    return static_cast<CWnd*>(nullptr);
  };
  void (*ShowIncomingEvent)(CWnd* window, BCEventRecord* event) = [](CWnd*, BCEventRecord*) {};
  // A send window's own close. Least form: nothing (the registry closes
  // what is left).
  void (*CloseSendWindow)(CWnd* window) = [](CWnd*) {};
  // Runs a made contact notice (template 110) modal and deletes it: its
  // answer, with the reason typed into it when it answers a request.
  int (*RunNoticeModal)(CWnd* notice, std::string* reason) = nullptr;

  // ---- the makers (core/seams/BCMessagingLaunchers.h) ----
  // The send windows of a user: a message (143) answering an event or none;
  // a chat request (150) with a text; files (151) dropped (the handle stays
  // the caller's) or of a queued request (its text and list); a URL (152);
  // an external application's request (173) under its dynamic kind.
  CWnd* (*MakeSendMessageDialog)(BCContact* user, BCEventRecord* event) = nullptr;
  CWnd* (*MakeSendChatDialog)(BCContact* user, const char* text) = nullptr;
  CWnd* (*MakeSendFileDialog)(BCContact* user, HDROP files, const char* text, BCFileList* list) = nullptr;
  CWnd* (*MakeSendUrlDialog)(BCContact* user, const char* url) = nullptr;
  CWnd* (*MakeSendExternalAppDialog)(BCContact* user, BCEventRecord* event, BCExternalApp* app,
                                     int kind) = nullptr;
  // A user's history (136): the flag is 0 for the owner and pseudo-contacts;
  // it opens at the entry (-1: none) and the tab.
  CWnd* (*MakeHistoryDialog)(int flag, BCContact* user, int selection, int tab) = nullptr;
  // The reminder window of an event (1622).
  CWnd* (*MakeReminderEventDialog)(BCContact* user, BCEventRecord* event) = nullptr;
  // The contact-operation notice (110) with its code and the user's name.
  CWnd* (*MakeContactNoticeDialog)(BCContact* user, int code, HWND parent) = nullptr;
  // The owner's windows: the announcements (1640), a status-message window
  // of its kind (1546) and the chat-mode message (1631).
  CWnd* (*MakeAnnouncementsDialog)(int value) = nullptr;
  CWnd* (*MakeStatusMessageDialog)(int kind) = nullptr;
  CWnd* (*MakeFreeChatDialog)() = nullptr;
  // A message prepared beforehand (143): the quoted reply.
  CWnd* (*MakeQuotedReplyDialog)(const char* text) = nullptr;
  // More send windows of a user: the contacts send (1590) answering an
  // event or none and the phone request (1610).
  CWnd* (*MakeSendContactsDialog)(BCContact* user, BCEventRecord* event) = nullptr;
  CWnd* (*MakeSendPhoneDialog)(BCContact* user) = nullptr;
  // A confirmation about a user (185): caption, text and check-box string
  // ids (0: no box), the kind it is registered as and a value it keeps.
  CWnd* (*MakeConfirmRemoveDialog)(BCContact* user, int captionId, int textId, int checkBoxId, int kind,
                                   int value) = nullptr;
  // The URL send to several users with a URL and description given (152).
  CWnd* (*MakeSendUrlPrefilledDialog)(const char* url, const char* description) = nullptr;
  // The chat invitation of a user to the open room on a port, with the
  // room's name (150), and the file send of a user with a list of paths
  // (151), the window's own copy.
  CWnd* (*MakeChatInviteDialog)(BCContact* user, int port, const char* room) = nullptr;
  CWnd* (*MakeSendFileListDialog)(BCContact* user, std::vector<std::string> files) = nullptr;

  // ---- the requests' windows ----
  // Shows the definition's command lines (BCExternalApp::LaunchText) and asks
  // the owner whether a request of the contact may start it: 1 yes, 0 no.
  // Least form: there is no window to ask in, so the answer is no and
  // nothing starts unconfirmed.
  int (*ConfirmExternalApp)(const BCExternalApp* app, const BCContact* contact) =
      [](const BCExternalApp*, const BCContact*) { return 0; };
};

BCMessagingOps InstallMessagingOps(const BCMessagingOps& ops);
const BCMessagingOps& MessagingOps();

void HistoryEventAdded(CWnd* history, BCEventRecord* event);
void HistoryEventRemoved(CWnd* history, BCEventRecord* event);
CWnd* OpenIncomingEventWindow(BCContact* contact);
void ShowIncomingEvent(CWnd* window, BCEventRecord* event);
void CloseSendWindow(CWnd* window);
int ConfirmExternalApp(const BCExternalApp* app, const BCContact* contact);
