/*
 * Sends one event to a queue of contacts, one at a time. While the panel is hidden, sending and
 * its answers go to BCSendDialog. With the panel shown, StartPass fills m_queue from the list, and
 * SendToNextRecipient starts the send to the front entry and returns to the message loop. The
 * outcome arrives as a window message, which OnAck or OnReply turns into a mark that settles the
 * front entry and starts the next. An empty queue leads to FinishPass, which closes the window or
 * offers Retry. m_waiting marks a running pass, and m_requestId ties an answer to the current
 * send.
 */
#include "messaging/BCMultiSendDialog.h"

#include <memory>

#include "core/BCContactList.h"
#include "core/BCIncomingEvents.h"
#include "core/BCLoginFlow.h"
#include "core/BCOutbox.h"
#include "core/BCPeerEvents.h"
#include "core/BCRequests.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCSeams.h"
#include "data/BCWindowRegistry.h"
#include "messaging/BCSendMessages.h"
#include "resources/ids.h"
#include "ui/BCDialogText.h"
#include "ui/BCWarningDialog.h"

namespace {

constexpr int kMoreImage = 52;
constexpr int kOldestContactsProtocol = 3;
constexpr BYTE kServerOnlyConnection = 6;

RECT ScreenRectOf(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return r;
}

// Null while there is no current owner, so callers test it before use.
BCPrefs* Prefs() { return g_CurrentOwner; }

}  // namespace

BEGIN_MESSAGE_MAP(BCMultiSendDialog, BCSendDialog)
  ON_COMMAND(IDC_SEND, OnSend)
  ON_COMMAND(IDC_SEND_MORE, OnRecipientMenu)
  ON_COMMAND(IDC_ALL_RECIPIENTS, OnAllRecipientsClicked)
  ON_COMMAND(IDC_RETRY, OnRetry)
  ON_COMMAND(IDC_SEND_LATER, FollowSendLater)
  ON_MESSAGE(WM_SEND_RESULT, OnAck)
  ON_MESSAGE(WM_PEER_REPLY, OnReply)
  ON_MESSAGE(WM_REQUEST_FAILED, OnConnectionLost)
  ON_MESSAGE(WM_CONTACT_KIND_CHANGED, OnContactKindChanged)
  ON_MESSAGE(WM_ADD_RECIPIENT, OnAddRecipient)
  ON_MESSAGE(WM_REMOVE_RECIPIENT, OnRemoveRecipient)
END_MESSAGE_MAP()

BCMultiSendDialog::BCMultiSendDialog(BCContact* contact, int eventType, UINT dialogId, DWORD helpId,
                                     BCEventRecord* answered, CWnd* parent)
    : BCSendDialog(contact, eventType, 0, dialogId, helpId, answered, parent),
      m_firstRecipient(contact && contact->GetListKind() != KIND_OWNER ? contact : nullptr) {}

