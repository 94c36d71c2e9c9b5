/*
 * Collects what the owner enters in a send window, turns it into a single event text and hands
 * that text to a send call or a queued event. The message and URL windows build m_eventText in
 * Validate. The contacts window builds it in OnSendContacts, and its Validate only checks the
 * result. Send, SendToOneOfMany and MakeQueuedEvent read m_eventText and not the controls, so the
 * text must be built and accepted before them. The number a send call returns is kept in
 * m_requestId.
 */
#include "messaging/BCEventSendDialogs.h"

#include <vector>

#include "core/BCRequests.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "messaging/BCSendMessages.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"

namespace {

constexpr char kFieldSeparator = '\xFE';
constexpr DWORD kMessageHelp = 33;
constexpr DWORD kUrlHelp = 30;
constexpr DWORD kContactsHelp = 35;

void SayStop(HWND window, const char* text) { ::MessageBox(window, text, "", MB_OK | MB_ICONSTOP); }

// The cast is unchecked, so the window passed in must really be a CDialog; the callers here pass
// themselves.
std::string ItemText(CWnd* dialog, int id) {
  CString text;
  static_cast<CDialog*>(dialog)->GetDlgItemText(id, text);
  return static_cast<const char*>(text);
}

}  // namespace

// Trailing blanks stay: "  hi " gives "hi ". A text of blanks alone gives an empty string, which
// is what the Validate methods test for.
std::string WithoutLeadingBlanks(const std::string& text) {
  std::size_t first = text.find_first_not_of(" \t\r\n");
  return first == std::string::npos ? std::string() : text.substr(first);
}

std::string UrlEventText(const std::string& description, const std::string& url) {
  return description + kFieldSeparator + url;
}

// For contact 123 named Ann and contact 456 without a name the text is "2", 0xFE, "123", 0xFE,
// "Ann", 0xFE, "456", 0xFE, 0xFE. The count is written first and is the full count, even when the
// loop stops early.
std::string ContactsEventText(BCContact* const* contacts, int count) {
  std::string text = std::to_string(count) + kFieldSeparator;
  // The size is tested before a contact is added, never in the middle of one. At 449 bytes one
  // more contact still goes in whole and takes the text past the limit, which Validate then sees.
  for (int i = 0; i < count && text.size() < kContactsTextLimit; ++i) {
    // A null number or name becomes an empty field but keeps its separator, so the fields after it
    // do not shift.
    const char* number = contacts[i]->m_numberText ? contacts[i]->m_numberText : "";
    const char* name = contacts[i]->GetName() ? contacts[i]->GetName() : "";
    text += number;
    text += kFieldSeparator;
    text += name;
    text += kFieldSeparator;
  }
  return text;
}

// ---- the message ----------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCSendMessageDialog, BCMultiSendDialog)
  ON_COMMAND(IDC_SEND_DIALOG, OnDialog)
  ON_COMMAND(IDC_ALL_RECIPIENTS, OnAllRecipients)
END_MESSAGE_MAP()

BCSendMessageDialog::BCSendMessageDialog(BCContact* contact, BCEventRecord* answered, CWnd* parent)
    : BCMultiSendDialog(contact, EVT_MESSAGE, IDD_SEND_MESSAGE, kMessageHelp, answered, parent) {}

// The owner stands in the contact's place here. A null initial text becomes an empty one, and
// OnInitDialog then leaves the field alone.
BCSendMessageDialog::BCSendMessageDialog(BCContact* owner, const char* initialText, CWnd* parent)
    : BCMultiSendDialog(owner, EVT_MESSAGE, IDD_SEND_MESSAGE, kMessageHelp, nullptr, parent),
      m_initialText(initialText ? initialText : "") {}

BOOL BCSendMessageDialog::OnInitDialog() {
  BCMultiSendDialog::OnInitDialog();
  SendDlgItemMessage(IDC_SEND_TEXT, EM_LIMITTEXT, kMessageLimit, 0);
  if (!m_initialText.empty()) SetDlgItemText(IDC_SEND_TEXT, m_initialText.c_str());
  // EnableControls and OnAllRecipients set this button by nearly the same rule, with m_panelShown
  // in place of the check box. A change to the rule belongs in all three.
  if (IsChecked(IDC_ALL_RECIPIENTS) || m_modal || IsDirectOnly()) EnableItem(IDC_SEND_DIALOG, FALSE);
  if (m_randomPartner) EnableItem(IDC_SEND_MORE, FALSE);
  // The window opens ready for the text: what the owner types goes there.
  ::SetFocus(::GetDlgItem(m_hWnd, IDC_SEND_TEXT));
  // FALSE tells the dialog manager that the focus has been set already; TRUE would make it move
  // the focus to its own default control.
  return FALSE;
}

