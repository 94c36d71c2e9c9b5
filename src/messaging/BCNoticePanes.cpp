/*
 * Three panes turn a stored event or the last mailbox check into controls, and pass the owner's
 * clicks on to launchers. The pager pane and the broadcast pane parse the event's text once, on
 * load, and keep just the address they need; the button handlers later work from that saved
 * string. The mail pane instead takes copies of the headers while it initializes and fills its
 * list from them, so the selected row leads back to a copy the pane owns. Handlers that need the
 * owner read g_CurrentOwner at the click and do nothing when it is null.
 */
#include "messaging/BCNoticePanes.h"

#include "core/BCController.h"
#include "core/BCMailHeaders.h"
#include "core/seams/BCAccountLaunchers.h"
#include "core/seams/BCDesktopSeam.h"
#include "core/seams/BCDirectoryLaunchers.h"
#include "core/seams/BCIntegrationLaunchers.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCMainWindowSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCEventRecord.h"
#include "data/BCListOfData.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "messaging/BCPaneTexts.h"
#include "platform/ctl/WinListView.h"
#include "platform/shell/ShellOpen.h"
#include "ui/BCContactCommands.h"
#include "resources/ids.h"

namespace {

constexpr int kPagerTab = 1;
constexpr int kMailFeatureTab = 2;
constexpr int kHeaderColumns = 3;
// Pixels of the list's width left out of the columns: a client width of 320 gives (320 - 20) / 3 =
// 100 for each of the three.
constexpr int kListMargin = 20;

const char* Text(const char* text) { return text ? text : ""; }

}  // namespace

bool SendMailToSender(const std::string& address) {
  // Only a plain address goes on: nothing in it can become an option or
  // a second argument of the mail program.
  if (!IsEmailAddress(address.c_str()) || address[0] == '-') return false;
  return SendMailTo(address);
}

// ---- BCPagerMailPane -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCPagerMailPane, BCIncomingPane)
  ON_COMMAND(IDC_SEND_BY_MAIL, OnSendMail)
  ON_COMMAND(IDC_GATEWAY_HISTORY, OnHistory)
  ON_COMMAND(IDC_GATEWAY_INVITE, OnInvite)
  ON_COMMAND(IDC_SEARCH_EMAIL, OnSearchEmail)
  ON_COMMAND(IDC_CHECK_MAIL, OnCheckMail)
END_MESSAGE_MAP()

BCPagerMailPane::BCPagerMailPane(BCContact* context, CWnd* parent)
    : BCIncomingPane(context, IDD_PAGER_MAIL_PANE, 99, parent) {}

// Each load replaces m_email, so the send and invite buttons act on the event loaded last.
void BCPagerMailPane::OnLoadEvent(BCEventRecord* event) {
  SetDlgItemText(IDC_GATEWAY_TEXT, TextAfterBasicInfo(event->m_text));
  SetDlgItemText(IDC_GATEWAY_HISTORY, "History");
  // The gateway's record stands for every sender: the event names this one.
  BCContact sender(KIND_FOUND, event->m_number);
  sender.ParseBasicInfo(event->m_text);
  m_email = Text(sender.m_email);
  const bool noAddress = m_email.empty();
  // The directory counts only when its name is not empty and differs from the list's end name. The
  // std::string on the left makes this a comparison of characters, not of pointers.
  const char* directory = BCListOfData::ReadSearchDirList(0);
  const bool directoryOffered = directory && *directory && std::string(directory) != Text(BCListOfData::GetEndListName());
  // The two buttons exclude each other: search stands in when no address is known. With neither an
  // address nor a directory both stay hidden.
  Show(IDC_SEARCH_EMAIL, noAddress && directoryOffered);
  Show(IDC_SEND_BY_MAIL, !noAddress);
}

void BCPagerMailPane::OnSendMail() { SendMailToSender(m_email); }

void BCPagerMailPane::OnHistory() {
  if (!g_CurrentOwner) return;
  // Any other kind, and a pane without an event, opens the mail feature's tab.
  const bool pager = m_event && m_event->m_kind == EVT_PAGER_MESSAGE;
  OpenEventHistory(g_CurrentOwner, pager ? kPagerTab : kMailFeatureTab, -1);
}

void BCPagerMailPane::OnInvite() {
  // The maker is a function pointer that can be unset; a null dialog is then passed on.
  auto* make = IntegrationSeamOps().MakeInviteByMailDialog;
  RunMadeModal(make ? make(m_context, m_email.c_str()) : nullptr, IDD_INVITE_BY_MAIL, &m_subDialog,
               "invitation by mail");
  PassCloseToWindow();
}

void BCPagerMailPane::OnSearchEmail() { OpenOtherDirectories(); }

void BCPagerMailPane::OnCheckMail() {
  const BCOwner* owner = g_CurrentOwner;
  if (!owner) return;
  OpenMailCheckProgress(owner->m_popServer, owner->m_popUser, owner->m_popPassword, owner->m_checkHeaders,
                        WindowHandle());
}

