/*
 * Keeps the ignore, invisible and visible list tabs in step with their record stores. One base
 * page does the work, and a traits table per list supplies its store, control ids, notices and
 * limits. Records come in from a store through LoadStore or from a user through TakeUser, and
 * leave through RemoveRecord. A row owns its record while the store's index entry may point at the
 * same object, so deleting the record means clearing that pointer too. Modal sub-dialogs let other
 * messages in, so handles and records are checked again after them.
 */
#include "account/BCSecurityListPages.h"

#include <memory>
#include <set>

#include "account/BCDirectoryMessages.h"
#include "account/BCDirectorySearchDialog.h"
#include "core/BCContactList.h"
#include "core/BCOutbox.h"
#include "core/BCOwners.h"
#include "core/BCRequests.h"
#include "core/seams/BCAccountSeam.h"
#include "core/seams/BCMessagingLaunchers.h"
#include "core/seams/BCMessagingSeam.h"
#include "core/seams/BCSeamTable.h"
#include "core/seams/BCUiDialogsSeam.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "data/BCOwnerStores.h"
#include "data/BCPrefs.h"
#include "platform/ctl/WinListView.h"
#include "platform/ctl/WinNotify.h"
#include "resources/ids.h"
#include "ui/BCPopupMenus.h"

namespace {

// Notices for the traits' ownNotice, shown when the user to be listed has the owner's own number.
constexpr int kNoticeOwnIgnore = 26;
constexpr int kNoticeOwnInvisible = 29;
constexpr int kNoticeOwnVisible = 32;

// The stores are keyed by signed 32-bit values, so a large number turns negative: 3000000000
// becomes -1294967296. Saving, looking up and removing must all use this same conversion to meet
// the same entry.
std::int32_t Key(DWORD number) { return static_cast<std::int32_t>(number); }

bool IsOwnNumber(DWORD number) { return g_CurrentOwner && g_CurrentOwner->m_number == number; }

// A modal window made elsewhere, run with the slot pointing at it.
int RunModal(CWnd* made, UINT templateId, CWnd** slot, const char* what) {
  // A window that cannot be run is deleted here; deleting null is harmless, so a failed maker
  // needs no case of its own. Once runModal has been given the window, this function does not
  // touch it again.
  auto* runModal = UiDialogOps().RunModal;
  if (!made || !runModal) {
    delete made;
    return least::Say(0, "%s not opened", what);
  }
  // While the window runs, code called from its message loop reaches it through the slot, as
  // NoticeParent and RemoveRecord do with m_subDialog. It is cleared afterwards so that no one
  // uses a finished window.
  if (slot) *slot = made;
  const int answer = runModal(made, templateId);
  if (slot) *slot = nullptr;
  return answer;
}

}  // namespace

// ---- the list page --------------------------------------------------------

BEGIN_MESSAGE_MAP(BCSecurityListPage, BCDialogPage)
  ON_COMMAND(ID_CONTACT_DETAILS, OnUserInfo)
  ON_MESSAGE(WM_MEASUREITEM, OnMeasureItem)
  ON_MESSAGE(WM_SECURITY_LIST_ADD, OnListAdd)
  ON_MESSAGE(WM_SECURITY_LIST_REMOVE, OnListRemove)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

BCSecurityListPage::BCSecurityListPage(BCContact* owner, UINT templateId, DWORD helpId,
                                       const BCSecurityListTraits& traits)
    : BCDialogPage(owner, templateId, helpId), m_traits(traits) {}

BCSecurityListPage::~BCSecurityListPage() = default;

// The list control must be subclassed and have its columns before LoadStore adds rows to it.
// Nothing is selected yet, so the remove button starts disabled.
BOOL BCSecurityListPage::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.SubclassDlgItem(m_traits.listId, this);
  m_list.InsertColumns();
  LoadStore();
  ::EnableWindow(::GetDlgItem(m_hWnd, m_traits.removeId), FALSE);
  return TRUE;
}