BOOL BCMultiSendDialog::OnInitDialog() {
  BCSendDialog::OnInitDialog();
  m_recipients.SubclassDlgItem(IDC_RECIPIENT_LIST, this);
  // The window opens without the recipient panel and the option area.
  const RECT window = ScreenRectOf(m_hWnd);
  const RECT panel = ScreenRectOf(::GetDlgItem(m_hWnd, IDC_RECIPIENT_BOX));
  const RECT line = ScreenRectOf(::GetDlgItem(m_hWnd, IDC_SEND_OPTIONS_LINE));
  // Both sizes must be taken before the window shrinks. With the window from 100 to 700 and the
  // panel starting at 500, the saved width is 201 and the window becomes 400 wide; ShowPanel later
  // adds the 201 again.
  m_panelWidth = window.right - panel.left + 1;
  m_optionHeight = window.bottom - line.top + 1;
  SetWindowPos(nullptr, 0, 0, panel.left - window.left, line.top - window.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  EnableSendLater(0);
  CheckDlgButton(IDC_LATER_ANYHOW, BST_CHECKED);
  m_moreButton.SubclassDlgItem(IDC_SEND_MORE, this);
  m_moreButton.UseImageList(1, GetSharedImageList(), kMoreImage);
  m_moreButton.SizeToImage();
  // A modal or direct-only window never opens the option area. Otherwise it opens at once when the
  // contact can only be reached later, or when there is no first recipient, because the
  // all-recipients toggle lies in that area.
  if (m_modal || IsDirectOnly()) {
    EnableItem(IDC_SEND_MORE, FALSE);
  } else if ((!IsConnected() && m_route == ROUTE_OFFLINE) || !m_firstRecipient) {
    m_moreButton.SetPressed(1);
    m_optionsShown = 1;
    EnableSendLater(1);
    Resize(0, m_optionHeight);
  }
  // Checking the box from code sends no click, so its work is called directly. Both controls are
  // then locked: without a first recipient there is no single contact to go back to.
  if (!m_firstRecipient) {
    CheckDlgButton(IDC_ALL_RECIPIENTS, BST_CHECKED);
    ApplyAllRecipients();
    EnableItem(IDC_ALL_RECIPIENTS, FALSE);
    EnableItem(IDC_SEND_MORE, FALSE);
  }
  return TRUE;
}

// Changes the size relative to the present one. The panel and the option area are each opened and
// closed with the same amount, so they can be toggled in any order.
void BCMultiSendDialog::Resize(int dx, int dy) {
  const RECT r = ScreenRectOf(m_hWnd);
  SetWindowPos(nullptr, 0, 0, r.right - r.left + dx, r.bottom - r.top + dy,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- the slots ------------------------------------------------------------------

void BCMultiSendDialog::UpdateTitle() {
  if (!m_panelShown) {
    BCSendDialog::UpdateTitle();
    return;
  }
  UINT format = IsChecked(IDC_SEND_LATER) ? IDS_SEND_ALL_LATER_BUTTON : IDS_SEND_ALL_BUTTON;
  SetWindowText(FormatWithName(ResourceText(format), KindName(), 256));
}

int BCMultiSendDialog::GetSendLaterMode() {
  if (!IsChecked(IDC_SEND_LATER)) return SEND_NOW;
  return IsChecked(IDC_LATER_ANYHOW) ? SEND_LATER_ANYHOW : SEND_LATER_ONLINE;
}

void BCMultiSendDialog::FollowSendLater() {
  // The two ways of sending later can be chosen only while the Send Later box is both enabled and
  // checked.
  const BOOL on = ::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_SEND_LATER)) && IsChecked(IDC_SEND_LATER);
  EnableItem(IDC_LATER_ONLINE, on);
  EnableItem(IDC_LATER_ANYHOW, on);
  UpdateTitle();
}

void BCMultiSendDialog::EnableSendLater(int on) {
  BCSendDialog::EnableSendLater(on);
  if (on) {
    FollowSendLater();
    return;
  }
  EnableItem(IDC_LATER_ANYHOW, FALSE);
  EnableItem(IDC_LATER_ONLINE, FALSE);
  EnableItem(IDC_RETRY, FALSE);
}

void BCMultiSendDialog::EnableControls(int on) {
  BCSendDialog::EnableControls(on);
  // Follows the base call, so the info button ends up off while the panel is shown, whatever the
  // base did with it.
  if (m_panelShown) EnableItem(IDC_SEND_INFO, FALSE);
  EnableItem(IDC_SEND_MORE, on && !m_modal && !IsDirectOnly() && m_firstRecipient);
  EnableItem(IDC_ALL_RECIPIENTS, on && m_firstRecipient);
  // Once a pass has begun the chosen recipients stay as they are.
  m_recipients.SetToggling(0);
}

// ---- the panel and the option area ----------------------------------------------------------

void BCMultiSendDialog::OnRecipientMenu() {
  m_optionsShown = !m_optionsShown;
  m_moreButton.SetPressed(m_optionsShown);
  if (m_optionsShown) {
    EnableSendLater(1);
    Resize(0, m_optionHeight);
    ConfirmSendLater(m_sendLaterMode);
    return;
  }
  // The panel cannot stay open without the option area that holds its toggle, so it is closed
  // first. The code clears the box itself, as no click will do it.
  if (IsChecked(IDC_ALL_RECIPIENTS)) {
    CheckDlgButton(IDC_ALL_RECIPIENTS, BST_UNCHECKED);
    HidePanel();
  }
  EnableSendLater(0);
  Resize(0, -m_optionHeight);
  UpdateTitle();
}

void BCMultiSendDialog::OnAllRecipientsClicked() { ApplyAllRecipients(); }

void BCMultiSendDialog::ApplyAllRecipients() {
  if (IsChecked(IDC_ALL_RECIPIENTS))
    ShowPanel();
  else
    HidePanel();
  UpdateTitle();
}

// Runs once, when the panel is first shown; after that the list is kept current by the add, remove
// and kind-changed messages. Special kinds, contacts awaiting authorization and future users are
// left out, and the first recipient starts out ticked.
void BCMultiSendDialog::FillRecipients() {
  m_listNotFilled = 0;
  m_recipients.AddSeparator(new BCSeparatorItem(KIND_LISTED_ONLINE));
  m_recipients.AddSeparator(new BCSeparatorItem(KIND_LISTED_OFFLINE));
  for (int i = 0; i < g_Contacts.GetCount(); ++i) {
    auto* contact = static_cast<BCContact*>(g_Contacts.GetAt(i));
    const int kind = contact->GetListKind();
    if (IsSpecialListKind(kind) || kind == KIND_AWAITING_AUTH || kind == KIND_FUTURE_USER) continue;
    m_recipients.AddRecipient(contact, contact == m_firstRecipient ? RCPT_CHOSEN : RCPT_NOT_CHOSEN);
  }
}

// Moves the window from one contact's window registry to another's. It must leave the old registry
// before the context changes; a null or identical contact leaves everything as it is.
void BCMultiSendDialog::MoveToRegistry(BCContact* from, BCContact* to) {
  if (!from || !to || from == to) return;
  from->m_windows.Unregister(this);
  BCDialog::SetContext(to);
  to->m_windows.Add(this, m_eventType, KEY_NONE, 0);
}

void BCMultiSendDialog::ShowPanel() {
  if (m_panelShown) return;
  m_panelShown = 1;
  EnableItem(IDC_SEND_INFO, FALSE);
  Resize(m_panelWidth, 0);
  if (m_listNotFilled) FillRecipients();
  // With the panel open the window no longer belongs to one contact, so it is registered with the
  // owner. HidePanel moves it back. A window without a first recipient was never registered with
  // such a contact and is left alone.
  if (m_firstRecipient) MoveToRegistry(m_firstRecipient, g_CurrentOwner);
  for (int id : {IDC_SEND_NUMBER, IDC_SEND_EMAIL, IDC_SEND_NICK}) SetDlgItemText(id, "Multiple");
}

void BCMultiSendDialog::HidePanel() {
  if (!m_panelShown) return;
  m_panelShown = 0;
  // Must come before the header is shown again, so that the context is the first recipient by then
  // and not the owner.
  if (m_firstRecipient && m_context) MoveToRegistry(m_context, m_firstRecipient);
  ShowRecipientHeader();
  EnableItem(IDC_SEND_INFO, TRUE);
  Resize(-m_panelWidth, 0);
}

// ---- a pass over the recipients ---------------------------------------------------------------

void BCMultiSendDialog::OnSend() {
  if (!m_panelShown) {
    BCSendDialog::OnSend();
    return;
  }
  StartPass();
}

void BCMultiSendDialog::OnRetry() {
  m_retry = 1;
  StartPass();
}

void BCMultiSendDialog::StartPass() {
  if (!Validate()) return;
  m_sendLaterMode = GetSendLaterMode();
  m_failures = 0;
  m_tooOld = 0;
  m_queue.clear();
  BCPtrVector uins;
  const int outside = m_recipients.CollectUins(&uins, m_retry ? RCPT_FAILED : RCPT_CHOSEN);
  // The array holds contact numbers stored in its pointer slots, so they are cast back and there
  // is nothing to free but the array itself. The queue keeps numbers rather than contact pointers
  // so that each contact is looked up afresh when its turn comes.
  for (int i = 0; i < uins.GetCount(); ++i)
    m_queue.push_back(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(uins.GetAt(i))));
  uins.FreeStorage();
  BCPrefs* prefs = Prefs();
  if (outside && !m_retry && m_sendLaterMode == SEND_LATER_ONLINE && prefs && prefs->m_warnings[WARN_SEND_MULTIPLE]) {
    BCWarningDialog warning(Contact(), IDS_LATER_ONLINE_WARNING, IDS_LATER_ONLINE_WARNING_TEXT, -1, 0, FALSE, FALSE,
                            this);
    INT_PTR answer = 0;
    // The warning runs a message loop, so a close request can arrive during it. It is carried out
    // after either answer, and after OK it ends the send before anything has gone out.
    if (!RunFollowUp(warning, &answer)) return;
    if (answer != IDOK) {
      m_queue.clear();
      CarryOutPendingClose();
      return;
    }
    if (warning.m_dontShowAgain) prefs->SaveSendMultipleWarning(0);
    if (CarryOutPendingClose()) return;
  }
  // Checked before the unticked rows are removed, so that a send with nobody ticked leaves the
  // list whole for another choice.
  if (m_queue.empty()) {
    MessageBoxById(IDS_NO_RECIPIENTS_TEXT, IDS_NO_RECIPIENTS, MB_OK | MB_ICONSTOP);
    return;
  }
  m_recipients.RemoveEntriesWithFlags(RCPT_NOT_CHOSEN);
  m_recipients.SetCurSel(-1);
  SetDlgItemText(IDC_RECIPIENT_BOX, "Sending...");
  m_waiting = 1;
  EnableControls(0);
  StartAnimation();
  // Nothing has been sent yet, so first is true and the front entry is not settled with a mark.
  SendToNextRecipient(0, true);
}