// m_eventText is overwritten even when the check fails, so after a refusal it is empty and no
// longer the text of an earlier attempt.
bool BCSendMessageDialog::Validate() {
  m_eventText = WithoutLeadingBlanks(ItemText(this, IDC_SEND_TEXT));
  if (m_eventText.empty()) {
    SayStop(m_hWnd, "Can't send an empty message");
    return false;
  }
  return true;
}

// The base goes first so that this window's narrower rule has the last word on its button: a
// nonzero `on` is not enough to enable it while the panel is shown, or in a modal or direct-only
// window.
void BCSendMessageDialog::EnableControls(int on) {
  BCMultiSendDialog::EnableControls(on);
  EnableItem(IDC_SEND_DIALOG, on && !m_panelShown && !m_modal && !IsDirectOnly());
}

// The call names BCSendDialog, so it passes over the direct base BCMultiSendDialog. The other Send
// and SendToOneOfMany overrides here do the same.
void BCSendMessageDialog::Send(BCContact* contact, int route, DWORD flags) {
  BCSendDialog::Send(contact, route, flags);
  m_requestId = static_cast<short>(SendUserEvent(contact, EVT_MESSAGE, m_eventText.c_str(), route, flags, this));
}

// One recipient of several goes through SendTextEvent, where a single recipient goes through
// SendUserEvent; the text is the same m_eventText for both.
void BCSendMessageDialog::SendToOneOfMany(BCContact* contact, int route, DWORD flags) {
  BCSendDialog::SendToOneOfMany(contact, route, flags);
  m_requestId = static_cast<short>(SendTextEvent(contact, EVT_MESSAGE, m_eventText.c_str(), route, flags, this));
}

// Returns null when there is no target, so callers must test the result. The new event is not
// remembered here; it passes to the caller.
BCEventRecord* BCSendMessageDialog::MakeQueuedEvent() {
  BCContact* target = QueueTarget();
  return target ? new BCEventRecord(EVT_MESSAGE, target->m_number, m_eventText.c_str()) : nullptr;
}

void BCSendMessageDialog::OnDialog() {
  if (BCContact* contact = Contact()) OpenEventHistory(contact, 1, 2);
}

// m_panelShown is read only after ApplyAllRecipients has run, so the button follows the state that
// call leaves behind.
void BCSendMessageDialog::OnAllRecipients() {
  ApplyAllRecipients();
  EnableItem(IDC_SEND_DIALOG, !m_panelShown && !m_modal && !IsDirectOnly());
}

// ---- the URL --------------------------------------------------------------------------------

BCSendUrlDialog::BCSendUrlDialog(BCContact* contact, const char* url, CWnd* parent)
    : BCMultiSendDialog(contact, EVT_URL, IDD_SEND_URL, kUrlHelp, nullptr, parent), m_url(url ? url : "") {}

// A description given here takes precedence over the browser's page title, which OnInitDialog uses
// only when m_description is empty.
BCSendUrlDialog::BCSendUrlDialog(BCContact* owner, const char* url, const char* description, CWnd* parent)
    : BCMultiSendDialog(owner, EVT_URL, IDD_SEND_URL, kUrlHelp, nullptr, parent),
      m_url(url ? url : ""),
      m_description(description ? description : "") {}

BOOL BCSendUrlDialog::OnInitDialog() {
  BCMultiSendDialog::OnInitDialog();
  SendDlgItemMessage(IDC_SEND_URL, CB_LIMITTEXT, kUrlLimit, 0);
  SendDlgItemMessage(IDC_SEND_TEXT, EM_LIMITTEXT, kUrlDescriptionLimit, 0);
  // The browser's typed addresses fill the list; the given address, or
  // else the page the browser shows (with its title as the description),
  // comes first.
  std::vector<std::string> history;
  GetUrlHistory(&history);
  for (const std::string& typed : history)
    SendDlgItemMessage(IDC_SEND_URL, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(typed.substr(0, kUrlLimit).c_str()));
  // The browser is asked only when no address was given. Each buffer has one byte more than its
  // limit for the closing null. If the browser reports no address, its title is not taken either.
  if (m_url.empty()) {
    char shown[kUrlLimit + 1] = "", title[kUrlDescriptionLimit + 1] = "";
    if (GetBrowserWindowInfo(shown, sizeof shown, title, sizeof title) && shown[0]) {
      m_url = shown;
      if (m_description.empty()) m_description = title;
    }
  }
  // The address is inserted at row 0 after the history is in, so it stands above the typed
  // addresses and the selection of row 0 below picks it. Without an address, row 0 is a typed one.
  // Only the copy for the list is cut to the limit; m_url stays whole.
  if (!m_url.empty()) {
    std::string url = m_url.substr(0, kUrlLimit);
    SendDlgItemMessage(IDC_SEND_URL, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(url.c_str()));
  }
  if (!m_url.empty() || !history.empty()) SendDlgItemMessage(IDC_SEND_URL, CB_SETCURSEL, 0, 0);
  // EM_LIMITTEXT holds back typing but does not shorten text set by the program, so the
  // description is cut here.
  if (!m_description.empty()) SetDlgItemText(IDC_SEND_TEXT, m_description.substr(0, kUrlDescriptionLimit).c_str());
  // The whole description is selected, so that typing replaces the proposed text.
  SendDlgItemMessage(IDC_SEND_TEXT, EM_SETSEL, 0, -1);
  // The window opens ready for what is still missing: the URL, else its
  // description.
  ::SetFocus(::GetDlgItem(m_hWnd, m_url.empty() ? IDC_SEND_URL : IDC_SEND_TEXT));
  return FALSE;
}