// Reads each stored record that is not yet in memory and hands it to the list. A store that is
// closed or cannot be read leaves the list empty.
void BCSecurityListPage::LoadStore() {
  BCRecordStore& store = *m_traits.store;
  if (!store.IsOpen() || !store.BeginRead()) return;
  BCRecordIndex& index = store.GetIndex();
  for (BCIndexEntry* e = index.GetFirst(); e && e != index.GetSentinel(); e = e->GetNext()) {
    // Entries with key -1 are passed over, and so are those that already hold an object, which
    // therefore get no row here.
    if (e->GetKey() == -1 || e->GetObject()) continue;
    auto record = std::make_unique<BCContact>();
    // One record that fails to load ends the loop, but EndRead below still closes the read.
    if (!store.LoadObject(e, record.get())) break;
    // A negative row means the list did not take the record. The unique_ptr then deletes it, so
    // the entry must not go on pointing at it.
    if (m_list.AddContact(record.get()) < 0) {
      e->m_object = nullptr;
      continue;
    }
    // The list owns the record from here on.
    record.release();
  }
  store.EndRead();
}

// Additions and removals are passed to the store as they happen, in TakeUser and RemoveRecord, so
// there is nothing to collect from the rows here.
LRESULT BCSecurityListPage::CommitPage() {
  SaveOwnerPart(PART_NAME);
  return 1;
}

// The store's entries forget the records the list is about to delete.
void BCSecurityListPage::OnDestroy() {
  // The rows' records are gathered first so that entries pointing at other objects keep them. The
  // pointers have to be cleared before the list window is destroyed, since its records go with it.
  std::set<const BCSerializable*> mine;
  if (m_list.m_hWnd)
    for (int row = 0, n = m_list.GetItemCount(); row < n; ++row)
      mine.insert(reinterpret_cast<BCContact*>(m_list.GetItemData(row)));
  BCRecordIndex& index = m_traits.store->GetIndex();
  for (BCIndexEntry* e = index.GetFirst(); e; e = e->GetNext())
    if (mine.count(e->GetObject())) e->m_object = nullptr;
  if (m_list.m_hWnd) m_list.DestroyWindow();
  CDialog::OnDestroy();
}

// An owner-drawn list view asks its parent for the row height, so the page answers for the list.
// Other control types get FALSE.
LRESULT BCSecurityListPage::OnMeasureItem(WPARAM, LPARAM item) {
  auto* measure = reinterpret_cast<LPMEASUREITEMSTRUCT>(item);
  if (measure->CtlType != ODT_LISTVIEW) return FALSE;
  MeasureTextItemHeight(&m_list, measure);
  return TRUE;
}

void BCSecurityListPage::OnRowChanged(NMHDR*, LRESULT* result) {
  *result = 0;
  ::EnableWindow(::GetDlgItem(m_hWnd, m_traits.removeId), m_list.GetSelectedContact() ? TRUE : FALSE);
}

void BCSecurityListPage::OnRowRightClick(NMHDR*, LRESULT* result) {
  *result = 0;
  // The menu is for the selected contact, not for whatever lies under the pointer; without a
  // selection none is shown.
  BCContact* chosen = m_list.GetSelectedContact();
  if (!chosen) return;
  POINT at{};
  ::GetCursorPos(&at);
  if (m_traits.copyKind == KIND_IGNORE_COPY)
    ShowIgnoreListMenu(this, at.x, at.y, chosen->m_number, 0);
  else if (m_traits.copyKind == KIND_INVISIBLE_COPY)
    ShowInvisibleListMenu(this, at.x, at.y, chosen->m_number, 0);
  else
    ShowVisibleListMenu(this, at.x, at.y, chosen->m_number, 0);
}