// Closes the book on the front entry: counts a failure, marks its row and drops it from the queue.
// The row must be marked before the erase, since CurrentUin reads the front. Events stored for
// later are not counted as delivered here.
void BCMultiSendDialog::SettleCurrent(DWORD mark) {
  if (mark & RCPT_FAILED) ++m_failures;
  // Counted once for each recipient the event reached.
  if ((mark & (RCPT_DELIVERED | RCPT_AWAY | RCPT_NA | RCPT_QUEUED)) && m_sendLaterMode == SEND_NOW && Prefs())
    Prefs()->CountEventDelivered(m_eventType);
  m_recipients.SetEntryFlags(CurrentUin(), mark | RCPT_DONE);
  if (!m_queue.empty()) m_queue.erase(m_queue.begin());
}

// Settles the recipient just answered for, then works on until one send is under way. Take a
// contact list for 11, 22 and 33, where 22 has protocol version 2: the answer for 11 settles it,
// 22 is marked failed within the loop, and the method returns once 33 has been sent to.
void BCMultiSendDialog::SendToNextRecipient(DWORD mark, bool first) {
  if (!first) SettleCurrent(mark);
  // A loop, not a call per recipient: a long list of old peers is settled
  // without going deeper.
  while (!m_queue.empty()) {
    BCContact* contact = FindContact(m_queue.front());
    // The contact is gone from the list since the pass began; it is skipped without counting as a
    // failure.
    if (!contact) {
      m_queue.erase(m_queue.begin());
      continue;
    }
    m_recipients.SetEntryFlags(contact->m_number, RCPT_SENDING | RCPT_DONE);
    if (m_sendLaterMode != SEND_NOW) {
      m_current = contact;
      if (BCEventRecord* event = MakeQueuedEvent()) AddSendLaterEvent(event, contact, m_sendLaterMode);
      m_current = nullptr;
      // A stored event gets no answer from a peer, so the window posts itself the success. OnAck
      // then moves on from the message loop, and a long list does not nest calls.
      PostMessage(WM_SEND_RESULT, static_cast<WPARAM>(RESULT_DONE), m_requestId);
      return;
    }
    if (m_eventType == EVT_CONTACTS && contact->m_protocolVersion < kOldestContactsProtocol) {
      // His program cannot read a contact list: a failure, said at the end.
      ++m_tooOld;
      SettleCurrent(RCPT_FAILED);
      continue;
    }
    m_current = contact;
    SendToOneOfMany(contact, contact->GetListKind() != KIND_LISTED_ONLINE ? ROUTE_OFFLINE : ROUTE_ONLINE,
                    DELIVERY_TO_LIST);
    m_current = nullptr;
    return;
  }
  FinishPass();
}