// An empty description is allowed by the tests made here, an empty URL is not. m_eventText is
// written only once all checks have passed, so a refusal leaves the earlier text in place.
bool BCSendUrlDialog::Validate() {
  std::string description = WithoutLeadingBlanks(ItemText(this, IDC_SEND_TEXT));
  std::string url = WithoutLeadingBlanks(ItemText(this, IDC_SEND_URL));
  if (!CheckFieldText(description.c_str(), "URL Description", 0, 0, m_hWnd)) return false;
  if (!CheckFieldText(url.c_str(), "URL", 0, 0, m_hWnd)) return false;
  if (url.empty()) {
    SayStop(m_hWnd, "You must enter a URL");
    return false;
  }
  m_eventText = UrlEventText(description, url);
  return true;
}

void BCSendUrlDialog::EnableControls(int on) {
  BCMultiSendDialog::EnableControls(on);
  EnableItem(IDC_SEND_URL, on);
}

void BCSendUrlDialog::Send(BCContact* contact, int route, DWORD flags) {
  BCSendDialog::Send(contact, route, flags);
  m_requestId = static_cast<short>(SendUserEvent(contact, EVT_URL, m_eventText.c_str(), route, flags, this));
}

void BCSendUrlDialog::SendToOneOfMany(BCContact* contact, int route, DWORD flags) {
  BCSendDialog::SendToOneOfMany(contact, route, flags);
  m_requestId = static_cast<short>(SendTextEvent(contact, EVT_URL, m_eventText.c_str(), route, flags, this));
}

BCEventRecord* BCSendUrlDialog::MakeQueuedEvent() {
  BCContact* target = QueueTarget();
  return target ? new BCEventRecord(EVT_URL, target->m_number, m_eventText.c_str()) : nullptr;
}

// ---- the contact list ------------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCSendContactsDialog, BCMultiSendDialog)
  ON_COMMAND(IDC_CONTACTS_ADD, OnAdd)
  ON_COMMAND(IDC_CONTACTS_REMOVE, OnRemove)
  ON_CONTROL(LBN_DBLCLK, IDC_CONTACTS_PICK, OnAdd)
  ON_CONTROL(LBN_DBLCLK, IDC_CONTACTS_CHOSEN, OnRemove)
  ON_COMMAND(IDC_SEND, OnSendContacts)
END_MESSAGE_MAP()

BCSendContactsDialog::BCSendContactsDialog(BCContact* contact, BCEventRecord* answered, CWnd* parent)
    : BCMultiSendDialog(contact, EVT_CONTACTS, IDD_SEND_CONTACTS, kContactsHelp, answered, parent) {}

BOOL BCSendContactsDialog::OnInitDialog() {
  BCMultiSendDialog::OnInitDialog();
  m_pick.SubclassDlgItem(IDC_CONTACTS_PICK, this);
  m_chosen.SubclassDlgItem(IDC_CONTACTS_CHOSEN, this);
  // AddString is given a pointer instead of text, and MoveSelected and BuildText read it back as
  // item data. It is cast to BCListItem first because BuildText casts back through that same type;
  // a different type on either side could give a wrong address.
  if (g_CurrentOwner) m_pick.AddString(reinterpret_cast<LPCSTR>(static_cast<BCListItem*>(g_CurrentOwner)));
  for (int i = 0; i < g_Contacts.GetCount(); ++i) {
    auto* contact = static_cast<BCContact*>(g_Contacts.GetAt(i));
    const int kind = contact->GetListKind();
    // Contacts of any other list kind are not offered.
    if (kind == KIND_LISTED_ONLINE || kind == KIND_LISTED_OFFLINE)
      m_pick.AddString(reinterpret_cast<LPCSTR>(static_cast<BCListItem*>(contact)));
  }
  EnableItem(IDC_CONTACTS_REMOVE, FALSE);
  return TRUE;
}

