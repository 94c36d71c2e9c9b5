/*
 * Steps through a contact's queued events, one at a time. ShowEvent settles the sender, gives the
 * event to the present pane or a newly made one, and then fills the header from that sender. Next
 * and Close both let the pane act first through WM_PAGE_NEXT before AdvanceToNextEvent touches the
 * queue. While a modal window is open its pointer is kept in m_userInfo or m_followUp; CanClose
 * sends the close there and refuses its own, and the code after the modal run posts the close
 * again once m_closing is set.
 */
#include "messaging/BCIncomingEventDialog.h"

#include <cstdio>
#include <memory>

#include "core/BCEventQueues.h"
#include "core/BCMailHeaders.h"
#include "core/BCNotify.h"
#include "core/BCPseudoContacts.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCAccountSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCOwner.h"
#include "messaging/BCIncomingPane.h"
#include "messaging/BCIncomingPanes.h"
#include "resources/ids.h"
#include "ui/BCWarningDialog.h"

namespace {

constexpr int kWindowIcon = 18;
constexpr int kDetailsPicture = 7;
constexpr int kPaneDrop = 5;  // pixels the pane sits below the frame's centre
constexpr int kHelpBase = 80;

// Keeps two cases apart in the header: a null field was not supplied at all, an empty one was
// supplied blank.
const char* HeaderText(const char* text) {
  if (!text) return "N\\A";
  return *text ? text : "Not Entered";
}

int NowSeconds() { return BCTime().GetSeconds(); }

}  // namespace

BEGIN_MESSAGE_MAP(BCIncomingEventDialog, BCDialog)
  ON_WM_CLOSE()
  ON_WM_HELPINFO()
  ON_COMMAND(IDC_NEXT_EVENT, OnNext)
  ON_COMMAND(IDC_SENDER_DETAILS, OnSenderDetails)
  ON_MESSAGE(WM_EVENT_QUEUED, OnMoreEvents)
  ON_MESSAGE(WM_REQUEST_DONE, OnRequestSettled)
  ON_MESSAGE(WM_SEND_RESULT, OnPeerReply)
  ON_MESSAGE(WM_DEFERRED_PROMPT, ShowMoreEventsNote)
END_MESSAGE_MAP()

BCIncomingEventDialog::BCIncomingEventDialog(BCContact* context, CWnd* parent)
    : BCDialog(context, IDD_INCOMING_EVENT, GetSharedIcon(kWindowIcon), "Response", 0, parent) {}

// The sender belongs to this window only when it is temporary; otherwise it is the context record.
// The pane goes first because it was given that sender.
BCIncomingEventDialog::~BCIncomingEventDialog() {
  delete m_pane;
  if (m_senderTemporary) delete m_sender;
}

BOOL BCIncomingEventDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  m_details.SubclassDlgItem(IDC_SENDER_DETAILS, this);
  m_details.UseImageList(0, GetSharedImageList(), kDetailsPicture);
  // The details button is turned off when the context is one of the two gateway records, which
  // stand for no single user. A null context counts as number 0.
  const DWORD uin = m_context ? m_context->m_number : 0;
  ::EnableWindow(m_details.m_hWnd, uin != UIN_PAGER && uin != UIN_POSTRUNE);
  return TRUE;
}

// A temporary sender was parsed from the event, so a new context must not replace it: the pane
// keeps it and the details window is left alone. The base class gets the record either way.
void BCIncomingEventDialog::SetContext(BCContact* record) {
  if (!m_senderTemporary) {
    SetWindowContext(m_userInfo, record);
    m_sender = record;
  }
  if (m_pane) m_pane->SetContext(m_senderTemporary ? m_sender : record);
  BCDialog::SetContext(record);
}

// Answers 0 while a modal window is open, after asking that window to close. The close is posted,
// so this call returns before the modal loop ends. Otherwise the pane decides, and without a pane
// the answer is 1.
int BCIncomingEventDialog::CanClose() {
  if (m_userInfo || m_followUp) {
    (m_userInfo ? m_userInfo : m_followUp)->PostMessage(WM_CLOSE_DIALOG);
    return 0;
  }
  return m_pane ? m_pane->CanClose() : 1;
}

void BCIncomingEventDialog::ShowEvent(BCEventRecord* event) {
  if (!event) return;
  // AddShownTime later passes on this moment and the type set below.
  m_shownAt = NowSeconds();
  m_eventType = event->m_kind;
  // Must come before the pane and the header, which both read m_sender.
  ChooseSender(event);
  // Events whose types share a pane go on in the same one, which keeps
  // what an event leaves alone.
  if (m_pane && IncomingPaneTemplate(m_paneType) == IncomingPaneTemplate(m_eventType)) {
    // ChooseSender may just have deleted the temporary sender the pane knew, so the new one is set
    // before the event is loaded.
    m_pane->SetContext(m_sender);
    m_pane->SendMessage(WM_PANE_SET_EVENT, 0, reinterpret_cast<LPARAM>(event));
  } else {
    MakePane(event);
  }
  ShowHeader(event);
}