// The list's header tells of changed widths; with full-window dragging
// also while a divider moves.
BOOL BCSecurityListPage::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // The list window may not exist yet when early notifications arrive, hence the test of its
  // handle.
  if (message == WM_NOTIFY && lParam && m_list.m_hWnd) {
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    BOOL full = FALSE;
    // The system setting is queried for HDN_TRACK alone, because the other two codes count whether
    // or not full-window dragging is on.
    const bool tracking = header->code == HDN_TRACK && SystemParametersInfo(SPI_GETDRAGFULLWINDOWS, 0, &full, 0) && full;
    // Comparing the header's parent with the list keeps out headers of other controls.
    if ((header->code == HDN_ENDTRACK || header->code == HDN_DIVIDERDBLCLICK || tracking) &&
        ::GetParent(header->hwndFrom) == m_list.m_hWnd) {
      LRESULT ignored = 0;
      m_list.OnItemNotify(header, &ignored);
    }
  }
  // The notification still goes on to the base class, so passing it to the list takes nothing away
  // from the message map.
  return BCDialogPage::OnWndMsg(message, wParam, lParam, result);
}

// The page may be destroyed while the sub-dialog runs, so its saved handle is tested before
// AfterSubDialog uses any member.
void BCSecurityListPage::RunSubDialog(CWnd* made, UINT templateId, const char* what) {
  HWND self = m_hWnd;
  RunModal(made, templateId, &m_subDialog, what);
  if (::IsWindow(self)) AfterSubDialog();
}

// A close that was asked for during the sub-dialog is carried out now. It is posted, not sent, so
// that the calls still on the stack return before the dialog handles it.
void BCSecurityListPage::AfterSubDialog() {
  if (m_closing) {
    if (CWnd* dialog = GetParent()) dialog->PostMessage(WM_CLOSE_DIALOG);
    return;
  }
  InvalidateRect(m_hWnd, nullptr, TRUE);
}

// The search mode tells the search window which list it serves: 1 for ignore, 2 for invisible, 3
// for visible.
void BCSecurityListPage::OnAdd() {
  auto* search = new BCDirectorySearchDialog(this);
  search->m_listAddMode = 1;
  search->m_listKind = m_traits.searchMode;
  RunSubDialog(search, IDD_DIRECTORY_SEARCH, "directory search");
}

void BCSecurityListPage::OnUserInfo() {
  BCContact* chosen = m_list.GetSelectedContact();
  if (!chosen) return;
  auto* make = AccountOps().MakeUserInfoDialog;
  // Marks the record the details window is showing, so that RemoveRecord puts off deleting it
  // while that window is open.
  m_infoRecord = chosen;
  HWND self = m_hWnd;
  RunModal(make ? make(chosen, 1) : nullptr, IDD_USER_INFO, &m_subDialog, "user details");
  if (!::IsWindow(self)) return;
  // This must be cleared before the removal below, or RemoveRecord would take the record as still
  // shown and put it off again.
  m_infoRecord = nullptr;
  // Only now may a removal asked for meanwhile delete the record.
  if (DWORD number = std::exchange(m_removeAfterInfo, 0))
    if (BCContact* record = m_list.FindContact(number)) RemoveRecord(record, m_removeTellsServer);
  AfterSubDialog();
}

void BCSecurityListPage::OnRemove() {
  if (BCContact* chosen = m_list.GetSelectedContact()) RemoveRecord(chosen, true);
}

