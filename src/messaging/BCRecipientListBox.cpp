/*
 * Keeps one entry per listed contact, with the recipient's state as bits in the entry's tag, and
 * draws and toggles rows from those bits. The send window sets and queries marks by user number;
 * the lookups scan the base class's m_entries, where group separators can sit among the contacts.
 * A mark holds either the choice bits, drawn as a check box, or a send state, drawn as an icon.
 * Clicks change only the choice bits, and only while toggling is on and the mark has no RCPT_DONE
 * bit.
 */
#include "messaging/BCRecipientListBox.h"

#include <cstring>

#include "core/BCLoginFlow.h"
#include "core/BCSharedIcons.h"
#include "data/BCContact.h"
#include "data/BCControllerState.h"
#include "data/BCListItem.h"
#include "data/BCOwner.h"
#include "messaging/BCSendMessages.h"
#include "platform/ctl/WinControls.h"
#include "platform/gdi/WinGdi.h"
#include "platform/gdi/WinSysColors.h"
#include "platform/gdi/WinText.h"
#include "ui/BCSharedGdi.h"

namespace {

constexpr int kMarkSize = 16;
constexpr int kMarkX = 1;
constexpr int kNameX = 21;

// The picture of a settled outcome, and the one drawn over it.
struct BCMarkPicture {
  // The mark is a bit to test for; image and overlay are indexes into the shared image list, and
  // an overlay of -1 means none.
  DWORD mark;
  int image;
  int overlay;
};
// DrawMark searches from the top and stops at the first bit that is set, so the order decides when
// a mark has several. RCPT_AWAY, for example, draws image 24 and then 54 over it.
constexpr BCMarkPicture kMarkPictures[] = {
    {RCPT_SENDING, 56, -1}, {RCPT_DELIVERED, 54, -1}, {RCPT_FAILED, 55, -1},
    {RCPT_AWAY, 24, 54},    {RCPT_QUEUED, 87, 54},    {RCPT_NA, 91, 54},
};

// The item's tag is what makes the downcast valid. Separators and empty entries give null, which
// callers must test.
BCContact* ContactOf(const BCRowEntry* entry) {
  if (!entry || !entry->item || entry->item->m_tag != TAG_USER) return nullptr;
  return static_cast<BCContact*>(entry->item);
}

COLORREF ListBackground() { return g_CurrentOwner ? g_CurrentOwner->GetContactListColor() : GetSysColor(COLOR_WINDOW); }

// The owner has colors for kinds 0 to 4; anything else, or no owner, falls back to the system's
// text color.
COLORREF GroupColor(int kind) {
  if (!g_CurrentOwner || kind < 0 || kind > 4) return GetSysColor(COLOR_WINDOWTEXT);
  return g_CurrentOwner->GetListColor(kind);
}

}  // namespace

BEGIN_MESSAGE_MAP(BCRecipientListBox, BCUserListBox)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

BCRecipientListBox::BCRecipientListBox() : BCUserListBox(kRecipientMode) {
  SetSorted(g_CurrentOwner ? g_CurrentOwner->m_sortLists : 0);
}

// The entry holds the contact's pointer, not a copy, so the contact must outlive its row.
void BCRecipientListBox::AddRecipient(BCContact* contact, DWORD mark) {
  if (!contact) return;
  InsertEntry(new BCRowEntry{contact, static_cast<int>(mark)});
}

BCRowEntry* BCRecipientListBox::EntryOfUin(DWORD uin) const {
  for (int i = 0; i < m_entries.GetCount(); ++i) {
    auto* entry = static_cast<BCRowEntry*>(m_entries.GetAt(i));
    BCContact* contact = ContactOf(entry);
    if (contact && contact->m_number == uin) return entry;
  }
  return nullptr;
}

// The new mark replaces the whole tag; bits that should survive must be passed in again. It is
// stored even before the window exists, and only the redraw needs a handle.
void BCRecipientListBox::SetEntryFlags(DWORD uin, DWORD mark) {
  BCRowEntry* entry = EntryOfUin(uin);
  if (!entry) return;
  entry->tag = static_cast<int>(mark);
  if (m_hWnd) RedrawRecord(entry->item);
}