// Moves the selected rows from one list to the other and leaves a sensible row selected in the
// source. OnAdd and OnRemove are the same move with the lists swapped.
void BCSendContactsDialog::MoveSelected(BCUserPickListBox& from, BCUserPickListBox& to) {
  // There is room for every row, so GetSelItems cannot run out of space. An empty list skips the
  // call, and an error result (below zero) ends the move like an empty selection.
  std::vector<int> rows(static_cast<std::size_t>(from.GetCount()));
  const int selected = rows.empty() ? 0 : from.GetSelItems(static_cast<int>(rows.size()), rows.data());
  if (selected <= 0) return;
  rows.resize(static_cast<std::size_t>(selected));
  // All items are copied before any is deleted, because the row numbers hold only while the source
  // is unchanged.
  for (int row : rows) to.AddString(reinterpret_cast<LPCSTR>(from.GetItemData(row)));
  // Rows go from the highest down so that a deletion does not shift those still to go. With rows 1
  // and 3 selected, deleting 1 first would move the old row 3 to 2, and the wrong item would be
  // deleted next.
  for (auto it = rows.rbegin(); it != rows.rend(); ++it) from.DeleteString(static_cast<UINT>(*it));
  if (from.GetCount() == 0) return;
  // After a single move the selection stays at the same place, else it goes to the top. If row 4
  // of five rows was moved, four remain, so 4 is out of range and becomes 3.
  int next = selected == 1 ? rows.front() : 0;
  if (next >= from.GetCount()) next = from.GetCount() - 1;
  from.SetSel(next, TRUE);
  from.SetCaretIndex(next);
}

void BCSendContactsDialog::UpdateMoveButtons() {
  EnableItem(IDC_CONTACTS_ADD, m_pick.GetCount() > 0);
  EnableItem(IDC_CONTACTS_REMOVE, m_chosen.GetCount() > 0);
}

void BCSendContactsDialog::OnAdd() {
  MoveSelected(m_pick, m_chosen);
  UpdateMoveButtons();
}

void BCSendContactsDialog::OnRemove() {
  MoveSelected(m_chosen, m_pick);
  UpdateMoveButtons();
}

// The rows are read in list order, which becomes the order in the text. An empty list gives a
// count of 0 and no contacts; Validate refuses that case by the row count, not by the text.
void BCSendContactsDialog::BuildText() {
  std::vector<BCContact*> contacts;
  for (int row = 0; row < m_chosen.GetCount(); ++row)
    contacts.push_back(static_cast<BCContact*>(reinterpret_cast<BCListItem*>(m_chosen.GetItemData(row))));
  m_eventText = ContactsEventText(contacts.data(), static_cast<int>(contacts.size()));
}

// The text must be built before the base's OnSend, since Validate measures m_eventText without
// building it. Otherwise the size test would judge an old or empty text.
void BCSendContactsDialog::OnSendContacts() {
  BuildText();
  BCMultiSendDialog::OnSend();
}

bool BCSendContactsDialog::Validate() {
  if (m_chosen.GetCount() == 0) {
    SayStop(m_hWnd, "Can't send an empty contact list!");
    return false;
  }
  // 449 bytes pass and 450 are refused. The builder stops early only at this limit, so a text that
  // passes holds all the chosen contacts.
  if (m_eventText.size() >= kContactsTextLimit) {
    SayStop(m_hWnd, "Too many contacts!\nPlease remove some.");
    return false;
  }
  return true;
}

void BCSendContactsDialog::Send(BCContact* contact, int route, DWORD flags) {
  BCSendDialog::Send(contact, route, flags);
  // This call takes the flags before the route, while SendContactsEvent below takes the route
  // first. Both are integers, so a swapped pair would compile without complaint.
  m_requestId = static_cast<short>(
      SendContactsEventDirect(contact, EVT_CONTACTS, m_eventText.c_str(), flags, route, this));
}

void BCSendContactsDialog::SendToOneOfMany(BCContact* contact, int route, DWORD flags) {
  BCSendDialog::SendToOneOfMany(contact, route, flags);
  m_requestId = static_cast<short>(SendContactsEvent(contact, EVT_CONTACTS, m_eventText.c_str(), route, flags, this));
}

BCEventRecord* BCSendContactsDialog::MakeQueuedEvent() {
  BCContact* target = QueueTarget();
  return target ? new BCEventRecord(EVT_CONTACTS, target->m_number, m_eventText.c_str()) : nullptr;
}
