/*
 * Builds the address-book window, with the tree on the left and the entry's pages on the right of
 * a splitter, and passes the model's messages on to these two panes. OpenAddressBookWindow
 * prepares the tree data first, then creates the frame, fits its size, sends it the tree and shows
 * it. Closing starts in OnClose, which saves the position, and ends in OnCloseRequest, where the
 * tree may refuse. The m_bookClosed flag is shared with OnDestroy, so the address book is closed
 * once whichever way the window goes.
 */
#include "phone/BCPhoneFrame.h"

#include <algorithm>
#include <cstdio>

#include "core/BCAddressBook.h"
#include "core/BCAddressBookTransfer.h"
#include "core/BCContactList.h"
#include "core/BCSharedIcons.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCRegKey.h"
#include "data/BCUtil.h"
#include "data/BCWindowRegistry.h"
#include "phone/BCPhoneDetailsView.h"
#include "phone/BCPhoneTreeView.h"
#include "platform/afx/AfxFileDialog.h"
#include "platform/dlg/WinMessageBox.h"
#include "platform/res/WinResourceLoad.h"
#include "resources/ids.h"
#include "ui/BCDialog.h"
#include "ui/BCMenuHelp.h"
#include "ui/BCPaneGrid.h"
#include "ui/BCSplitterWnd.h"

namespace {

constexpr char kPlacementName[] = "Phone";
constexpr char kCaption[] = "%s's Address Book";
constexpr int kFrameIcon = 50;
constexpr DWORD kHelpId = 485;
// Without WS_THICKFRAME or a maximize box the owner cannot resize the window, so its size comes
// from the starting rectangle and FitDetails.
constexpr DWORD kFrameStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
// OFN_NOCHANGEDIR keeps the program's working directory where it was after a file has been chosen.
constexpr DWORD kFileDialogFlags = OFN_EXPLORER | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
const RECT kSmallRect{10, 10, 500, 300};
const RECT kLargeRect{10, 10, 625, 360};
const RECT kTreePane{0, 0, 100, 200};
const RECT kDetailsPane{0, 0, 330, 200};
// Limits the growing in FitDetails, which might otherwise go on without end when the window cannot
// reach the wanted size.
constexpr int kFitRounds = 4;

}  // namespace