void BCMultiSendDialog::ShowRetryState() {
  EnableItem(IDC_RETRY, TRUE);
  EnableItem(IDC_SEND_LATER, TRUE);
  CString text = "Can't Send";
  if (m_tooOld) {
    // With m_tooOld at 2 the box reads "Can't Send (2 with a program too old for contact lists)".
    // The buffer size bounds the text.
    char why[96];
    std::snprintf(why, sizeof why, " (%d with a program too old for contact lists)", m_tooOld);
    text += why;
  }
  SetDlgItemText(IDC_RECIPIENT_BOX, text);
  FollowSendLater();
  if (IsIconic()) ShowWindow(SW_SHOWNOACTIVATE);
}

void BCMultiSendDialog::FinishPass() {
  StopAnimation();
  m_waiting = 0;
  // Both tests are needed: a failed contact may have been removed from the list during the pass,
  // and with no failed row left there is nothing to retry, so the window closes.
  if (m_failures > 0 && m_recipients.HasEntriesWithFlags(RCPT_FAILED)) {
    ShowRetryState();
    return;
  }
  PostMessage(WM_CLOSE, 0, 0);
}

// ---- answers ----------------------------------------------------------------------------------------

LRESULT BCMultiSendDialog::OnAck(WPARAM wParam, LPARAM lParam) {
  if (!m_panelShown) return BCSendDialog::OnAck(wParam, lParam);
  // Drops an answer that comes outside a pass or belongs to another request. The id is compared as
  // 16 bits, so lParam is cut to a short first.
  if (!m_waiting || static_cast<short>(lParam) != m_requestId) return 0;
  DWORD mark = RCPT_FAILED;
  if (static_cast<int>(wParam) == RESULT_DONE) {
    BCContact* current = FindContact(CurrentUin());
    // For a live send over the online route, done means only that the request went out, and
    // OnReply settles it. A contact on the server-only connection is settled here.
    const bool viaServer = current && current->m_connection == kServerOnlyConnection;
    // A direct send waits for the peer's own answer.
    if (m_sendLaterMode == SEND_NOW && m_route == ROUTE_ONLINE && !viaServer) return 0;
    mark = RCPT_DELIVERED;
  }
  SendToNextRecipient(mark, false);
  return 0;
}