// The owner's queue holds other users' notices: the header shows the
// sender as the event's own text names him, never a listed record.
void BCIncomingEventDialog::ChooseSender(BCEventRecord* event) {
  // A temporary sender lasts for one event; the flag is cleared with it so that the context record
  // assigned next is never deleted.
  if (m_senderTemporary) delete m_sender;
  m_senderTemporary = false;
  m_sender = m_context;
  if (m_context && m_context->GetListKind() == KIND_OWNER) {
    m_sender = new BCContact(KIND_FOUND, event->m_number);
    m_sender->ParseBasicInfo(event->m_text);
    m_senderTemporary = true;
  }
}

// Builds and fills the new pane before destroying the old one, so the old pane stays up if the
// page cannot be created.
void BCIncomingEventDialog::MakePane(BCEventRecord* event) {
  UINT templateId = 0;
  BCIncomingPane* pane = MakeIncomingPane(m_eventType, m_sender, this, &templateId);
  if (!pane->CreatePage(templateId, this)) {
    delete pane;
    return;
  }
  CString frame = event->GetKindName();
  if (m_eventType == EVT_EMAIL_NOTICE) {
    char waiting[64];
    std::snprintf(waiting, sizeof waiting, " - %d message(s) waiting", GetMailCount());
    frame += waiting;
  } else if (m_eventType == EVT_CONTACTS) {
    frame = "Select friends and add them to your list";
  }
  SetDlgItemText(IDC_PANE_FRAME, frame);
  // The sender goes in before the event, since loading the event may already read it.
  pane->SetContext(m_sender);
  pane->SendMessage(WM_PANE_SET_EVENT, 0, reinterpret_cast<LPARAM>(event));
  // The frame's rectangle comes in screen coordinates, but a child is placed in its parent's
  // client coordinates, hence the mapping.
  RECT box{};
  ::GetWindowRect(::GetDlgItem(m_hWnd, IDC_PANE_FRAME), &box);
  ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&box), 2);
  RECT own{};
  pane->GetWindowRect(&own);
  const int width = own.right - own.left;
  const int height = own.bottom - own.top;
  // Centres the pane on the frame. For a frame from 10 to 310 and a pane 200 wide, left is (320 -
  // 200) / 2 = 60. The zero size is ignored because of SWP_NOSIZE.
  pane->SetWindowPos(nullptr, (box.left + box.right - width) / 2, (box.top + box.bottom - height) / 2 + kPaneDrop, 0,
                     0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  pane->ShowWindow(SW_SHOW);
  if (m_pane) {
    m_pane->DestroyWindow();
    delete m_pane;
  }
  m_pane = pane;
  m_paneType = m_eventType;
  HICON icon = GetSharedIcon(GetEventTypeIcon(m_eventType));
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
}

void BCIncomingEventDialog::ShowHeader(BCEventRecord* event) {
  UpdateCaption(event->GetKindName());
  char text[64];
  SetDlgItemText(IDC_EVENT_DATE, event->m_time.FormatDate(text, sizeof text, ZONE_LOCAL));
  SetDlgItemText(IDC_EVENT_TIME, event->m_time.FormatTime(text, sizeof text, ZONE_LOCAL));
  if (m_sender && IsGatewayUin(m_sender->m_number)) {
    // A gateway's record stays as it is; the event names the real sender.
    BCContact scratch(KIND_FOUND, m_sender->m_number);
    scratch.ParseBasicInfo(event->m_text);
    ShowSenderFields(&scratch);
    // The number on record is the gateway's, not the sender's, so the field is left blank.
    SetDlgItemText(IDC_SENDER_NUMBER, "");
    return;
  }
  ShowSenderFields(m_sender);
  SetDlgItemText(IDC_SENDER_NUMBER, m_sender && m_sender->m_numberText ? m_sender->m_numberText : "");
}

void BCIncomingEventDialog::ShowSenderFields(const BCContact* sender) {
  SetDlgItemText(IDC_SENDER_EMAIL, HeaderText(sender ? sender->m_email : nullptr));
  SetDlgItemText(IDC_SENDER_NICK, HeaderText(sender ? sender->m_nick : nullptr));
}

// m_events counts the event on show, so a count of 3 reads "2 Event(s) Left", and 1 reads "No More
// Events".
void BCIncomingEventDialog::UpdateCaption(const char* kindName) {
  char caption[160];
  if (m_events < 2)
    std::snprintf(caption, sizeof caption, "Incoming %s [No More Events]", kindName ? kindName : "");
  else
    std::snprintf(caption, sizeof caption, "Incoming %s [%d Event(s) Left]", kindName ? kindName : "", m_events - 1);
  SetWindowText(caption);
}

