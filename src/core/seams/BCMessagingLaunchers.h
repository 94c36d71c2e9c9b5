#pragma once
// The launchers of the messaging windows (their makers: BCMessagingOps,
// core/seams/BCMessagingSeam.h).
#include <string>
#include <vector>

#include "core/seams/BCLaunch.h"
#include "core/seams/BCMessagingSeam.h"

class BCContact;
class BCEventRecord;

// The send windows of a user (his registry).
int OpenMessageSend(BCContact* contact);
int OpenChatRequestSend(BCContact* contact, const char* text);
// The file send window takes the dropped files from the handle (null:
// none, it asks for them); the handle stays the caller's.
int OpenFileSend(BCContact* contact, HDROP files);
int OpenUrlSend(BCContact* contact, const char* url);
// The send windows that take a queued request over from the outbox (the
// external one only for an installed application): 1 when the window
// opened; 0 leaves the request queued.
int OpenQueuedChatRequest(BCContact* contact, BCEventRecord* event);
int OpenQueuedExternalRequest(BCContact* contact, BCEventRecord* event);
int OpenQueuedFileRequest(BCContact* contact, BCEventRecord* event);
// A user's history on a tab at an entry (-1: none): 0 when he has no
// stored events.
int OpenEventHistory(BCContact* contact, int tab, int entry);
// The reminder window of a reminder event.
int OpenReminderEvent(BCContact* contact, BCEventRecord* event);
// The contact-operation notice of dialog 110 (code, display name). Modal:
// the window's answer (0 when it is not made: closed without a choice);
// slot, when given, points at the modal notice while it is up. Modeless: 1
// when opened.
int ShowContactNotice(BCContact* contact, int code, int modal, HWND parent = nullptr, CWnd** slot = nullptr,
                      std::string* reason = nullptr);

// The announcements window, handed the value (1: it closes by itself after
// a while; the menu's command passes 0). The core's own opening after the
// log-in says nothing when there is no announcements window.
int OpenAnnouncements(int value = 0);
int OpenStartUpAnnouncements();
// The owner's status-message window of that kind (2019 away, 2026
// occupied, 2027 DND, 2028 N/A) and the chat-mode message window (2020).
int OpenStatusMessage(int kind);
int OpenChatModeMessage();
// A message to send that quotes the text under "NAME Wrote:" (none with
// the flag), at most 449 characters in all; never an open one brought
// forward.
int OpenQuotedReply(BCContact* user, const char* text, int noHeading);

// More windows about one user. The contacts send and the phone request give
// a user of protocol 2 or below the older-version note instead.
int OpenContactListSend(BCContact* user, BCEventRecord* event);
int OpenPhoneRequest(BCContact* user);

// A confirmation about a user: a local owner's is kept in the current
// owner's registry under his number, any other in the user's own.
int OpenConfirmDialog(BCContact* user, int captionId, int textId, int checkBoxId, int kind, int value);
// The owner command's confirmation of handing the program to owner i
// (command 33348 + i, never the current owner).
int ConfirmOwnerSwitch(int command);

// The URL send to several users, prefilled (never an open one brought
// forward).
int OpenUrlSendPrefilled(BCContact* user, const char* url, const char* description);
// The owner's external application i (command 33138 + i) for a user: a new
// request window under a dynamic kind each time, or the note that the
// application is not installed; then, while its warning is on, the modal
// note that the application connects the two users directly.
int OpenExternalAppRequest(BCContact* user, int command);
// The invitation of a listed, on-line user to the open chat room that
// listens on the port (none there: nothing opens).
int OpenChatInviteSend(int port, DWORD uin);
// The file send window of a listed user with the files; the window gets
// its own copy of the list.
int OpenFileSendByUin(DWORD uin, const std::vector<std::string>& files);