// A result of 0 can mean an unknown user as well as a mark without bits.
DWORD BCRecipientListBox::EntryFlags(DWORD uin) const {
  BCRowEntry* entry = EntryOfUin(uin);
  return entry ? static_cast<DWORD>(entry->tag) : 0;
}

int BCRecipientListBox::CollectUins(BCPtrVector* uins, DWORD mask) const {
  int outside = 0;
  for (int i = 0; i < m_entries.GetCount(); ++i) {
    auto* entry = static_cast<BCRowEntry*>(m_entries.GetAt(i));
    BCContact* contact = ContactOf(entry);
    if (!contact || !(static_cast<DWORD>(entry->tag) & mask)) continue;
    // The number itself is stored in the pointer slot, so readers must cast it back and never
    // dereference it. Numbers already in the vector stay.
    uins->Add(reinterpret_cast<void*>(static_cast<std::uintptr_t>(contact->m_number)));
    const int kind = contact->GetListKind();
    if (kind == KIND_NOT_IN_LIST || kind == KIND_AWAITING_AUTH || kind == KIND_RANDOM) outside = 1;
  }
  return outside;
}

void BCRecipientListBox::RemoveEntriesWithFlags(DWORD mask) {
  // Runs from the end because a removal shifts the entries after it: going upwards, removing entry
  // 2 would move entry 3 into its place and skip it.
  for (int i = m_entries.GetCount() - 1; i >= 0; --i) {
    auto* entry = static_cast<BCRowEntry*>(m_entries.GetAt(i));
    if (static_cast<DWORD>(entry->tag) & mask) RemoveRecord(entry->item);
  }
}

int BCRecipientListBox::HasEntriesWithFlags(DWORD mask) const {
  for (int i = 0; i < m_entries.GetCount(); ++i)
    if (static_cast<DWORD>(static_cast<BCRowEntry*>(m_entries.GetAt(i))->tag) & mask) return 1;
  return 0;
}

void BCRecipientListBox::MoveRecordToKind(BCContact* contact, int previousKind) {
  if (!contact || FindRow(contact) < 0) return;
  // The row is found in its old group by the group number alone; the
  // contact's kind setter is not used, so his status and reply texts stay.
  const int current = contact->m_group;
  // Read before the removal, which takes the row out of the list.
  const bool selected = ItemAt(GetCurSel()) == contact;
  contact->m_group = previousKind;
  BCRowEntry* entry = RemoveEntry(contact);
  // The current group is back before the insert, so the row lands under its new group, and also
  // before the null test, so a failed removal leaves the contact unchanged. The same entry is
  // inserted again, which keeps its mark.
  contact->m_group = current;
  if (!entry) return;
  InsertEntry(entry);
  if (selected) SelectRecord(contact);
}

// ---- drawing and clicks ------------------------------------------------------------