// ---- BCMailWaitingPane ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCMailWaitingPane, BCIncomingPane)
  ON_COMMAND(IDC_START_MAIL, OnStartMail)
  ON_COMMAND(IDC_MAIL_SEND_PROGRAM, OnSendProgram)
  ON_COMMAND(IDC_MAIL_DONT_CHECK, OnDontCheck)
  ON_NOTIFY(LVN_ITEMCHANGED, IDC_MAIL_HEADERS, OnSelectionChanged)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BCMailWaitingPane::BCMailWaitingPane(BCContact* context, CWnd* parent)
    : BCIncomingPane(context, IDD_MAIL_WAITING_PANE, 92, parent) {}

BOOL BCMailWaitingPane::OnInitDialog() {
  BCIncomingPane::OnInitDialog();
  const BCOwner* owner = g_CurrentOwner;
  Enable(IDC_START_MAIL, owner && !owner->m_defaultMailer);
  m_list.SubclassDlgItem(IDC_MAIL_HEADERS, this);
  m_list.InsertColumns();
  ClearListView(&m_list);
  // A copy taken under the checker's lock: the checker may be filling the
  // list on its own thread meanwhile.
  m_headers = CopyMailHeaders();
  // Walked backwards, so the last header of the vector is added first. The rows are given bare
  // pointers into m_headers, so that vector must not change while the list has rows.
  for (auto it = m_headers.rbegin(); it != m_headers.rend(); ++it) m_list.AddMessage(it->get());
  m_list.SetCurrentItem(-1);
  Enable(IDC_MAIL_SEND_PROGRAM, false);
  RECT r{};
  m_list.GetClientRect(&r);
  for (int column = 0; column < kHeaderColumns; ++column)
    m_list.SetColumnWidth(column, (r.right - r.left - kListMargin) / kHeaderColumns);
  return TRUE;
}

void BCMailWaitingPane::OnSelectionChanged(NMHDR*, LRESULT* result) {
  // The notification also comes when a row loses its selection; the index is then negative and the
  // button goes off again.
  Enable(IDC_MAIL_SEND_PROGRAM, m_list.GetSelectedIndex() >= 0);
  *result = 0;
}

void BCMailWaitingPane::OnStartMail() {
  const BCOwner* owner = g_CurrentOwner;
  // The button is switched off only after a start that succeeded, so a failed one can be tried
  // again.
  if (owner && OpenMailProgram(Text(owner->m_mailProgramPath)) > 0) Enable(IDC_START_MAIL, false);
}

void BCMailWaitingPane::OnSendProgram() {
  // The row's data is read back as the header that OnInitDialog added from m_headers.
  const auto* header = reinterpret_cast<const BCMailHeader*>(m_list.GetSelectedData());
  if (!header || !g_CurrentOwner) return;
  // A From text of "Ann <ann@host>" is passed on as "ann@host". The temporary string lives until
  // the call returns.
  OpenSendProgram(g_CurrentOwner, AddressFromHeader(header->GetFrom()).c_str());
}

void BCMailWaitingPane::OnDontCheck() {
  // The choice is kept in a global, so it outlasts the pane: -1 while the box is checked, 1
  // otherwise.
  g_MailCheckState = IsDlgButtonChecked(IDC_MAIL_DONT_CHECK) ? -1 : 1;
}

void BCMailWaitingPane::OnDestroy() {
  // The rows go while the list's window still exists and before m_headers is destroyed with the
  // pane. The handle is tested because the list may never have been attached.
  if (m_list.m_hWnd) ClearListView(&m_list);
  BCIncomingPane::OnDestroy();
}

// ---- BCWebNoticePane -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(BCWebNoticePane, BCIncomingPane)
  ON_COMMAND(IDC_BROADCAST_LINK, OnOpenLink)
END_MESSAGE_MAP()

BCWebNoticePane::BCWebNoticePane(BCContact* context, CWnd* parent)
    : BCIncomingPane(context, IDD_WEB_NOTICE_PANE, 93, parent) {}

void BCWebNoticePane::OnLoadEvent(BCEventRecord* event) {
  const BCBroadcastText text = ReadBroadcastText(TextAfterBasicInfo(event->m_text));
  SetDlgItemText(IDC_BROADCAST_TEXT, text.text.c_str());
  SetDlgItemText(IDC_BROADCAST_LINK, text.caption.c_str());
  m_url = text.url;
  // The link needs both a browser and an address; the caption is shown either way.
  Enable(IDC_BROADCAST_LINK, HasBrowser() && !m_url.empty());
}

void BCWebNoticePane::OnOpenLink() {
  // The address came from the network, so it is checked at the click, before the shell sees it. A
  // refused address and a failed start give the same message.
  const std::string address = platform::CheckedAddress(m_url, platform::AddressSource::Network);
  if (address.empty() || OpenUrl(address.c_str()) <= 0)
    MessageBoxById(IDS_BROWSER_FAILED, 0, MB_OK | MB_ICONERROR, WindowHandle());
}