// Takes the record out of the list, the store and, for lists the server knows, the server's list,
// then deletes it. The pointer is dead for the caller afterwards, except when the removal was put
// off.
void BCSecurityListPage::RemoveRecord(BCContact* record, bool tellServer) {
  // The number is remembered instead of the pointer, and the details window is told to close.
  // OnUserInfo finishes the removal once its modal call returns.
  if (record == m_infoRecord) {
    m_removeAfterInfo = record->m_number;
    m_removeTellsServer = tellServer;
    if (m_subDialog) m_subDialog->SendMessage(WM_CLOSE_DIALOG);
    return;
  }
  const DWORD number = record->m_number;
  // The record has to outlive this call: the store lookup and the notice below still use it, and
  // it is deleted at the end.
  m_list.RemoveContact(record);
  BCRecordStore& store = *m_traits.store;
  // If the store cannot remove it by object, the entry is removed by its key, as for an entry that
  // holds no object.
  if (!store.Remove(record, Key(number), 1)) store.RemoveKey(Key(number));
  if (m_traits.removedNotice) ShowContactNotice(record, m_traits.removedNotice, 1, m_hWnd, nullptr);
  // The last argument is 0 for taking off and 1 for adding, as in TakeUser. A listByte of 0, as on
  // the ignore list, sends nothing.
  if (m_traits.listByte && tellServer) RequestVisibilityChange(number, m_traits.listByte, 0);
  delete record;
  ::EnableWindow(::GetDlgItem(m_hWnd, m_traits.removeId), m_list.GetSelectedContact() ? TRUE : FALSE);
}

// Takes over the record passed in lParam. If the list refuses it, each index entry pointing at it
// is cleared before it is deleted; a null record is ignored.
LRESULT BCSecurityListPage::OnListAdd(WPARAM, LPARAM record) {
  auto* taken = reinterpret_cast<BCContact*>(record);
  if (taken && m_list.AddContact(taken) < 0) {
    BCRecordIndex& index = m_traits.store->GetIndex();
    for (BCIndexEntry* e = index.GetFirst(); e; e = e->GetNext())
      if (e->GetObject() == taken) e->m_object = nullptr;
    delete taken;
  }
  return 0;
}

// The number travels in wParam; one that has no row is ignored.
LRESULT BCSecurityListPage::OnListRemove(WPARAM number, LPARAM) {
  if (BCContact* record = m_list.FindContact(static_cast<DWORD>(number))) RemoveRecord(record, true);
  return 0;
}

// With a sub-dialog open, notices belong to it, because the page lies beneath a modal window.
HWND BCSecurityListPage::NoticeParent() const { return m_subDialog && m_subDialog->m_hWnd ? m_subDialog->m_hWnd : m_hWnd; }

// Reaching the limit is enough to refuse: one below kSecurityListLimit still passes, and that
// addition fills the list. Lists without a limit text, such as the ignore list, have no limit.
bool BCSecurityListPage::OverLimit() const {
  if (!m_traits.limitText || !g_CurrentOwner) return false;
  const int held = m_traits.copyKind == KIND_INVISIBLE_COPY ? g_CurrentOwner->CountInvisibleList(0)
                                                             : g_CurrentOwner->CountVisibleList(0);
  if (held < kSecurityListLimit) return false;
  MessageBoxById(static_cast<int>(m_traits.limitText), static_cast<int>(m_traits.limitCaption), MB_OK | MB_ICONSTOP);
  return true;
}

// An answer of 1 alone is consent; cancelling or closing the window leaves the user unlisted.
bool BCSecurityListPage::Confirm(BCContact* user, CWnd** slot) {
  auto* make = MessagingOps().MakeConfirmRemoveDialog;
  CWnd* made = make ? make(user, static_cast<int>(m_traits.confirmCaption), static_cast<int>(m_traits.confirmText), 0,
                           WK_SECURITY, 0)
                    : nullptr;
  return RunModal(made, IDD_CONFIRM, slot, "confirmation") == 1;
}

