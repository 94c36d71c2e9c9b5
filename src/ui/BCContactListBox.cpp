/*
 * Turns the mouse, key and drag events of a contact list into selection, menus and default
 * actions. A press first selects through the list box, then runs the whole drag, and only
 * afterwards arms a short timer for the row menu or opens the menu button's choice; a double click
 * disarms that timer and opens the contact instead. Drag positions come back through the drop
 * target into HoverUser, DropUser and FindDropTarget, which use the list's selection as their
 * highlight. Some handlers go by the real pointer and not the message's point, so keyboard
 * commands move the pointer before posting mouse messages.
 */
#include "ui/BCContactListBox.h"

#include "core/BCEventQueues.h"
#include "core/BCNotify.h"
#include "core/BCOwners.h"
#include "core/seams/BCIntegrationSeam.h"
#include "core/seams/BCUiLaunchers.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCOwner.h"
#include "data/BCUtil.h"
#include "platform/ctl/WinControls.h"
#include "platform/kernel/WinClock.h"
#include "platform/wm/WinWindowManager.h"
#include "resources/ids.h"
#include "ui/BCContactDragDrop.h"
#include "ui/BCContactPainter.h"

namespace {

// Keys the platform headers do not name.
constexpr UINT kKeyApps = 0x5D;
constexpr UINT kKeyF2 = 0x71;
constexpr UINT kKeyF10 = 0x79;
// A bit of the owner's m_allOptions, tested by CompareItem.
constexpr int kUnreadFirstOption = 0x08;
constexpr int kNoviceHintAfter = 40;
constexpr DWORD kClickMenuMinimum = 50;
constexpr UINT kClickMenuDelay = 100;
constexpr UINT kClickMenuDelayUnread = 200;

BCRowMenuOpener g_rowMenuOpener = nullptr;

// The cast is unchecked, so callers first make sure that the item is a contact.
BCContact* ContactOf(BCListItem* item) { return static_cast<BCContact*>(item); }

}  // namespace

// Returns the opener it replaces so that a caller can put it back. With null no menu opens, but
// ShowRowMenu still selects the row and counts.
BCRowMenuOpener SetRowMenuOpener(BCRowMenuOpener opener) {
  BCRowMenuOpener previous = g_rowMenuOpener;
  g_rowMenuOpener = opener;
  return previous;
}

BEGIN_MESSAGE_MAP(BCContactListBox, BCUserListBox)
  ON_WM_CREATE()
  ON_WM_TIMER()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONUP()
  ON_MESSAGE(WM_SYSKEYDOWN, OnSysKeyDown)
END_MESSAGE_MAP()

BCContactListBox::BCContactListBox(int listKind) : BCUserListBox(0), m_listKind(listKind) {}

int BCContactListBox::OnCreate(LPCREATESTRUCT cs) {
  const int created = BCUserListBox::OnCreate(cs);
  if (created != -1) {
    m_dropTarget = std::make_unique<BCListDropTarget>();
    m_dropTarget->Register(this);
  }
  return created;
}

// DoDragDrop returns only when the drag is over, so the source can live on the stack and
// m_dragging in OnLButtonDown spans the whole drag.
void BCContactListBox::OfferDrag(BCContact* contact) {
  BCContactDataSource source(this);
  source.Offer(contact);
  source.DoDragDrop(DROPEFFECT_COPY);
  source.Empty();
}

HWND BCContactListBox::NotifyWindow() const { return m_notifyWindow ? m_notifyWindow : ::GetParent(m_hWnd); }

void BCContactListBox::PostClearOtherSelection() const {
  ::PostMessage(NotifyWindow(), WM_CLEAR_OTHER_SELECTION, static_cast<WPARAM>(m_listKind), 0);
}

bool BCContactListBox::MenuLeftClick() { return g_CurrentOwner && g_CurrentOwner->m_menuLeftClick; }

int BCContactListBox::RowAt(POINT screen, BOOL autoScroll) const {
  if (!GetCount()) return -1;
  return LBItemFromPt(m_hWnd, screen, autoScroll);
}

