/*
 * Shows one event of a history, lets the user step to its neighbours, and offers actions on
 * messages and URLs; a second, small window searches for text. MakeTexts turns the event and its
 * user into strings, and ShowTexts puts those strings into the controls, so the first must run
 * before the second. The viewer does not walk the history itself: it asks its parent by message
 * for the next or previous event, then makes and shows the texts again. The find window likewise
 * sends each search to its parent and keeps the answer for the next one.
 */
#include "messaging/BCEventViewerDialog.h"

#include <cstring>
#include <vector>

#include "core/BCContactList.h"
#include "core/BCNotify.h"
#include "core/BCSharedIcons.h"
#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCUtil.h"
#include "messaging/BCHistoryMessages.h"
#include "messaging/BCPaneTexts.h"
#include "platform/shell/ShellOpen.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/BCInputDialog.h"

namespace {

constexpr DWORD kViewerHelp = 110;
// The number events of the system itself come from.
constexpr DWORD kSystemNumber = 10;
constexpr int kHistoryTextRoom = 16384;
constexpr char kSeparator = '\xFE';

// A missing text shows "N\A", an empty one "Not Entered".
std::string Shown(const char* text) {
  if (!text) return kNotAvailableText;
  return *text ? text : kNotEnteredText;
}

// Holds up to 63 characters, ample for the button captions that SetActionButtons sets and the
// action handlers compare.
std::string Caption(HWND window, int id) {
  char text[64] = "";
  ::GetDlgItemText(window, id, text, sizeof text);
  return text;
}

}  // namespace

// Without a separator the whole text counts as the description, and UrlAddress then returns an
// empty address for the same text.
std::string UrlDescription(const char* text) {
  if (!text) return "";
  const char* end = std::strchr(text, kSeparator);
  std::string description(text, end ? static_cast<std::size_t>(end - text) : std::strlen(text));
  if (description.size() > kUrlDescriptionLimit) description.resize(kUrlDescriptionLimit);
  return description;
}

// Only the first separator splits the text; a later one stays part of the address.
std::string UrlAddress(const char* text) {
  if (!text) return "";
  const char* separator = std::strchr(text, kSeparator);
  return separator ? separator + 1 : "";
}

// ---- BCEventViewerDialog ---------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCEventViewerDialog, BCDialog)
  ON_MESSAGE(WM_EVENT_QUEUED, OnEventQueued)
  ON_COMMAND(IDC_VIEWER_NEXT, OnNext)
  ON_COMMAND(IDC_VIEWER_PREVIOUS, OnPrevious)
  ON_COMMAND(IDC_VIEWER_ACTION, OnAction)
  ON_COMMAND(IDC_VIEWER_SECOND_ACTION, OnSecondAction)
  ON_COMMAND(IDC_VIEWER_DIRECTORIES, OnDirectories)
END_MESSAGE_MAP()

BCEventViewerDialog::BCEventViewerDialog(int mode, BCContact* record, BCEventRecord* event, CWnd* parent)
    : BCDialog(record, IDD_EVENT_VIEWER, nullptr, nullptr, kViewerHelp, parent), m_mode(mode), m_event(event) {
  // The strings need no window, so they are made here. OnInitDialog relies on that when it tests
  // m_email before calling ShowTexts.
  MakeTexts();
}

BCEventViewerDialog::~BCEventViewerDialog() = default;

// The two send-later directions count as sent too. Without an event the answer is false, so the
// window says "From:".
bool BCEventViewerDialog::IsSentEvent() const {
  const int d = m_event ? m_event->m_direction : EVENT_DIR_RECEIVED;
  return d == EVENT_DIR_SENT || d == EVENT_DIR_SEND_LATER_SERVER || d == EVENT_DIR_SEND_LATER_DIRECT;
}

void BCEventViewerDialog::MakeTexts() {
  if (!m_event) return;
  std::vector<char> text(kHistoryTextRoom, '\0');
  m_event->GetHistoryText(text.data(), kHistoryTextRoom);
  m_text = text.data();
  const char* kind = m_event->GetKindName();
  m_kind = kind ? kind : "";
  char buffer[64];
  // Both calls write into the same buffer, so m_date must have its own copy before the time is
  // formatted.
  m_date = m_event->m_time.FormatDate(buffer, sizeof buffer, ZONE_LOCAL);
  m_time = m_event->m_time.FormatTime(buffer, sizeof buffer, ZONE_LOCAL);
  const BCContact* user = nullptr;
  // A nonzero mode takes the user from the window's own record. Mode 0 looks the event's number
  // up, first among the contacts and then in the address book.
  if (m_mode) {
    user = m_context;
    m_number = Shown(m_context ? m_context->m_numberText : nullptr);
  } else {
    m_number = m_event->m_number == kSystemNumber ? kNotAvailableText : std::to_string(m_event->m_number);
    user = FindContact(m_event->m_number);
    if (!user) user = FindAddressBookContact(m_event->m_number);
  }
  // For a sent event the event text is not the user's own details. Without this return it would be
  // parsed below, and parts of it could appear as the recipient's name.
  if (!user && !m_mode && IsSentEvent()) {
    m_nick = m_first = m_last = m_email = kNotAvailableText;
    return;
  }
  // Declared outside the `if` because `user` may point to it until the last line; inside the block
  // it would be gone before its fields are read.
  BCContact sender(KIND_NOT_IN_LIST, m_event->m_number);
  if (!user) {
    sender.ParseBasicInfo(m_event->m_text);
    user = &sender;
  }
  m_nick = Shown(user->m_nick);
  m_first = Shown(user->m_firstName);
  m_last = Shown(user->m_lastName);
  m_email = Shown(user->m_email);
}

