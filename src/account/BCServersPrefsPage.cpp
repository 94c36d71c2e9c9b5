/*
 * Edits a private copy of the owner's server list and hands it over on commit. Each entry in
 * m_servers has a row in the list box whose item data points to the same entry, so adding and
 * deleting must treat both together. Moves change the rows first, and TakeRowOrder then rebuilds
 * m_servers from them. The user's edits set m_changed, without which CommitPage leaves the owner's
 * servers alone.
 */
#include "account/BCServersPrefsPage.h"

#include <cstring>

#include "account/BCServerDialog.h"
#include "core/BCOwners.h"
#include "core/BCServerConfig.h"
#include "data/BCOwner.h"
#include "data/BCPrefs.h"
#include "data/BCWindowRegistry.h"
#include "platform/ctl/WinControls.h"
#include "platform/dlg/WinMessageBox.h"
#include "resources/ids.h"

namespace {

constexpr DWORD kServersHelpId = 9;
constexpr int kMaxPort = 65535;

const char kServerExists[] = "Server already exists";
const char kLastServer[] = "Can't delete server, You must have at least one server in your servers list";
const char kConfirmDelete[] = "Are you sure you want to delete\nthe server";
const char kConfirmDeleteCaption[] = "Confirm delete server";

}  // namespace

BEGIN_MESSAGE_MAP(BCServersPrefsPage, BCAccountPage)
  ON_MESSAGE(WM_PAGE_LOAD, OnPageLoad)
  ON_MESSAGE(WM_SERVER_LIST_CHANGED, OnServerListChanged)
  ON_CONTROL(LBN_SELCHANGE, IDC_SERVERS_LIST, OnSelectionChange)
  ON_COMMAND(IDC_SERVERS_ADD, OnAdd)
  ON_COMMAND(IDC_SERVERS_DELETE, OnDelete)
  ON_COMMAND(IDC_SERVERS_UP, OnUp)
  ON_COMMAND(IDC_SERVERS_DOWN, OnDown)
END_MESSAGE_MAP()

bool BCServersPrefsPage::IsUsable(const BCServerEntry* entry) {
  // A usable entry has a host that is neither empty nor longer than kMaxServerHost, and a port
  // from 1 to 65535.
  if (!entry || !entry->m_host || !*entry->m_host) return false;
  return std::strlen(entry->m_host) <= static_cast<std::size_t>(kMaxServerHost) && entry->m_port > 0 &&
         entry->m_port <= kMaxPort;
}

// Stored entries the log-in could not use are left out; with none left
// the page starts from the program's default server.
BCServersPrefsPage::BCServersPrefsPage(BCOwner* owner)
    : BCAccountPage(owner, IDD_PREFS_SERVERS, kServersHelpId) {
  // The entries are copied, so edits here do not touch the owner's until CommitPage. A null owner
  // skips the loop and gets the default server.
  for (int i = 0; owner && i < owner->m_servers.GetCount(); ++i)
    if (IsUsable(owner->m_servers.GetEntry(i))) m_servers.Add(new BCServerEntry(*owner->m_servers.GetEntry(i)));
  if (m_servers.GetCount() == 0) m_servers.Add(new BCServerEntry(g_DefaultServerHost, g_DefaultServerPort, -1));
}

BCServersPrefsPage::~BCServersPrefsPage() { DeleteTextEntries(&m_servers); }

void BCServersPrefsPage::DoDataExchange(CDataExchange* dx) {
  BCAccountPage::DoDataExchange(dx);
  DDX_Control(dx, IDC_SERVERS_LIST, m_list);
}

BOOL BCServersPrefsPage::OnInitDialog() {
  BCAccountPage::OnInitDialog();
  for (int i = 0; i < m_servers.GetCount(); ++i) m_list.AddPreset(m_servers.GetEntry(i));
  Check(IDC_SERVERS_MOVE_TOP, Owner()->m_moveServerTop != 0);
  return TRUE;
}

LRESULT BCServersPrefsPage::OnPageLoad(WPARAM, LPARAM) {
  Check(IDC_SERVERS_MOVE_TOP, Owner()->m_moveServerTop != 0);
  return 0;
}

void BCServersPrefsPage::EnableMoves() {
  // With no selection the index is -1 and both buttons go off. Of three rows, row 0 can only go
  // down, row 2 only up, as 2 < 2 fails.
  int chosen = m_list.GetCurSel();
  Enable(IDC_SERVERS_UP, chosen > 0);
  Enable(IDC_SERVERS_DOWN, chosen >= 0 && chosen < m_list.GetCount() - 1);
}

void BCServersPrefsPage::OnSelectionChange() {
  Enable(IDC_SERVERS_DELETE, m_list.GetCurSel() >= 0);
  EnableMoves();
}