// ShowEvent overwrites both values, so OnNext calls this before it moves on.
void BCIncomingEventDialog::AddShownTime() {
  if (g_CurrentOwner) g_CurrentOwner->AddEventTime(m_eventType, m_shownAt);
}

LRESULT BCIncomingEventDialog::OnMoreEvents(WPARAM count, LPARAM) {
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_NEXT_EVENT), TRUE);
  m_events += static_cast<int>(count);
  UpdateCaption(GetEventKindName(m_paneType));
  // Posted, so the sender of the message is not held up by the modal note.
  PostMessage(WM_DEFERRED_PROMPT);
  return 0;
}

// m_followUp is set just for the modal run, as the dialog is the caller's local object.
bool BCIncomingEventDialog::RunFollowUp(BCDialog& dialog) {
  m_followUp = &dialog;
  dialog.DoModal();
  m_followUp = nullptr;
  if (!m_closing) return false;
  PostMessage(WM_CLOSE_DIALOG);
  return true;
}

LRESULT BCIncomingEventDialog::ShowMoreEventsNote(WPARAM, LPARAM) {
  if (!m_moreEventsNotePending) return 0;
  // Cleared before the owner's setting is looked at, so each window gets one chance to show the
  // note, even with the warning switched off.
  m_moreEventsNotePending = false;
  BCOwner* owner = g_CurrentOwner;
  if (!owner || !owner->m_warnings[WARN_MORE_EVENTS]) return 0;
  BCWarningDialog note(m_context, IDS_MORE_EVENTS_CAPTION, IDS_MORE_EVENTS_TEXT, -1, 0, FALSE, TRUE, this);
  RunFollowUp(note);
  // The owner is read afresh, because messages handled during the modal run may have changed it.
  if (note.m_dontShowAgain && g_CurrentOwner) g_CurrentOwner->SaveMoreEventsWarning(0);
  return 0;
}

// The pane's answer to WM_PAGE_NEXT is ignored here, whereas in OnClose a nonzero answer keeps the
// window open.
void BCIncomingEventDialog::OnNext() {
  AddShownTime();
  if (m_pane) m_pane->SendMessage(WM_PAGE_NEXT);
  // The pane may have run a dialog during which a close arrived; the queue is then left as it is.
  if (m_closing) return;
  --m_events;
  // The count includes the event on show and so does not fall below 1.
  if (m_events < 1) m_events = 1;
  const bool more = AdvanceToNextEvent(m_context, this, 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_NEXT_EVENT), more);
  if (m_pane && (!m_context || !m_context->GetFirstUnreadEvent())) {
    // Nothing is left to show: the pane lets go of the event that went.
    m_pane->SendMessage(WM_PANE_SET_EVENT, 0, 0);
    PostMessage(WM_CLOSE);
  }
}

void BCIncomingEventDialog::OnClose() {
  if (m_pane && m_pane->SendMessage(WM_PAGE_NEXT)) return;
  if (m_closing || (m_pane && m_pane->m_closing)) return;
  AdvanceToNextEvent(m_context, this, 1);
  AddShownTime();
  BCDialog::OnClose();
}

LRESULT BCIncomingEventDialog::OnRequestSettled(WPARAM, LPARAM) {
  if (!HasSeveralPendingEvents(m_context)) PostMessage(WM_CLOSE);
  return 0;
}

LRESULT BCIncomingEventDialog::OnPeerReply(WPARAM code, LPARAM lParam) {
  const bool request = m_paneType == EVT_CHAT_REQUEST || m_paneType == EVT_FILE_REQUEST ||
                       m_paneType == EVT_EXTERNAL_REQUEST || m_paneType == EVT_PHONE_REQUEST;
  // Only panes for chat, file, external and phone requests are sent the peer's result.
  if (request && m_pane) m_pane->SendMessage(WM_SEND_RESULT, code, lParam);
  return 0;
}

void BCIncomingEventDialog::OnSenderDetails() {
  auto* make = AccountOps().MakeUserInfoDialog;
  // A missing maker or sender passes null, which RunMadeModal reports as not opened. Through the
  // slot CanClose can find the window while it runs.
  RunMadeModal(make && m_sender ? make(m_sender, 0) : nullptr, IDD_USER_INFO, &m_userInfo, "user details");
  if (m_closing) {
    PostMessage(WM_CLOSE_DIALOG);
    return;
  }
  // The fields are read again because the record may have changed while the details were open.
  ShowSenderFields(m_sender);
}

BOOL BCIncomingEventDialog::OnHelpInfo(HELPINFO*) {
  ShowHelpTopic(m_hWnd, static_cast<DWORD>(kHelpBase + m_paneType));
  return TRUE;
}