void BCRecipientListBox::DrawSeparator(CDC* dc, const RECT& r, const BCListItem* item) {
  dc->FillSolidRect(&r, ListBackground());
  char title[160];
  const char* name = item->GetName() ? item->GetName() : "";
  if (g_QuietReconnect && g_WasOnline)
    std::snprintf(title, sizeof title, "Last %s", name);
  else
    std::snprintf(title, sizeof title, "%s", name);
  CFont* old = dc->SelectObject(GetHeaderFont());
  SIZE size{};
  ::GetTextExtentPoint32(dc->m_hDC, title, static_cast<int>(std::strlen(title)), &size);
  const int width = r.right - r.left;
  int left = (width - size.cx) / 2;
  // A title wider than the row starts at its left edge instead of outside it.
  if (left < 0) left = 0;
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(GetSysColor(COLOR_BTNTEXT));
  const int top = r.top + (r.bottom - r.top - size.cy) / 2;
  ::TextOut(dc->m_hDC, r.left + left, top, title, static_cast<int>(std::strlen(title)));
  dc->SelectObject(old);
  // With so little space beside the title there is no room for the lines. The old font is already
  // selected back at this point.
  if (left - 1 <= 1) return;
  const int mid = (r.top + r.bottom) / 2;
  // A shadow line with a highlight line right below it looks like an engraved groove.
  auto line = [&](int from, int to) {
    dc->FillSolidRect(from, mid, to - from, 1, GetSysColor(COLOR_BTNSHADOW));
    dc->FillSolidRect(from, mid + 1, to - from, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  };
  // In a row 200 wide with a title of 60, left is 70: the lines run from 1 to 68 and from 132 to
  // 199.
  line(r.left + 1, r.left + left - 2);
  line(r.left + left + size.cx + 2, r.right - 1);
}

void BCRecipientListBox::DrawMark(CDC* dc, const RECT& r, DWORD mark) {
  const int top = r.top + (r.bottom - r.top - kMarkSize) / 2;
  RECT box{r.left + kMarkX, top, r.left + kMarkX + kMarkSize, top + kMarkSize};
  // The choice bits win over any send state in the same mark.
  if (mark & (RCPT_CHOSEN | RCPT_NOT_CHOSEN)) {
    UINT state = DFCS_BUTTONCHECK | ((mark & RCPT_CHOSEN) ? DFCS_CHECKED : 0u);
    if (!::IsWindowEnabled(m_hWnd)) state |= DFCS_INACTIVE;
    dc->DrawFrameControl(&box, DFC_BUTTON, state);
    return;
  }
  CImageList* images = GetSharedImageList();
  if (!images) return;
  for (const BCMarkPicture& picture : kMarkPictures) {
    if (!(mark & picture.mark)) continue;
    images->Draw(dc, picture.image, POINT{box.left, box.top}, ILD_TRANSPARENT);
    if (picture.overlay >= 0) images->Draw(dc, picture.overlay, POINT{box.left, box.top}, ILD_TRANSPARENT);
    return;
  }
}

void BCRecipientListBox::DrawItem(LPDRAWITEMSTRUCT item) {
  // Windows sends -1 as the item when the list is empty.
  if (item->itemID == static_cast<UINT>(-1)) return;
  auto* entry = reinterpret_cast<BCRowEntry*>(item->itemData);
  if (!entry || !entry->item) return;
  CDC* dc = CDC::FromHandle(item->hDC);
  const RECT& r = item->rcItem;
  if (entry->item->m_tag == TAG_SEPR) {
    DrawSeparator(dc, r, entry->item);
    return;
  }
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  // The whole row is filled first, since the mark and the name are drawn transparently over it.
  dc->FillSolidRect(&r, selected ? GetSysColor(COLOR_HIGHLIGHT) : ListBackground());
  DrawMark(dc, r, static_cast<DWORD>(entry->tag));
  const char* name = entry->item->GetName() ? entry->item->GetName() : "";
  CFont* old = dc->SelectObject(GetNormalFont());
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(selected ? RGB(255, 255, 255) : GroupColor(entry->item->m_group));
  // The mark covers 1 to 16, which leaves four pixels before the name. DT_NOPREFIX below keeps an
  // "&" in a name as a plain character.
  RECT text{r.left + kNameX, r.top, r.right, r.bottom};
  ::DrawText(dc->m_hDC, name, -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc->SelectObject(old);
}

// The base handler is not called, so the row has to be selected here by hand.
void BCRecipientListBox::OnLButtonDown(UINT, CPoint point) {
  if (!::IsWindowEnabled(m_hWnd) || !m_toggling) return;
  POINT screen{point.x, point.y};
  ::ClientToScreen(m_hWnd, &screen);
  // LBItemFromPt takes screen coordinates; FALSE keeps it from scrolling the list.
  const int row = LBItemFromPt(m_hWnd, screen, FALSE);
  if (row < 0) return;
  auto* entry = reinterpret_cast<BCRowEntry*>(GetItemData(row));
  if (!ContactOf(entry) || (static_cast<DWORD>(entry->tag) & RCPT_DONE)) return;
  SetCurSel(row);
  RECT r{};
  GetItemRect(row, &r);
  // The selection is already set, so a click on the name only selects. These bounds match the box
  // DrawMark paints and must change with it.
  if (point.x < r.left + 1 || point.x >= r.left + 1 + kMarkSize) return;
  DWORD mark = static_cast<DWORD>(entry->tag);
  // Only the two choice bits are swapped; a mark with neither stays as it is.
  if (mark & RCPT_NOT_CHOSEN)
    mark = (mark & ~RCPT_NOT_CHOSEN) | RCPT_CHOSEN;
  else if (mark & RCPT_CHOSEN)
    mark = (mark & ~RCPT_CHOSEN) | RCPT_NOT_CHOSEN;
  entry->tag = static_cast<int>(mark);
  RedrawRecord(entry->item);
}