LRESULT BCMultiSendDialog::OnReply(WPARAM wParam, LPARAM lParam) {
  if (!m_panelShown) return BCSendDialog::OnReply(wParam, lParam);
  // Takes ownership of the record, so it is deleted on each return below. The hidden-panel case
  // has to come first, because there the base handler receives the same pointer.
  std::unique_ptr<BCEventRecord> reply(reinterpret_cast<BCEventRecord*>(lParam));
  if (!reply || !m_waiting || static_cast<short>(reply->m_requestId) != m_requestId) return 0;
  DWORD mark = RCPT_DELIVERED;
  switch (reply->m_result) {
    case static_cast<int>(PEER_STATUS_AWAY): mark = RCPT_AWAY; break;
    case static_cast<int>(PEER_STATUS_NA): mark = RCPT_NA; break;
    case static_cast<int>(PEER_STATUS_QUEUED): mark = RCPT_QUEUED; break;
    // The peer turned it down: it did not reach him.
    case static_cast<int>(PEER_STATUS_REFUSED):
    case PEER_STATUS_OCCUPIED_REFUSED:
    case PEER_STATUS_DND_REFUSED: mark = RCPT_FAILED; break;
    // Not a final answer: the entry stays at the front of the queue and its request id stays valid
    // for the one that follows.
    case PEER_STATUS_WAIT: return 0;
    default: break;
  }
  m_requestId = 0;
  SendToNextRecipient(mark, false);
  return 0;
}

