/*
 * Provides the functions behind the messaging table's incoming entries, so that callers can open
 * and drive these windows through plain CWnd pointers. The makers return new windows, and the
 * functions that take one back find its real class with dynamic_cast.
 */
#include "messaging/BCIncomingInstall.h"

#include "core/BCRequests.h"
#include "core/seams/BCMessagingSeam.h"
#include "data/BCContact.h"
#include "messaging/BCConfirmRemoveDialog.h"
#include "messaging/BCContactNoticeDialog.h"
#include "messaging/BCIncomingEventDialog.h"
#include "messaging/BCStatusDialogs.h"
#include "resources/ids.h"

namespace {

CWnd* OpenEventWindow(BCContact* contact) {
  if (!contact) return nullptr;
  auto* window = new BCIncomingEventDialog(contact);
  // The window is listed with the contact before it is created, so a failed creation must take it
  // off the list again before deleting it; the caller then gets null.
  contact->m_windows.Add(window, WK_INCOMING_EVENT, KEY_NONE, 0);
  // A window that fails to be made never took its events.
  if (!window->CreateModeless(IDD_INCOMING_EVENT)) {
    contact->m_windows.Unregister(window);
    delete window;
    return nullptr;
  }
  return window;
}

void ShowEventIn(CWnd* window, BCEventRecord* event) {
  // A window of another class, or null, is ignored.
  if (auto* dialog = dynamic_cast<BCIncomingEventDialog*>(window)) dialog->ShowEvent(event);
}

CWnd* MakeNotice(BCContact* user, int code, HWND parent) {
  auto* notice = new BCContactNoticeDialog(user, parent ? CWnd::FromHandle(parent) : nullptr);
  notice->SetNotice(code, user ? user->GetDisplayName() : "");
  return notice;
}

CWnd* MakeStatusMessage(int kind) { return new BCStatusMessageDialog(kind); }
CWnd* MakeFreeChat() { return new BCFreeChatDialog(); }

CWnd* MakeConfirmation(BCContact* user, int captionId, int textId, int checkBoxId, int kind, int checkMode) {
  return new BCConfirmRemoveDialog(user, static_cast<UINT>(captionId), static_cast<UINT>(textId),
                                   static_cast<UINT>(checkBoxId), kind, checkMode);
}

// A made notice run modal, then deleted; a request keeps its reason.
int RunNoticeDialog(CWnd* window, std::string* reason) {
  auto* notice = dynamic_cast<BCContactNoticeDialog*>(window);
  // A window that is not a notice is not run and answers 0, but it is still deleted below.
  const int answer = notice ? static_cast<int>(notice->DoModal()) : 0;
  // The reason is copied out here because the notice that holds it is deleted next.
  if (notice && answer == NOTICE_RESULT_REQUEST && reason) *reason = notice->GetReason();
  delete window;
  return answer;
}

}  // namespace

void FillIncomingWindows(BCMessagingOps* ops) {
  ops->OpenIncomingEventWindow = &OpenEventWindow;
  ops->ShowIncomingEvent = &ShowEventIn;
  ops->MakeContactNoticeDialog = &MakeNotice;
  ops->MakeStatusMessageDialog = &MakeStatusMessage;
  ops->MakeFreeChatDialog = &MakeFreeChat;
  ops->MakeConfirmRemoveDialog = &MakeConfirmation;
  ops->RunNoticeModal = &RunNoticeDialog;
}