void BCEventViewerDialog::ShowTexts() {
  SetDlgItemText(IDC_VIEWER_TEXT, m_text.c_str());
  SetDlgItemText(IDC_VIEWER_KIND, m_kind.c_str());
  SetDlgItemText(IDC_VIEWER_DATE, m_date.c_str());
  SetDlgItemText(IDC_VIEWER_TIME, m_time.c_str());
  SetDlgItemText(IDC_VIEWER_NICK, m_nick.c_str());
  SetDlgItemText(IDC_VIEWER_FIRST, m_first.c_str());
  SetDlgItemText(IDC_VIEWER_LAST, m_last.c_str());
  SetDlgItemText(IDC_VIEWER_EMAIL, m_email.c_str());
  SetDlgItemText(IDC_VIEWER_NUMBER, m_number.c_str());
  if (m_event) {
    HICON icon = GetSharedIcon(GetEventTypeIcon(m_event->m_kind));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
  }
  SetDlgItemText(IDC_VIEWER_WHO, IsSentEvent() ? "To:" : "From:");
  SetActionButtons();
}

// The captions set here also choose the action: OnAction and OnSecondAction compare them to tell a
// URL from a message. A changed caption must be changed there as well.
void BCEventViewerDialog::SetActionButtons() {
  const int kind = m_event ? m_event->m_kind : 0;
  const bool shown = kind == EVT_MESSAGE || kind == EVT_URL;
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_VIEWER_ACTION), shown ? SW_SHOW : SW_HIDE);
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_VIEWER_SECOND_ACTION), shown ? SW_SHOW : SW_HIDE);
  if (!shown) return;
  SetDlgItemText(IDC_VIEWER_ACTION, kind == EVT_MESSAGE ? "Reply" : "GoTo URL");
  SetDlgItemText(IDC_VIEWER_SECOND_ACTION, kind == EVT_MESSAGE ? "Forward" : "Bookmark");
}

std::string BCEventViewerDialog::Caption(int id) const { return ::Caption(m_hWnd, id); }

// The directories button appears only for an e-mail field that is present but empty; a missing one
// reads "N\A" and keeps it hidden. Without a parent to ask, both step buttons start disabled.
BOOL BCEventViewerDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  ::ShowWindow(::GetDlgItem(m_hWnd, IDC_VIEWER_DIRECTORIES), m_email == kNotEnteredText ? SW_SHOW : SW_HIDE);
  CWnd* parent = GetParent();
  const bool previous = parent && parent->SendMessage(WM_HISTORY_HAS_PREV) != 0;
  const bool next = parent && parent->SendMessage(WM_HISTORY_HAS_NEXT) != 0;
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_VIEWER_PREVIOUS), previous);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_VIEWER_NEXT), next);
  ShowTexts();
  return TRUE;
}

// While the bookmark name is being asked for, OnSecondAction is still running inside DoModal and
// will use this object afterwards. So the viewer refuses to close and tells the inner window to
// close instead.
int BCEventViewerDialog::CanClose() {
  if (!m_input) return 1;
  m_input->SendMessage(WM_CLOSE_DIALOG);
  return 0;
}

// A newly queued event gives the viewer something to step to, so the button is enabled without
// asking the parent.
LRESULT BCEventViewerDialog::OnEventQueued(WPARAM, LPARAM) {
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_VIEWER_NEXT), TRUE);
  return 0;
}

// A step the history window cannot take leaves the viewer as it is.
void BCEventViewerDialog::Step(UINT show, UINT has, int stepped, int other) {
  CWnd* parent = GetParent();
  if (!parent) return;
  auto* event = reinterpret_cast<BCEventRecord*>(parent->SendMessage(show));
  if (!event) return;
  // The event just left lies the other way, so that button can be enabled without asking. The
  // button in the direction of the step is asked about again, as the new event may be the last on
  // that side.
  m_event = event;
  ::EnableWindow(::GetDlgItem(m_hWnd, stepped), parent->SendMessage(has) != 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, other), TRUE);
  MakeTexts();
  ShowTexts();
}

void BCEventViewerDialog::OnNext() { Step(WM_HISTORY_SHOW_NEXT, WM_HISTORY_HAS_NEXT, IDC_VIEWER_NEXT, IDC_VIEWER_PREVIOUS); }

void BCEventViewerDialog::OnPrevious() {
  Step(WM_HISTORY_SHOW_PREV, WM_HISTORY_HAS_PREV, IDC_VIEWER_PREVIOUS, IDC_VIEWER_NEXT);
}