// Returns 1 when the user was listed and 0 when refused. The cheap refusals come first (list full,
// own number, already stored), so the question about moving a contact is asked only when the move
// could go ahead.
int BCSecurityListPage::TakeUser(BCContact* user, HWND parent, CWnd** slot, bool tellServer) {
  const DWORD number = user->m_number;
  if (OverLimit()) return 0;
  if (IsOwnNumber(number)) {
    ShowContactNotice(user, m_traits.ownNotice, 1, parent, slot);
    return 0;
  }
  BCRecordStore& store = *m_traits.store;
  if (store.HasKey(Key(number))) {
    ShowContactNotice(user, m_traits.alreadyNotice, 1, parent, slot);
    return 0;
  }
  HWND self = m_hWnd;
  BCContact* listed = FindListedContact(number);
  if (listed && !Confirm(user, slot)) return 0;
  // The page may have been destroyed while the question was open, and everything below uses its
  // members.
  if (!::IsWindow(self)) return 0;
  // The list gets a copy of its own, marked with this list's kind, because the record passed in
  // belongs to the caller.
  auto copy = std::make_unique<BCContact>(*user);
  copy->SetListKind(m_traits.copyKind);
  BCIndexEntry* entry = store.Save(1, Key(number), copy.get());
  // The contact is looked up again, since it may have been removed while the question was open and
  // the earlier pointer would be stale.
  if (listed && (listed = FindListedContact(number))) DropListedContact(listed);
  if (m_list.AddContact(copy.get()) >= 0) {
    copy.release();
  } else if (entry) {
    // The list did not take the copy, which is deleted on return, so the entry lets go of it. The
    // saved record itself is not removed from the store.
    entry->m_object = nullptr;
  }
  if (m_traits.listByte && tellServer) RequestVisibilityChange(number, m_traits.listByte, 1);
  ShowContactNotice(user, m_traits.addedNotice, 1, parent, slot);
  return 1;
}

// The second parameter is the address of the sender's window pointer, through which notices can be
// reached while they show. A null record lists nobody, and the answer is 0 either way.
LRESULT BCSecurityListPage::OnFound(WPARAM record, LPARAM slot) {
  auto* user = reinterpret_cast<BCContact*>(record);
  auto** held = reinterpret_cast<CWnd**>(slot);
  if (user) TakeUser(user, NoticeParent(), held, true);
  // The notices shown meanwhile are gone: the sender must not keep them.
  if (held) *held = nullptr;
  return 0;
}

// Works as a toggle: a contact with a row is taken off, one without is added. Both calls pass
// false, so this page sends the server no request of its own. A number that is in the store but
// has no row gets the notice that it is already listed.
LRESULT BCSecurityListPage::OnContact(WPARAM contact, LPARAM) {
  auto* user = reinterpret_cast<BCContact*>(contact);
  if (!user) return 0;
  if (IsOwnNumber(user->m_number)) {
    ShowContactNotice(user, m_traits.ownNotice, 1, m_hWnd, nullptr);
  } else if (BCContact* row = m_list.FindContact(user->m_number)) {
    RemoveRecord(row, false);
  } else if (!m_traits.store->HasKey(Key(user->m_number))) {
    TakeUser(user, m_hWnd, nullptr, false);
  } else {
    ShowContactNotice(user, m_traits.alreadyNotice, 1, m_hWnd, nullptr);
  }
  return 0;
}

// ---- the ignore list -----------------------------------------------------------------

namespace {

// The zeros switch steps off: with no listByte the server is not asked, with no removedNotice a
// removal is silent, and with no limit texts OverLimit lets everyone through.
const BCSecurityListTraits kIgnoreTraits{&g_IgnoreStore,       IDC_IGNORE_USERS,      IDC_IGNORE_REMOVE,
                                         KIND_IGNORE_COPY,     1,                     ID_TAKE_OFF_IGNORE_LIST,
                                         IDS_IGNORE_MOVE_CAPTION, IDS_IGNORE_MOVE,    0,
                                         NOTICE_IGNORED,       NOTICE_ALREADY_IGNORED, kNoticeOwnIgnore,
                                         0,                    0,                     0};
// Here listByte is 1 and on the visible list it is 2; RequestVisibilityChange uses it to tell the
// two apart.
const BCSecurityListTraits kInvisibleTraits{&g_InvisibleStore,          IDC_INVISIBLE_USERS,
                                            IDC_INVISIBLE_REMOVE,       KIND_INVISIBLE_COPY,
                                            2,                          ID_TAKE_OFF_INVISIBLE_LIST,
                                            IDS_INVISIBLE_MOVE_CAPTION, IDS_INVISIBLE_MOVE,
                                            1,                          NOTICE_INVISIBLE_ADDED,
                                            NOTICE_ALREADY_INVISIBLE,   kNoticeOwnInvisible,
                                            NOTICE_INVISIBLE_REMOVED,   61302,
                                            61737};
const BCSecurityListTraits kVisibleTraits{&g_VisibleStore,          IDC_VISIBLE_USERS,  IDC_VISIBLE_REMOVE,
                                          KIND_VISIBLE_COPY,        3,                  ID_TAKE_OFF_VISIBLE_LIST,
                                          IDS_VISIBLE_MOVE_CAPTION, IDS_VISIBLE_MOVE,   2,
                                          NOTICE_VISIBLE_ADDED,     NOTICE_ALREADY_VISIBLE, kNoticeOwnVisible,
                                          NOTICE_VISIBLE_REMOVED,   61303,              61738};

}  // namespace