int BCContactListBox::RowUnderPointer() const {
  POINT screen{};
  GetCursorPos(&screen);
  return RowAt(screen, FALSE);
}

void BCContactListBox::DrawItem(LPDRAWITEMSTRUCT item) {
  if (item->itemID != static_cast<UINT>(-1)) DrawContactItem(item->hDC, item);
}

int BCContactListBox::CompareItem(LPCOMPAREITEMSTRUCT item) {
  const auto* first = reinterpret_cast<const BCRowEntry*>(item->itemData1);
  const auto* second = reinterpret_cast<const BCRowEntry*>(item->itemData2);
  if (int order = CompareGroupAndKind(first, second)) return order;
  // Unread events matter only between two contacts that tie on group and kind; when neither has
  // any, the names decide.
  if (g_CurrentOwner && (g_CurrentOwner->m_allOptions & kUnreadFirstOption) && IsUserItem(first->item) &&
      IsUserItem(second->item)) {
    const bool a = ContactOf(first->item)->HasUnreadEvents();
    const bool b = ContactOf(second->item)->HasUnreadEvents();
    if (a != b) return a ? -1 : 1;
    if (a) return 1;
  }
  return CompareNames(first, second);
}

int BCContactListBox::SelectRecord(BCListItem* record) {
  if (!BCUserListBox::SelectRecord(record)) return 0;
  PostClearOtherSelection();
  return 1;
}

void BCContactListBox::OpenRow(int row) {
  if (!IsUserRow(row)) return;
  SetCurSel(row);
  OpenContactAction(ContactOf(ItemAt(row)));
}

// The pointer itself is moved because OnLButtonDblClk and ShowRowMenu look up the row under it and
// ignore the message's point. A row from 0 to 200 across with its top at 40 gives the point (100,
// 42).
void BCContactListBox::PostAtRow(int row, UINT message, WPARAM wParam) {
  RECT r{};
  GetItemRect(row, &r);
  POINT at{(r.left + r.right) / 2, r.top + 2};
  POINT screen = at;
  ::ClientToScreen(m_hWnd, &screen);
  SetCursorPos(screen.x, screen.y);
  PostMessage(message, wParam, MAKELPARAM(at.x, at.y));
}

int BCContactListBox::VKeyToItem(UINT key, UINT caret) {
  const int row = static_cast<int>(caret);
  if (m_listKind != kOwnerListKind && IsUserRow(row)) {
    switch (key) {
      case VK_RETURN: PostAtRow(row, WM_LBUTTONDBLCLK, 0); return -1;
      case kKeyApps:
        if (MenuLeftClick()) {
          PostAtRow(row, WM_LBUTTONUP, MK_SHIFT);
          OpenMenuButtonChoice(0);
        } else {
          PostAtRow(row, WM_RBUTTONUP, MK_SHIFT);
        }
        return -1;
      case VK_DELETE: ::SendMessage(NotifyWindow(), WM_COMMAND, ID_CONTACT_DELETE, 0); return -1;
      case kKeyF2: ::SendMessage(NotifyWindow(), WM_COMMAND, ID_CONTACT_RENAME, 0); return -1;
      default: break;
    }
  }
  // For the "All" list the code below picks the row itself, so that the arrows, Home and End skip
  // headings and buttons. With contacts at rows 1 and 3 and headings at 0 and 2, Down from 1 goes
  // to 3 and Home to 1; with no contact that way the selection stays. The answer -2 keeps the list
  // box from moving it again.
  if (m_listKind != kAllListKind) return BCUserListBox::VKeyToItem(key, caret);
  int target = -1;
  const int count = GetCount();
  switch (key) {
    case VK_HOME:
      for (int i = 0; i < count && target < 0; ++i) target = IsUserRow(i) ? i : -1;
      break;
    case VK_END:
      for (int i = count - 1; i >= 0 && target < 0; --i) target = IsUserRow(i) ? i : -1;
      break;
    case VK_UP:
      for (int i = row - 1; i >= 0 && target < 0; --i) target = IsUserRow(i) ? i : -1;
      break;
    case VK_DOWN:
      for (int i = row + 1; i < count && target < 0; ++i) target = IsUserRow(i) ? i : -1;
      break;
    default: break;
  }
  if (target >= 0) {
    SetCurSel(target);
    PostClearOtherSelection();
  }
  return -2;
}