void BCServersPrefsPage::OnAdd() {
  BCServerDialog dialog(IDS_SERVER_ADD_CAPTION, IDS_SERVER_ADD_PROMPT, nullptr, 1, this);
  // The dialog lives on the stack, so the pointer must be cleared as soon as DoModal returns,
  // before any of the exits below.
  m_subDialog = &dialog;
  INT_PTR answer = dialog.DoModal();
  m_subDialog = nullptr;
  if (answer != IDOK) {
    if (m_closing) ::PostMessage(::GetParent(m_hWnd), WM_CLOSE_DIALOG, 0, 0);
    return;
  }
  const CString& host = dialog.m_text;
  if (m_servers.FindHostPort(host, dialog.m_port)) {
    Say(kServerExists, MB_OK | MB_ICONSTOP);
    return;
  }
  auto* entry = new BCServerEntry(host, dialog.m_port, -1);
  m_servers.Add(entry);
  m_list.AddPreset(entry);
  // A new row can give the selected one somewhere to go: with row 1 of two selected, Down was off,
  // but with three rows 1 < 2 holds.
  int chosen = m_list.GetCurSel();
  Enable(IDC_SERVERS_DOWN, chosen >= 0 && chosen < m_list.GetCount() - 1);
  m_changed = 1;
}

void BCServersPrefsPage::OnDelete() {
  int chosen = m_list.GetCurSel();
  // Tested before the selection, so a single row brings the message even when it is not selected.
  if (m_list.GetCount() <= 1) {
    Say(kLastServer, MB_OK | MB_ICONSTOP);
    return;
  }
  if (chosen < 0) return;
  if (::MessageBox(m_hWnd, kConfirmDelete, kConfirmDeleteCaption, MB_YESNO | MB_ICONQUESTION) != IDYES) return;
  // The question runs its own message loop, during which the page's window may be destroyed.
  if (!::IsWindow(m_hWnd)) return;
  // The pointer is held in the row, so it is fetched before the row goes. The entry is deleted
  // last, when neither list refers to it.
  auto* entry = reinterpret_cast<BCServerEntry*>(m_list.GetItemData(chosen));
  m_list.DeleteString(static_cast<UINT>(chosen));
  m_servers.RemoveLastOf(entry);
  delete entry;
  for (int id : {IDC_SERVERS_DELETE, IDC_SERVERS_UP, IDC_SERVERS_DOWN}) Enable(id, false);
  m_changed = 1;
}

void BCServersPrefsPage::OnUp() {
  Enable(IDC_SERVERS_UP, m_list.MoveSelectedUp() != 0);
  // The index is read after the move, so it is the row's new place that decides about the opposite
  // button.
  Enable(IDC_SERVERS_DOWN, m_list.GetCurSel() >= 0 && m_list.GetCurSel() < m_list.GetCount() - 1);
  TakeRowOrder();
  m_changed = 1;
}

void BCServersPrefsPage::OnDown() {
  Enable(IDC_SERVERS_DOWN, m_list.MoveSelectedDown() != 0);
  Enable(IDC_SERVERS_UP, m_list.GetCurSel() > 0);
  TakeRowOrder();
  m_changed = 1;
}

void BCServersPrefsPage::TakeRowOrder() {
  // FreeStorage lets go of the pointers only; the entries live on in the rows and are added back
  // in row order.
  m_servers.FreeStorage();
  for (int i = 0; i < m_list.GetCount(); ++i) m_servers.Add(reinterpret_cast<BCServerEntry*>(m_list.GetItemData(i)));
}

void BCServersPrefsPage::RemoveEntry(BCServerEntry* entry) {
  // An entry has one row, so the rows that shift up after the deletion need no second look.
  for (int i = 0; i < m_list.GetCount(); ++i)
    if (reinterpret_cast<BCServerEntry*>(m_list.GetItemData(i)) == entry) m_list.DeleteString(static_cast<UINT>(i));
  m_servers.RemoveLastOf(entry);
  delete entry;
  // The removed row may have been the selected one, so the buttons are set anew.
  OnSelectionChange();
}

// A server the server added (wParam 1) is shown unless listed; one it
// removed (wParam 0) leaves the page by its version, and the message's
// entry is the page's to delete.
LRESULT BCServersPrefsPage::OnServerListChanged(WPARAM add, LPARAM lParam) {
  auto* entry = reinterpret_cast<BCServerEntry*>(lParam);
  if (!entry) return 0;
  if (add) {
    // The page lists a copy of its own and leaves the message's entry undeleted. m_changed is not
    // touched, so such a message alone does not make CommitPage rewrite the owner's list.
    if (IsUsable(entry) && !m_servers.Find(*entry)) {
      auto* copy = new BCServerEntry(*entry);
      m_servers.Add(copy);
      m_list.AddPreset(copy);
    }
    return 1;
  }
  // An entry with version -1 is not looked up, as it could otherwise match a listed server that
  // has no version either.
  if (entry->m_version != -1)
    if (BCServerEntry* listed = m_servers.FindByVersion(entry->m_version)) RemoveEntry(listed);
  delete entry;
  return 1;
}

LRESULT BCServersPrefsPage::CommitPage() {
  BCOwner* owner = Owner();
  owner->m_moveServerTop = Checked(IDC_SERVERS_MOVE_TOP) ? 1 : 0;
  if (!m_changed) return 0;
  // Both indexes refer to places in the old list, so they start over with the new one.
  owner->m_serverIndex = 0;
  owner->m_attemptStartIndex = 0;
  DeleteTextEntries(&owner->m_servers);
  TakeRowOrder();
  for (int i = 0; i < m_servers.GetCount(); ++i) owner->m_servers.Add(m_servers.GetAt(i));
  // The owner now holds these same entries, not copies. The page must forget them, or its
  // destructor would delete them under the owner; the rows go for the same reason.
  m_servers.FreeStorage();
  m_list.ResetContent();
  m_changed = 0;
  SaveOwnerPart(PART_SERVERS);
  return 0;
}