// The remove button and the menu's take-off command both lead to OnRemove. Message maps are fixed
// tables, so the ids are given as macro arguments and must match those in the page's traits.
#define ZEL_SECURITY_LIST_ENTRIES(list, add, remove, command)   \
  ON_COMMAND(add, OnAdd)                                        \
  ON_COMMAND(remove, OnRemove)                                  \
  ON_COMMAND(command, OnRemove)                                 \
  ON_NOTIFY(LVN_ITEMCHANGED, list, OnRowChanged)                \
  ON_NOTIFY(NM_RCLICK, list, OnRowRightClick)

BEGIN_MESSAGE_MAP(BCIgnoreListPage, BCSecurityListPage)
  ZEL_SECURITY_LIST_ENTRIES(IDC_IGNORE_USERS, IDC_IGNORE_ADD, IDC_IGNORE_REMOVE, ID_TAKE_OFF_IGNORE_LIST)
  ON_COMMAND(IDC_IGNORE_ONLY_LISTED, OnOnlyListedClicked)
  ON_CONTROL(CBN_SELCHANGE, IDC_IGNORE_SCOPE, OnScopeChanged)
  ON_MESSAGE(WM_IGNORE_LIST_ADD_FOUND, OnFound)
END_MESSAGE_MAP()

BCIgnoreListPage::BCIgnoreListPage(BCContact* owner)
    : BCSecurityListPage(owner, IDD_IGNORE_LIST, 222, kIgnoreTraits) {}