IMPLEMENT_DYNCREATE(BCPhoneFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(BCPhoneFrame, CFrameWnd)
  ON_WM_CREATE()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_HELPINFO()
  ON_MESSAGE(WM_PHONEBOOK_SET_TREE, OnSetTree)
  ON_MESSAGE(WM_PHONEBOOK_REMOVE_NODE, OnRemoveNode)
  ON_MESSAGE(WM_PHONEBOOK_SHOW_ENTRY, OnShowEntry)
  ON_MESSAGE(WM_PHONEBOOK_TREE_UPDATE, OnTreeUpdate)
  ON_MESSAGE(WM_CLOSE_DIALOG, OnCloseRequest)
  ON_COMMAND(ID_PHONEBOOK_IMPORT, OnImport)
  ON_COMMAND(ID_PHONEBOOK_EXPORT, OnExport)
  ON_COMMAND(ID_PHONEBOOK_CLOSE, OnFileClose)
  ON_COMMAND(ID_PHONEBOOK_NEW_FOLDER, OnNewFolder)
  ON_COMMAND(ID_PHONEBOOK_SORT, OnSort)
END_MESSAGE_MAP()

BCPhoneFrame::BCPhoneFrame() = default;

// Defined here and not in the header, because destroying m_splitter needs the full BCSplitterWnd
// type, which the header only declares.
BCPhoneFrame::~BCPhoneFrame() = default;

int BCPhoneFrame::OnCreate(LPCREATESTRUCT cs) {
  // The base call runs OnCreateClient, so both panes exist once it has succeeded.
  if (CFrameWnd::OnCreate(cs) == -1) return -1;
  char caption[300];
  std::snprintf(caption, sizeof caption, kCaption, g_CurrentOwner ? g_CurrentOwner->GetDisplayName() : "");
  SetWindowText(caption);
  if (HICON icon = GetSharedIcon(kFrameIcon)) {
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  RestorePlacement();
  return 0;
}

// The window grows until the details pane holds the whole of the user
// information pages (their size follows the font and the resolution), with
// the tree beside them at half their width.
void BCPhoneFrame::FitDetails() {
  if (!m_details || !m_details->m_hWnd || !m_splitter) return;
  const SIZE wanted = m_details->InfoSize();
  // Half the pages' width, but at least 100: pages 400 wide give a tree of 200, pages 150 wide
  // give 100.
  const int treeWidth = std::max(static_cast<int>(kTreePane.right), static_cast<int>(wanted.cx / 2));
  for (int round = 0; round < kFitRounds; ++round) {
    // Set before measuring, so the details pane is measured beside a tree of its final width.
    m_splitter->SetPaneSize(0, treeWidth, 0);
    RECT pane{}, window{};
    ::GetClientRect(m_details->m_hWnd, &pane);
    // Only a shortfall counts, so the window never shrinks here. For pages of 400 by 300 in a pane
    // of 330 by 280, the window grows by 70 and 20, and the next round measures again.
    const int dx = std::max(0, static_cast<int>(wanted.cx - pane.right));
    const int dy = std::max(0, static_cast<int>(wanted.cy - pane.bottom));
    GetWindowRect(&window);
    if (!dx && !dy) return;
    SetWindowPos(nullptr, 0, 0, window.right - window.left + dx, window.bottom - window.top + dy,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Lays the panes out anew, so the next round measures the enlarged window.
    RecalcLayout();
  }
}

BOOL BCPhoneFrame::OnCreateClient(LPCREATESTRUCT, CCreateContext*) {
  m_splitter = std::make_unique<BCSplitterWnd>();
  // AFX_IDW_PANE_FIRST is the child that the frame's layout stretches over the client area left
  // free by its bars.
  if (!m_splitter->Create(this, 2, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST)) return FALSE;
  m_splitter->SetOrientation(BCPaneGrid::layoutSideBySide);
  m_tree = new BCPhoneTreeView;
  if (!m_tree->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, kTreePane, m_splitter.get(), kFirstPaneId)) return FALSE;
  m_details = new BCPhoneDetailsView;
  if (!m_details->Create(nullptr, nullptr, AFX_WS_DEFAULT_VIEW, kDetailsPane, m_splitter.get(), kFirstPaneId + 1))
    return FALSE;
  m_splitter->AddPane(m_tree, -1);
  m_splitter->AddPane(m_details, -1);
  m_splitter->SetPaneSize(0, kTreePane.right, 0);
  // The size is known by now, since the view's OnCreate measured the pages during Create; it is 0
  // when they could not be made.
  m_splitter->SetPaneSize(1, m_details->InfoSize().cx, 0);
  SetActiveView(m_details);
  return TRUE;
}

// ---- placement ---------------------------------------------------------------

void BCPhoneFrame::SavePlacement() {
  RECT r{};
  // A minimized window reports a position off the screen, which must not replace the last good
  // one.
  if (IsIconic() || !::GetWindowRect(m_hWnd, &r)) return;
  // The top goes in the upper 16 bits and the left in the lower: top 100 and left 200 give 100 *
  // 65536 + 200 = 6553800. The mask keeps the sign bits of a negative left out of the top.
  DWORD value = (static_cast<DWORD>(r.top) << 16) | (static_cast<DWORD>(r.left) & 0xFFFF);
  RegWriteDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Windows", kPlacementName, value);
}

void BCPhoneFrame::RestorePlacement() {
  DWORD value = 0;
  if (!RegReadDwordAt(HKEY_CURRENT_USER, g_OwnerKeyPath, "Windows", kPlacementName, &value)) return;
  // Both halves unsigned: a negative edge reads back beyond the screen.
  const int left = static_cast<int>(value & 0xFFFF);
  const int top = static_cast<int>(value >> 16);
  // Only the upper bounds need a test, as neither value can be negative. A left edge saved as -8
  // reads back as 65528, so the window stays where it was created.
  if (left < GetSystemMetrics(SM_CXSCREEN) && top < GetSystemMetrics(SM_CYSCREEN))
    SetWindowPos(nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---- the model's messages ------------------------------------------------------

LRESULT BCPhoneFrame::OnSetTree(WPARAM, LPARAM node) {
  // The message carries a node pointer, and the tree's answer goes back to the sender; without a
  // tree it is 0.
  return m_tree ? m_tree->SetTree(reinterpret_cast<BCAddressBookNode*>(node)) : 0;
}

LRESULT BCPhoneFrame::OnRemoveNode(WPARAM, LPARAM node) {
  return m_tree ? m_tree->RemoveNode(reinterpret_cast<BCAddressBookNode*>(node)) : 0;
}

LRESULT BCPhoneFrame::OnTreeUpdate(WPARAM, LPARAM node) {
  return m_tree ? m_tree->UpdateNode(reinterpret_cast<BCAddressBookNode*>(node)) : 0;
}

LRESULT BCPhoneFrame::OnShowEntry(WPARAM, LPARAM record) {
  if (m_details) m_details->ShowEntry(reinterpret_cast<BCContact*>(record));
  return 0;
}

void BCPhoneFrame::ForgetEntry(const BCListItem* record) {
  if (m_details) m_details->ForgetEntry(record);
}

// ---- closing ---------------------------------------------------------------------

void BCPhoneFrame::OnClose() {
  SavePlacement();
  // A registered frame is closed through the owner's registry. Any other posts itself the close
  // request, which OnCloseRequest handles. The base handler is not called, so the window is not
  // destroyed right here.
  if (g_CurrentOwner && g_CurrentOwner->m_windows.FindByKind(WK_ADDRESS_BOOK) == this)
    g_CurrentOwner->m_windows.CloseWindowEntry(this);
  else
    PostMessage(WM_CLOSE_DIALOG);
}

// Goes through OnClose, so the menu command saves the position too.
void BCPhoneFrame::OnFileClose() { SendMessage(WM_CLOSE); }

LRESULT BCPhoneFrame::OnCloseRequest(WPARAM, LPARAM) {
  // The tree can refuse, and then the window stays open with nothing changed.
  if (m_tree && !m_tree->CanCloseBook()) return 0;
  ShowWindow(SW_HIDE);
  if (!m_bookClosed) {
    // Set before DestroyWindow, which runs OnDestroy; that would otherwise close the address book
    // a second time.
    m_bookClosed = true;
    CloseAddressBook();
  }
  DestroyWindow();
  return 0;
}

void BCPhoneFrame::OnDestroy() {
  // Destroyed without the close request (the program ends): the tree is
  // still saved and freed.
  if (!m_bookClosed) {
    m_bookClosed = true;
    // The tree control is emptied while the nodes still exist, since CloseAddressBook frees them.
    if (m_tree && m_tree->m_hWnd) m_tree->GetTreeCtrl().DeleteAllItems();
    CloseAddressBook();
  }
  CFrameWnd::OnDestroy();
}

BOOL BCPhoneFrame::OnHelpInfo(HELPINFO* info) {
  DWORD topic = kHelpId;
  // A menu item with a help topic of its own replaces the window's topic; one without, whose id is
  // 0, keeps it.
  if (info && info->iContextType == HELPINFO_MENUITEM)
    if (DWORD command = GetMenuHelpId(static_cast<UINT>(info->iCtrlId))) topic = command;
  ShowHelpTopic(m_hWnd, topic);
  return TRUE;
}

// ---- commands ----------------------------------------------------------------------

int BCPhoneFrame::ImportFrom(const char* path) {
  if (ImportAddressBook(path)) return 1;
  MessageBoxById(IDS_PHONEBOOK_IMPORT_FAILED, IDS_PHONEBOOK_IMPORT_CAPTION, MB_ICONSTOP, m_hWnd);
  return 0;
}

int BCPhoneFrame::ExportTo(const char* path) {
  if (ExportAddressBook(path)) return 1;
  MessageBoxById(IDS_PHONEBOOK_EXPORT_FAILED, IDS_PHONEBOOK_EXPORT_CAPTION, MB_ICONSTOP, m_hWnd);
  return 0;
}

void BCPhoneFrame::OnImport() {
  CFileDialog dialog(TRUE, nullptr, nullptr, kFileDialogFlags, nullptr, this);
  // A cancelled file dialog does nothing and shows no failure box.
  if (dialog.DoModal() == IDOK) ImportFrom(dialog.GetPathName());
}

void BCPhoneFrame::OnExport() {
  CFileDialog dialog(FALSE, nullptr, nullptr, kFileDialogFlags, nullptr, this);
  if (dialog.DoModal() == IDOK) ExportTo(dialog.GetPathName());
}

void BCPhoneFrame::OnNewFolder() {
  if (m_tree) m_tree->NewFolder();
}

void BCPhoneFrame::OnSort() {
  if (m_tree) m_tree->SortRoot();
}

// ---- opening -------------------------------------------------------------------------

CWnd* OpenAddressBookWindow(BCPtrVector* contacts, int large) {
  if (!contacts) return nullptr;
  // Must come before the frame, which is later sent the tree prepared here; if the frame cannot be
  // made, the folders are freed again.
  PrepareAddressBookTree(*contacts);
  auto* frame = new BCPhoneFrame;
  if (!frame->Create(nullptr, "", kFrameStyle, large ? kLargeRect : kSmallRect, nullptr,
                     MAKEINTRESOURCE(IDR_PHONEBOOK_MENU))) {
    // The frame went with its window.
    FreeAddressBookFolders();
    return nullptr;
  }
  // Done before the window is shown, so the owner does not see it grow step by step.
  frame->FitDetails();
  // Sent and not posted, so the tree is filled before the window appears.
  frame->SendMessage(WM_PHONEBOOK_SET_TREE, 0, reinterpret_cast<LPARAM>(&g_AddressBookTree));
  frame->ShowWindow(SW_SHOW);
  return frame;
}