void BCContactListBox::OnLButtonDown(UINT, CPoint point) {
  POINT screen{point.x, point.y};
  ::ClientToScreen(m_hWnd, &screen);
  BCListItem* item = ItemAt(RowAt(screen, FALSE));
  // Leaving before Default keeps a heading from being selected. A button row does get Default, and
  // OnLButtonUp acts on it.
  if (!item || item->m_tag == TAG_SEPR) return;
  Default();
  if (item->m_tag != TAG_USER) return;
  BCContact* contact = GetSelectedContact();
  if (!contact) return;
  PostClearOtherSelection();
  m_draggedNumber = contact->m_number;
  // HoverUser refuses contacts unless this is set, so a contact can be moved only within the list
  // it was dragged from.
  m_dragging = 1;
  OfferDrag(contact);
  m_dragging = 0;
  if (MenuLeftClick()) {
    m_clickX = point.x;
    m_clickY = point.y;
    m_clickTick = GetTickCount();
    m_clickPending = 1;
    // The menu waits so that a double click can cancel it: 200 ms when the contact has an unread
    // event, otherwise 100 ms.
    SetTimer(kClickMenuTimerId, contact->GetFirstUnreadEvent() ? kClickMenuDelayUnread : kClickMenuDelay);
  } else {
    SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
    OpenMenuButtonChoice(0);
  }
}

void BCContactListBox::OnTimer(UINT_PTR id) {
  // A tick that comes less than 50 ms after the click leaves the timer running for the next one.
  // The timer is stopped before the menu opens, so that it cannot open a second one meanwhile.
  if (id == kClickMenuTimerId && m_clickPending && GetTickCount() - m_clickTick >= kClickMenuMinimum) {
    KillTimer(kClickMenuTimerId);
    m_clickPending = 0;
    ShowRowMenu();
  }
  BCUserListBox::OnTimer(id);
}

void BCContactListBox::OnLButtonDblClk(UINT, CPoint) {
  m_clickPending = 0;
  KillTimer(kClickMenuTimerId);
  const int row = RowUnderPointer();
  if (!IsUserRow(row)) {
    Default();
    return;
  }
  SetCurSel(row);
  OpenContactAction(ContactOf(ItemAt(row)));
}

void BCContactListBox::OnLButtonUp(UINT, CPoint) {
  Default();
  BCListItem* item = ItemAt(GetCurSel());
  if (!item || item->m_tag != TAG_BUTT) return;
  auto* button = static_cast<BCButtonItem*>(item);
  if (button->m_callback) button->m_callback();
  // Clearing the selection lets the button be drawn raised again, since the painter shows a
  // selected button as pressed.
  SetCurSel(-1);
}

void BCContactListBox::OnRButtonUp(UINT, CPoint) {
  Default();
  // With the left-click option on, the two mouse buttons swap what they open.
  if (MenuLeftClick()) {
    OpenMenuButtonChoice(0);
  } else {
    ShowRowMenu();
  }
}