// The scope box relies on the order of the two strings: index 0 is users not on the list, index 1
// is all users. Giving the box a sorting style would swap them and reverse the saved meaning.
BOOL BCIgnoreListPage::OnInitDialog() {
  BCSecurityListPage::OnInitDialog();
  ::SendDlgItemMessage(m_hWnd, IDC_IGNORE_SCOPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Users not on my Contact List"));
  ::SendDlgItemMessage(m_hWnd, IDC_IGNORE_SCOPE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("All Users"));
  if (BCOwner* owner = g_CurrentOwner) {
    CheckDlgButton(IDC_IGNORE_ONLY_LISTED, owner->m_acceptOnlyFromList ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_IGNORE_PAGER, owner->m_refusePager ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_IGNORE_MAIL, owner->m_refuseEmailNotices ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_IGNORE_MULTI, owner->m_refuseMultiRecipient ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(IDC_IGNORE_SECURE, owner->m_allowSecureClientsOnly ? BST_CHECKED : BST_UNCHECKED);
    ::SendDlgItemMessage(m_hWnd, IDC_IGNORE_SCOPE, CB_SETCURSEL, owner->m_refusalScope ? 1 : 0, 0);
  }
  return TRUE;
}

// Filling the page in OnInitDialog does not set this mark, because CheckDlgButton and CB_SETCURSEL
// send no click or selection notification.
void BCIgnoreListPage::OnOnlyListedClicked() { m_optionChanged = 1; }
void BCIgnoreListPage::OnScopeChanged() { m_optionChanged = 1; }

// Asks for confirmation when the box is checked and either it or the scope was touched since the
// last commit. Cancel answers 0, which stops the save, and the mark stays set, so the next Save
// asks again.
LRESULT BCIgnoreListPage::QueryPage() {
  if (m_optionChanged && IsDlgButtonChecked(IDC_IGNORE_ONLY_LISTED) == BST_CHECKED &&
      MessageBoxById(IDS_ONLY_LISTED, IDS_ONLY_LISTED_CAPTION, MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
    return 0;
  return 1;
}

LRESULT BCIgnoreListPage::CommitPage() {
  m_optionChanged = 0;
  if (BCOwner* owner = g_CurrentOwner) {
    auto checked = [this](int id) { return IsDlgButtonChecked(id) == BST_CHECKED ? 1 : 0; };
    owner->m_acceptOnlyFromList = checked(IDC_IGNORE_ONLY_LISTED);
    owner->m_refusePager = checked(IDC_IGNORE_PAGER);
    owner->m_refuseEmailNotices = checked(IDC_IGNORE_MAIL);
    owner->m_refuseMultiRecipient = checked(IDC_IGNORE_MULTI);
    // Comparing with 1 also turns CB_ERR (-1, nothing selected) into 0, the narrower scope.
    owner->m_refusalScope = static_cast<int>(::SendDlgItemMessage(m_hWnd, IDC_IGNORE_SCOPE, CB_GETCURSEL, 0, 0)) == 1;
    owner->m_allowSecureClientsOnly = checked(IDC_IGNORE_SECURE);
    // The global copy must follow the owner's setting, or code reading it would keep the old
    // value.
    g_AllowSecureClientsOnly = owner->m_allowSecureClientsOnly;
  }
  SaveOwnerPart(PART_NAME);
  SaveOwnerPart(PART_ALL_PREFS);
  return 1;
}

// A listed contact moved to the ignore list leaves the contact list for good.
void BCIgnoreListPage::DropListedContact(BCContact* listed) {
  // This comes first because it needs the contact, which the next line deletes.
  DropDirectSendLaterEvents(listed);
  DeleteContact(listed, 1, 0);
}

// ---- the invisible and visible lists ---------------------------------------------------

BEGIN_MESSAGE_MAP(BCInvisibleListPage, BCSecurityListPage)
  ZEL_SECURITY_LIST_ENTRIES(IDC_INVISIBLE_USERS, IDC_INVISIBLE_ADD, IDC_INVISIBLE_REMOVE, ID_TAKE_OFF_INVISIBLE_LIST)
  ON_MESSAGE(WM_INVISIBLE_LIST_ADD_FOUND, OnFound)
  ON_MESSAGE(WM_INVISIBLE_LIST_ADD_CONTACT, OnContact)
END_MESSAGE_MAP()

BCInvisibleListPage::BCInvisibleListPage(BCContact* owner)
    : BCSecurityListPage(owner, IDD_INVISIBLE_LIST, 253, kInvisibleTraits) {}

// Like the invisible page, this one maps OnContact and so can toggle a contact directly; the
// ignore page has no such entry.
BEGIN_MESSAGE_MAP(BCVisibleListPage, BCSecurityListPage)
  ZEL_SECURITY_LIST_ENTRIES(IDC_VISIBLE_USERS, IDC_VISIBLE_ADD, IDC_VISIBLE_REMOVE, ID_TAKE_OFF_VISIBLE_LIST)
  ON_MESSAGE(WM_VISIBLE_LIST_ADD_FOUND, OnFound)
  ON_MESSAGE(WM_VISIBLE_LIST_ADD_CONTACT, OnContact)
END_MESSAGE_MAP()

BCVisibleListPage::BCVisibleListPage(BCContact* owner)
    : BCSecurityListPage(owner, IDD_VISIBLE_LIST, 256, kVisibleTraits) {}