void BCEventViewerDialog::OnAction() {
  if (!m_event) return;
  // Any caption other than this one means a message, which opens a send window for the contact.
  if (Caption(IDC_VIEWER_ACTION) != "GoTo URL") {
    OpenMessageSend(m_context);
    return;
  }
  // The address comes from the event's text, so it is checked as one from the network. An empty
  // result is not opened: the test below stops before OpenUrl and shows the failure message.
  const std::string address =
      platform::CheckedAddress(UrlAddress(m_event->m_text), platform::AddressSource::Network);
  if (address.empty() || OpenUrl(address.c_str()) <= 0)
    MessageBoxById(IDS_BROWSER_FAILED, 0, MB_OK | MB_ICONERROR, m_hWnd);
}

void BCEventViewerDialog::OnSecondAction() {
  if (!m_event) return;
  if (Caption(IDC_VIEWER_SECOND_ACTION) != "Bookmark") {
    OpenQuotedReply(m_context, m_event->m_text ? m_event->m_text : "",
                    m_event->m_direction == EVENT_DIR_SENT ? 1 : 0);
    return;
  }
  // The address and the proposed name are copied before the modal window runs, so nothing after it
  // has to read m_event again.
  const std::string url = UrlAddress(m_event->m_text);
  const std::string proposed = ProposedBookmarkName(m_context && m_context->m_firstName ? m_context->m_firstName : "", url);
  BCInputDialog input(proposed.c_str(), "Add to Favorites", "Enter a valid name for this URL:", this);
  // m_input points to a local object and is set only while DoModal runs. It must be cleared right
  // after, or CanClose would send a message to a window object that no longer exists.
  m_input = &input;
  const INT_PTR answer = input.DoModal();
  m_input = nullptr;
  if (answer != IDOK) return;
  // If m_closing is set by now, the typed name is dropped and no bookmark is made. The close
  // messages are posted, not sent, so that this handler returns before they are handled.
  if (m_closing) {
    if (CWnd* parent = GetParent()) parent->PostMessage(WM_CLOSE_DIALOG);
    PostMessage(WM_CLOSE_DIALOG);
    return;
  }
  // The name becomes a file's name: whatever was typed is made safe too.
  char name[260];
  SanitizeFileName(input.m_text, name, sizeof name);
  const std::string address = platform::CheckedAddress(url, platform::AddressSource::Network);
  if (address.empty() || BookmarkUrl(m_context, name, address.c_str()) <= 0)
    MessageBoxById(IDS_BROWSER_FAILED, 0, MB_OK | MB_ICONERROR, m_hWnd);
}

void BCEventViewerDialog::OnDirectories() { OpenOtherDirectories(); }

// ---- BCFindTextDialog -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCFindTextDialog, BCDialog)
  ON_COMMAND(IDC_FIND_NEXT, OnFindNext)
END_MESSAGE_MAP()

BCFindTextDialog::BCFindTextDialog(BCContact* record, UINT messageId, CWnd* parent)
    : BCDialog(record, IDD_FIND_TEXT, nullptr, nullptr, 0, parent), m_messageId(messageId) {}

BOOL BCFindTextDialog::OnInitDialog() {
  BCDialog::OnInitDialog();
  CheckDlgButton(IDC_FIND_DOWN, BST_CHECKED);
  return TRUE;
}

// Each search starts from m_lastResult, the parent's previous answer, so repeated clicks move on
// from match to match.
void BCFindTextDialog::OnFindNext() {
  CString typed;
  GetDlgItemText(IDC_FIND_PATTERN, typed);
  std::string pattern = static_cast<const char*>(typed);
  const std::size_t first = pattern.find_first_not_of(" \t\r\n");
  // Blanks go from both ends: in "  ab " the first kept character is at 2 and the last at 3, so
  // the length is 3 - 2 + 1 = 2.
  pattern = first == std::string::npos ? "" : pattern.substr(first, pattern.find_last_not_of(" \t\r\n") - first + 1);
  if (pattern.empty()) {
    MessageBoxById(IDS_FIND_EMPTY, IDS_FIND_EMPTY_CAPTION, MB_OK | MB_ICONERROR, m_hWnd);
    return;
  }
  // The request points into the local `pattern`. That holds because SendMessage returns only after
  // the parent has handled it; a posted message would arrive after the string is gone.
  BCFindRequest request{pattern.c_str(), m_lastResult, IsDlgButtonChecked(IDC_FIND_MATCH_CASE) ? 1 : 0,
                        IsDlgButtonChecked(IDC_FIND_DOWN) ? 1 : 0};
  CWnd* parent = GetParent();
  // -1 means no match, or no parent to ask. It is stored as well, so the next search passes -1 as
  // its previous result.
  m_lastResult = parent ? static_cast<int>(parent->SendMessage(m_messageId, 0, reinterpret_cast<LPARAM>(&request))) : -1;
  if (m_lastResult == -1) MessageBoxById(IDS_FIND_NOT_FOUND, IDS_FIND_NOT_FOUND_CAPTION, MB_OK | MB_ICONERROR, m_hWnd);
}