int BCContactListBox::ShowRowMenu() {
  POINT screen{};
  GetCursorPos(&screen);
  const int row = RowAt(screen, FALSE);
  if (!IsUserRow(row)) return -1;
  SetCurSel(row);
  BCContact* contact = ContactOf(ItemAt(row));
  BCOwner* owner = g_CurrentOwner;
  const int novice = owner && owner->m_novice ? 1 : 0;
  // The owner's own row gets a menu too, but neither raises g_UserMenuOpen nor counts towards the
  // hint.
  if (m_listKind == kOwnerListKind) {
    PostClearOtherSelection();
    if (g_rowMenuOpener) g_rowMenuOpener(this, contact, screen, novice);
    return row;
  }
  g_UserMenuOpen = 1;
  PostClearOtherSelection();
  if (g_rowMenuOpener) g_rowMenuOpener(this, contact, screen, novice);
  if (owner && novice) {
    ++owner->m_noviceCounter;
    owner->SaveNoviceCounter();
  }
  // A counter of 40 raised by this menu to 41 passes the limit: the hint is posted and the counter
  // reset, unless m_noviceReminder is set.
  if (owner && owner->m_noviceCounter > kNoviceHintAfter && !owner->m_noviceReminder) {
    ::PostMessage(NotifyWindow(), WM_SHOW_WORK_MODE, 1, 0);
    owner->ResetNoviceCounter();
    owner->SaveNoviceCounter();
  }
  g_UserMenuOpen = 0;
  return row;
}

LRESULT BCContactListBox::OnSysKeyDown(WPARAM key, LPARAM) {
  if (key == kKeyF10 && (GetKeyState(VK_SHIFT) & 0x8000)) {
    POINT at{};
    GetCursorPos(&at);
    ::ScreenToClient(m_hWnd, &at);
    PostMessage(WM_RBUTTONUP, MK_SHIFT, MAKELPARAM(at.x, at.y));
    return 0;
  }
  return Default();
}

void BCContactListBox::SelectForDrop(int row) {
  // Drag-over calls repeat while the pointer rests on a row, so the notice goes out only when the
  // row changes.
  if (GetCurSel() == row) return;
  SetCurSel(row);
  PostClearOtherSelection();
}

int BCContactListBox::HoverUser(int group, int x, int y) {
  if (!m_dragging) return -1;
  const int row = RowAt(POINT{x, y}, TRUE);
  BCListItem* item = ItemAt(row);
  // A row of another group is no target, which keeps a move by hand inside the contact's group.
  if (!IsUserItem(item) || item->m_group != group) {
    SetCurSel(-1);
    return -1;
  }
  SelectForDrop(row);
  return row;
}

int BCContactListBox::DropUser(DWORD number, int group, const char* displayName, int x, int y) {
  const int target = HoverUser(group, x, y);
  if (target < 0) return 0;
  BCRowEntry* dragged = nullptr;
  for (int i = 0; i < m_entries.GetCount() && !dragged; ++i) {
    auto* entry = static_cast<BCRowEntry*>(m_entries.GetAt(i));
    if (!IsUserItem(entry->item)) continue;
    BCContact* contact = ContactOf(entry->item);
    // Number 0 cannot tell contacts apart, so such a contact is matched by display name, among
    // KIND_FUTURE_USER contacts only.
    if (number ? contact->m_number == number
               : group == KIND_FUTURE_USER && contact->m_group == KIND_FUTURE_USER && displayName &&
                     CompareStrings(contact->GetDisplayName(), displayName) == 0)
      dragged = entry;
  }
  const int from = dragged ? FindRow(dragged->item) : -1;
  if (from < 0) return 0;
  DeleteString(static_cast<UINT>(from));
  // Removing a row above the target shifts the target up by one. From 2 to target 5 inserts at 4,
  // and from 5 to target 2 inserts at 2; both land just above the target. InsertString does not
  // sort, so the chosen place holds.
  const int to = from < target ? target - 1 : target;
  InsertString(to, reinterpret_cast<LPCSTR>(dragged));
  SetCurSel(to);
  NotifyOnlineListChange(3);
  return 1;
}

BCContact* BCContactListBox::FindDropTarget(int x, int y, int action) {
  const int row = RowAt(POINT{x, y}, TRUE);
  BCListItem* item = ItemAt(row);
  if (!IsUserItem(item) || !IsKindAccepted(item->m_group, action)) {
    SetCurSel(-1);
    return nullptr;
  }
  SelectForDrop(row);
  return ContactOf(item);
}

void BCContactListBox::DragLeft() { SetCurSel(-1); }