LRESULT BCMultiSendDialog::OnConnectionLost(WPARAM wParam, LPARAM lParam) {
  if (!m_panelShown) return BCSendDialog::OnConnectionLost(wParam, lParam);
  // Events being stored for later do not depend on the connection, so its loss does not stop them.
  if (!m_waiting || IsChecked(IDC_SEND_LATER)) return 0;
  if (static_cast<int>(wParam) == RESULT_OFFLINE) {
    StopAnimation();
    // Going offline fails all that is still queued, the current recipient included. With five
    // recipients and two settled, three rows are marked and m_failures grows by 3. The queue is
    // emptied without SettleCurrent, since no next send may start.
    for (DWORD uin : m_queue) {
      ++m_failures;
      m_recipients.SetEntryFlags(uin, RCPT_FAILED | RCPT_DONE);
    }
    m_queue.clear();
    m_waiting = 0;
    if (m_recipients.HasEntriesWithFlags(RCPT_FAILED)) ShowRetryState();
    return 0;
  }
  // lParam may carry either the contact's number or the request id. The failure is posted as a
  // send result, so OnAck marks the row and goes on to the next recipient.
  if (static_cast<DWORD>(lParam) == CurrentUin() || static_cast<short>(lParam) == m_requestId)
    PostMessage(WM_SEND_RESULT, static_cast<WPARAM>(RESULT_LOCAL_FAILURE), m_requestId);
  return 0;
}

// ---- list upkeep --------------------------------------------------------------------------------------

LRESULT BCMultiSendDialog::OnContactKindChanged(WPARAM oldKind, LPARAM lParam) {
  auto* contact = reinterpret_cast<BCContact*>(lParam);
  // A null contact stands for no particular row, so the list is only repainted.
  if (!contact) {
    if (m_recipients.m_hWnd) ::InvalidateRect(m_recipients.m_hWnd, nullptr, FALSE);
    return 0;
  }
  m_recipients.MoveRecordToKind(contact, static_cast<int>(oldKind));
  return 0;
}

LRESULT BCMultiSendDialog::OnAddRecipient(WPARAM, LPARAM lParam) {
  auto* contact = reinterpret_cast<BCContact*>(lParam);
  // Before the first fill nothing is lost by returning, as FillRecipients reads the whole contact
  // list itself. While Send is disabled the list takes no new rows.
  if (!contact || m_listNotFilled || !::IsWindowEnabled(::GetDlgItem(m_hWnd, IDC_SEND))) return 0;
  // A contact that already has a row is not added twice.
  if (m_recipients.FindRow(contact) < 0) m_recipients.AddRecipient(contact, RCPT_NOT_CHOSEN);
  return 0;
}

LRESULT BCMultiSendDialog::OnRemoveRecipient(WPARAM, LPARAM lParam) {
  auto* contact = reinterpret_cast<BCContact*>(lParam);
  if (!contact) return 0;
  m_recipients.RemoveRecord(contact);
  // The pointer must be forgotten here, or HidePanel would later move the window to a contact that
  // has been removed. With no contact to return to, the two controls that could close the panel
  // are disabled.
  if (contact == m_firstRecipient) {
    EnableItem(IDC_ALL_RECIPIENTS, FALSE);
    EnableItem(IDC_SEND_MORE, FALSE);
    m_firstRecipient = nullptr;
  }
  return 0;
}
